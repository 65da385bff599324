// Setting a variable's value by reference. The value goes into the leaf; the table's
// synchronisation then pushes what changed to the host, so the block's arrays follow.
#include "vartab/lookup_index.h"
#include "vartab/lookup_internal.h"

#include <cstring>

using namespace vartab_detail;

namespace {

constexpr int32_t any_kind = -1;

const char* set_by_name(vartab_handle table, const char* name, const int32_t* elements,
                        int32_t count, int32_t expected_kind, const void* value) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->rows == 0) return "Invalid table.";
    if (t->root == 0) return "Arrays not initialized";
    if (name == nullptr || elements == nullptr || value == nullptr) return "Missing information";
    const vartab_handle h = lookup_in_table(table, name, elements, count, 0, nullptr);
    if (h == 0) return "Name not found";
    var_node* n = node_of(h);
    if (!n->is_value) return "Cannot set value to structures";
    if (expected_kind != any_kind && n->u.leaf.kind != expected_kind)
        return "Value of another kind";

    switch (n->u.leaf.kind) {
    case VARTAB_TYPE_INTEGER: {
        std::memcpy(&n->u.leaf.value.i32, value, sizeof(int32_t));
        n->u.leaf.has_value = 1;
        // Arrays dimensioned by this integer follow its new value. The value stays set when
        // memory runs out on the way, but the answer says so: the tree or the host's copy may
        // then lag behind until the next synchronisation completes them.
        const int32_t built = vartab_build_tree(table, n->parent, nullptr);
        const int32_t synced = vartab_sync_slots(table);
        return built == 0 && synced == 0 ? nullptr : "Out of memory";
    }
    case VARTAB_TYPE_REAL:
        std::memcpy(&n->u.leaf.value.real, value, sizeof(double));
        n->u.leaf.has_value = 1;
        break;
    default:
        if (!replace_leaf_text(h, static_cast<const char*>(value), 1)) return "Out of memory";
        break;
    }
    // Only this leaf changed: its slot alone is pushed when that is what the walk would do.
    if (!index_push_alone(table, h, -1) && vartab_sync_slots(table) != 0) return "Out of memory";
    return nullptr;
}

} // namespace

extern "C" const char* vartab_set_by_name(vartab_handle table, const char* name,
                                          const int32_t* elements, int32_t count,
                                          const void* value) {
    return set_by_name(table, name, elements, count, any_kind, value);
}

extern "C" const char* vartab_set_by_name_one_based(vartab_handle table, const char* name,
                                                    const int32_t* elements, int32_t count,
                                                    const void* value) {
    return with_one_based(
        [&] { return set_by_name(table, name, elements, count, any_kind, value); });
}

extern "C" const char* vartab_set_kind_by_name_one_based(vartab_handle table, const char* name,
                                                         const int32_t* elements, int32_t count,
                                                         int32_t kind, const void* value) {
    return with_one_based([&] { return set_by_name(table, name, elements, count, kind, value); });
}
