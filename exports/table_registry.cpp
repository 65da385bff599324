// The registry of live tables: an open-addressed hash set of handles with linear probing and
// deletion by backward shift, so that no tombstones ever lengthen a probe.
#include "exports/table_registry.h"

#include <stdlib.h>

namespace {

struct registry {
    vartab_handle* slots; // 0 = empty
    uint64_t mask;        // capacity - 1; the capacity is a power of two
    uint64_t count;
};

registry live = {nullptr, 0, 0};

constexpr uint64_t first_capacity = 64;

// Fibonacci hashing: handles are addresses or serial numbers, and both spread well this way.
uint64_t home(vartab_handle h, uint64_t mask) {
    return (h * 0x9E3779B97F4A7C15ull >> 17) & mask;
}

void place(vartab_handle* slots, uint64_t mask, vartab_handle h) {
    uint64_t i = home(h, mask);
    while (slots[i] != 0)
        i = (i + 1) & mask;
    slots[i] = h;
}

// Doubles the table (or makes the first one); false, with the set unchanged, when the heap
// refuses.
bool grow() {
    const uint64_t capacity = live.slots ? 2 * (live.mask + 1) : first_capacity;
    vartab_handle* slots = static_cast<vartab_handle*>(calloc(capacity, sizeof *slots));
    if (slots == nullptr) return false;
    if (live.slots != nullptr) {
        for (uint64_t i = 0; i <= live.mask; ++i)
            if (live.slots[i] != 0) place(slots, capacity - 1, live.slots[i]);
        free(live.slots);
    }
    live.slots = slots;
    live.mask = capacity - 1;
    return true;
}

// The slot holding h, or the empty slot where its probe ends.
uint64_t probe(vartab_handle h) {
    uint64_t i = home(h, live.mask);
    while (live.slots[i] != 0 && live.slots[i] != h)
        i = (i + 1) & live.mask;
    return i;
}

} // namespace

bool usrutl_table_is_live(vartab_handle table) {
    if (table == 0 || live.slots == nullptr) return false;
    return live.slots[probe(table)] == table;
}

bool usrutl_table_register(vartab_handle table) {
    if (table == 0) return false;
    if (usrutl_table_is_live(table)) return true;
    // At most half full, so that probes stay short.
    if ((live.slots == nullptr || 2 * (live.count + 1) > live.mask + 1) && !grow()) return false;
    live.slots[probe(table)] = table;
    live.count++;
    return true;
}

void usrutl_table_unregister(vartab_handle table) {
    if (!usrutl_table_is_live(table)) return;
    uint64_t hole = probe(table);
    live.slots[hole] = 0;
    live.count--;
    // Close the gap: a later entry of the same run moves back when its home does not lie
    // (cyclically) between the hole and its place.
    for (uint64_t i = (hole + 1) & live.mask; live.slots[i] != 0; i = (i + 1) & live.mask) {
        const uint64_t want = home(live.slots[i], live.mask);
        const bool stays = hole < i ? (want > hole && want <= i) : (want > hole || want <= i);
        if (stays) continue;
        live.slots[hole] = live.slots[i];
        live.slots[i] = 0;
        hole = i;
    }
}
