// A map from 32-bit keys to positions (0 or more) for the short-lived work of one call: row ids
// to row positions, depths to the last Struct row met. Open addressing with linear probing, at
// most half full, on the work heap; a map that cannot grow is marked failed and its owner falls
// back to the plain scan it replaces, so a shortage of memory changes no answer.
#ifndef ORCARUTL_VARTAB_INT_MAP_H
#define ORCARUTL_VARTAB_INT_MAP_H

#include <stdint.h>

namespace vartab_detail {

struct int_map_entry {
    int32_t key;
    int32_t value; // -1: empty
};

struct int_map {
    int_map_entry* entries = nullptr;
    uint32_t mask = 0; // entries - 1; 0 before the first put
    int32_t count = 0;
    bool failed = false; // an insertion could not get memory: the map is incomplete
};

// The value stored for key, or -1.
int32_t int_map_get(const int_map* m, int32_t key);
// Stores value (0 or more) for key; keep_first leaves a value already stored. Answers false,
// and marks the map failed, when it cannot grow.
bool int_map_put(int_map* m, int32_t key, int32_t value, bool keep_first);
// Releases the entries; the map is empty and usable again.
void int_map_release(int_map* m);

} // namespace vartab_detail

#endif
