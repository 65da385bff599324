// Value slots: the table's mirror of the block's integer, real and string arrays.
#include "vartab/internal.h"

using namespace vartab_detail;

extern "C" void vartab_free_slots(vartab_handle table) {
    var_table* t = table_of(table);
    if (t == nullptr) return;
    for (int k = 0; k < VARTAB_KINDS; ++k) {
        if (t->slot_counts[k] != 0 && t->slots[k] != 0)
            hook_free(t->slots[k], t->slot_counts[k] * static_cast<int32_t>(sizeof(value_slot)));
        t = table_of(table);
        t->slots[k] = 0;
        t->slot_counts[k] = 0;
    }
}
