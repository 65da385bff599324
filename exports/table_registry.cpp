// The registry of live tables (table_registry.h), its slots on the general-purpose heap.
#include "exports/table_registry.h"

#include <stdlib.h>

namespace {

constexpr int slot_bits = USRUTL_REGISTRY_SLOT_BITS;
constexpr uint64_t slot_mask = (uint64_t{1} << slot_bits) - 1;
// Serials fill the 39 bits above the slot, so the handle stays positive: a process making a
// table every microsecond (registration takes far longer) would run out after six days.
constexpr uint64_t last_serial = (uint64_t{1} << (63 - slot_bits)) - 1;
constexpr uint32_t first_capacity = 64;
constexpr uint32_t no_slot = UINT32_MAX;

using slot = usrutl_registry_slot;
usrutl_registry& live = usrutl_live_tables;

// A slot to hold a new table: a released one first (its memory stays warm), else a fresh one,
// doubling the array when all are used; no_slot when the heap refuses or the slots run out.
uint32_t take_slot() {
    if (live.free_head != no_slot) {
        const uint32_t s = live.free_head;
        live.free_head = static_cast<uint32_t>(live.slots[s].table);
        return s;
    }
    if (live.used == live.capacity) {
        const uint64_t capacity = live.capacity ? uint64_t{2} * live.capacity : first_capacity;
        if (capacity > slot_mask + 1) return no_slot;
        slot* grown = static_cast<slot*>(realloc(live.slots, capacity * sizeof(slot)));
        if (grown == nullptr) return no_slot;
        live.slots = grown;
        live.capacity = static_cast<uint32_t>(capacity);
    }
    return live.used++;
}

} // namespace

usrutl_registry usrutl_live_tables = {nullptr, 0, 0, no_slot, 0};

int64_t usrutl_table_register(vartab_handle table, int64_t avoid) {
    if (table == 0) return 0;
    // The serial goes up before anything can fail, so that no value is ever answered twice.
    uint64_t serial = ++live.serial;
    int64_t handle = 0;
    const uint32_t s = take_slot();
    if (s == no_slot) return 0;
    for (;; serial = ++live.serial) {
        if (serial > last_serial) { // never reached in practice; the slot stays unusable
            live.slots[s] = slot{-1, 0};
            return 0;
        }
        handle = static_cast<int64_t>(serial << slot_bits | s);
        if (handle != avoid) break;
    }
    live.slots[s] = slot{handle, table};
    return handle;
}

vartab_handle usrutl_table_unregister(int64_t handle) {
    const vartab_handle table = usrutl_table_of(handle);
    if (table == 0) return 0;
    const uint32_t s = static_cast<uint32_t>(static_cast<uint64_t>(handle) & slot_mask);
    live.slots[s] = slot{0, live.free_head};
    live.free_head = s;
    return table;
}
