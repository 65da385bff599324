// The short-lived map from 32-bit keys to positions (detail.h).
#include "vartab/internal.h"
#include "vartab/name_hash.h"

#include <cstring>

namespace vartab_detail {

namespace {

uint32_t slot_of(int32_t key, uint32_t mask) {
    // The mask keeps the slot in range only because table sizes are powers of two.
    return static_cast<uint32_t>(mix_key(static_cast<uint32_t>(key)) >> 32) & mask;
}

// Moves the entries into a table of size entries (a power of two).
bool rehash(int_map* m, uint32_t size) {
    // The old table is untouched until the new one is filled, so a failed allocation loses no
    // entry.
    auto* fresh = static_cast<int_map_entry*>(work_malloc(sizeof(int_map_entry) * size));
    if (fresh == nullptr) return false;
    std::memset(fresh, 0xff, sizeof(int_map_entry) * size); // every value -1
    const uint32_t mask = size - 1;
    // Before the first put mask is 0, so without the null test the loop would read entry 0 of no
    // table.
    for (uint32_t i = 0; m->entries != nullptr && i <= m->mask; ++i) {
        const int_map_entry e = m->entries[i];
        if (e.value < 0) continue;
        uint32_t s = slot_of(e.key, mask);
        // Keys are already distinct here, so only a free slot is sought.
        while (fresh[s].value >= 0)
            s = (s + 1) & mask;
        fresh[s] = e;
    }
    work_free(m->entries);
    m->entries = fresh;
    m->mask = mask;
    return true;
}

} // namespace

int32_t int_map_get(const int_map* m, int32_t key) {
    if (m->entries == nullptr) return -1;
    // Ends because at least half the slots are empty, and no entry is ever removed singly to break
    // a probe chain.
    for (uint32_t s = slot_of(key, m->mask);; s = (s + 1) & m->mask) {
        const int_map_entry& e = m->entries[s];
        if (e.value < 0) return -1;
        if (e.key == key) return e.value;
    }
}

bool int_map_put(int_map* m, int32_t key, int32_t value, bool keep_first) {
    if (m->failed) return false;
    const uint32_t size = m->entries == nullptr ? 0 : m->mask + 1;
    // With 16 slots, 8 entries fit; at count 8 the next put gives 18 > 16 and doubles to 32, even
    // if its key is already stored.
    if (static_cast<uint32_t>(m->count + 1) * 2 > size) {
        if (size >= (1u << 30) || !rehash(m, size == 0 ? 16 : size * 2)) {
            m->failed = true;
            return false;
        }
    }
    uint32_t s = slot_of(key, m->mask);
    while (m->entries[s].value >= 0) {
        if (m->entries[s].key == key) {
            if (!keep_first) m->entries[s].value = value;
            return true;
        }
        s = (s + 1) & m->mask;
    }
    m->entries[s] = int_map_entry{key, value};
    ++m->count;
    return true;
}

void int_map_release(int_map* m) {
    work_free(m->entries);
    *m = int_map{};
}

} // namespace vartab_detail
