// The stand-in data manager's plex, commons and areas.
#include <string.h>

#include "host/standin/standin.h"
#include "host/standin/standin_internal.h"

extern "C" {
// All areas, runs and guard words live in this one array; word k is element k-1, so every access
// below subtracts 1.
int64_t DMS_PLEX[STANDIN_PLEX_WORDS];
int64_t DMS_GLOBAL[64];
int64_t DMS_NCOMP[8];
int64_t DMS_ERRTWO[64];
int64_t DMS_VMM2[16];
double DMS_RGLOB[8];
}

namespace {

// Words below this are never handed out, so a location of 0 or a small stray index never
// names live data.
constexpr int64_t first_word = 1001;
constexpr int64_t max_areas = STANDIN_MAX_AREAS;

struct area {
    int64_t loc; // first word, 1-based
    int64_t len;
    bool live;
};

struct guard {
    int64_t word; // 1-based
};

// area_count is the highest handle given out since the reset, not the number alive: a freed entry
// stays in place with live false.
area areas[max_areas]; // handle h is areas[h]; handle 0 unused
int64_t area_count = 0;
// Runs and resized areas take a guard as well as new areas, hence more entries than handles.
// Entries stay after a free or move.
guard guards[2 * max_areas];
int64_t guard_count = 0;
int64_t next_word = first_word;
int64_t high_water = first_word;
standin_stats stats;
standin_faults faults;

// A run of n words followed by a guard word; its first word, or 0 when the plex is full.
int64_t take_words(int64_t n) {
    // The limit is a subtraction so that a huge n cannot overflow. With next_word 1001 the largest
    // n is 4194304 - 1001 - 1 = 4193302, which puts the guard in word 4194303, still inside the
    // plex.
    if (n < 0 || faults.plex_full || guard_count >= 2 * max_areas ||
        n > STANDIN_PLEX_WORDS - next_word - 1)
        return 0;
    int64_t loc = next_word;
    memset(&DMS_PLEX[loc - 1], 0, (size_t)n * sizeof(int64_t));
    // For n = 3 at 1001 the run is words 1001..1003, the guard is word 1004 and the next run
    // starts at 1005. Even n = 0 takes a guard word, so an empty run still has a nonzero location
    // of its own.
    DMS_PLEX[loc + n - 1] = STANDIN_GUARD;
    guards[guard_count++].word = loc + n;
    next_word += n + 1;
    if (next_word > high_water) high_water = next_word;
    return loc;
}

void poison(int64_t loc, int64_t n) {
    for (int64_t i = 0; i < n; i++)
        DMS_PLEX[loc - 1 + i] = STANDIN_POISON;
}

area* find_area(const int64_t* handle) {
    int64_t h = *handle;
    // The range check must come before areas[h] is read; entries above area_count may be left over
    // from before a reset.
    if (h <= 0 || h > area_count || h == DMS_GLOBAL[DMS_GLOBAL_SENTINEL_WORD - 1]) return nullptr;
    return areas[h].live ? &areas[h] : nullptr;
}

int64_t new_area(int64_t n, int64_t* loc) {
    // A handle equal to the sentinel would name no area: skip it, and never past the table.
    int64_t h = area_count + 1;
    // With area_count 4 and sentinel 5, the new handle is 6 and entry 5 is marked dead below,
    // because it may still say live from before a reset.
    if (h == DMS_GLOBAL[DMS_GLOBAL_SENTINEL_WORD - 1]) h++;
    if (h >= max_areas) return 0;
    // Words are taken before area_count changes, so a full plex uses up no handle.
    int64_t at = take_words(n);
    if (at == 0) return 0;
    for (int64_t skipped = area_count + 1; skipped < h; skipped++)
        areas[skipped].live = false;
    area_count = h;
    areas[h] = area{at, n, true};
    stats.live_areas++;
    if (loc) *loc = at;
    return h;
}

} // namespace

standin_stats& standin_counters() {
    return stats;
}

extern "C" {

void standin_reset(int64_t packing, int64_t sentinel, int64_t components) {
    // Only words up to high_water can have been handed out, so the rest of the plex is not
    // cleared. This must run before high_water is set back below.
    memset(DMS_PLEX, 0, (size_t)high_water * sizeof(int64_t));
    memset(DMS_GLOBAL, 0, sizeof DMS_GLOBAL);
    memset(DMS_NCOMP, 0, sizeof DMS_NCOMP);
    memset(DMS_ERRTWO, 0, sizeof DMS_ERRTWO);
    memset(DMS_VMM2, 0, sizeof DMS_VMM2);
    memset(DMS_RGLOB, 0, sizeof DMS_RGLOB);
    DMS_GLOBAL[DMS_GLOBAL_SENTINEL_WORD - 1] = sentinel;
    DMS_GLOBAL[DMS_GLOBAL_LOWBYTE_WORD - 1] = packing;
    DMS_NCOMP[0] = components;
    DMS_RGLOB[0] = -1.0e35;
    // 4 is the value at rest, so vmm2_seen shows 4 if a caller allocates without first setting the
    // word to 1.
    DMS_VMM2[DMS_VMM2_ALLOC_WORD - 1] = 4;
    area_count = 0;
    guard_count = 0;
    next_word = first_word;
    high_water = first_word;
    stats = standin_stats{};
    faults = standin_faults{};
    // The records hold plex locations, which mean nothing once the plex is cleared.
    standin_reset_records();
}

void standin_set_faults(const standin_faults* f) {
    faults = f ? *f : standin_faults{};
}

int64_t standin_make_area(int64_t nwords, int64_t* loc) {
    int64_t at = 0;
    // new_area leaves at alone on failure, so the caller then gets location 0 along with handle 0.
    int64_t h = new_area(nwords, &at);
    if (loc) *loc = at;
    return h;
}

int64_t standin_alloc_words(int64_t nwords) {
    return take_words(nwords);
}

standin_stats standin_get_stats(void) {
    return stats;
}

// Guards of freed and moved areas are checked too: poisoning stops at the area's last word, so an
// overrun still shows after the area is gone.
int64_t standin_broken_guards(void) {
    int64_t broken = 0;
    for (int64_t i = 0; i < guard_count; i++)
        if (DMS_PLEX[guards[i].word - 1] != STANDIN_GUARD) broken++;
    return broken;
}

int64_t DMS_LOCATI(int64_t* handle) {
    // This keeps the address of the caller's variable, not the handle in it, and does so even when
    // the handle names no area.
    stats.locati_arg = handle;
    area* a = find_area(handle);
    return a ? a->loc : 0;
}

int64_t DMS_LENTHI(int64_t* handle) {
    stats.lenthi_arg = handle;
    area* a = find_area(handle);
    if (a && faults.length_answer != 0) return faults.length_answer;
    return a ? a->len : 0;
}

void DMS_ALLOCI(int64_t* nwords, int64_t* handle, int64_t* loc) {
    stats.alloc_calls++;
    // Both commons are sampled before any fault is applied, so a failing allocation still records
    // what the caller had set.
    stats.errtwo_seen = DMS_ERRTWO[DMS_ERRTWO_ALLOC_WORD - 1];
    stats.vmm2_seen = DMS_VMM2[DMS_VMM2_ALLOC_WORD - 1];
    if (faults.alloc == STANDIN_ALLOC_FAILS_SILENTLY) return;
    if (faults.alloc == STANDIN_ALLOC_FAILS_WITH_SENTINEL) {
        *handle = DMS_GLOBAL[DMS_GLOBAL_SENTINEL_WORD - 1];
        *loc = 0;
        return;
    }
    int64_t at = 0;
    *handle = new_area(*nwords, &at);
    *loc = at;
}

void DMS_RALOCI(int64_t* handle, int64_t* nwords, int64_t* loc) {
    stats.realloc_calls++;
    if (faults.alloc == STANDIN_ALLOC_FAILS_SILENTLY) return;
    area* a = faults.alloc == STANDIN_ALLOC_WORKS ? find_area(handle) : nullptr;
    // The new run is taken while the old area is untouched, so a resize that fails with location 0
    // leaves the area's place, length and contents as they were.
    int64_t at = a ? take_words(*nwords) : 0;
    if (at == 0) {
        *loc = 0;
        return;
    }
    // Growing 5 words at 1001 to 8 copies 5, and the other 3 are zero from take_words; shrinking
    // to 2 copies only 2. The copy must precede the poisoning, which in turn needs the old loc and
    // len.
    int64_t keep = a->len < *nwords ? a->len : *nwords;
    memcpy(&DMS_PLEX[at - 1], &DMS_PLEX[a->loc - 1], (size_t)keep * sizeof(int64_t));
    poison(a->loc, a->len);
    a->loc = at;
    a->len = *nwords;
    *loc = at;
}

void DMS_ATFREE(int64_t* handle) {
    stats.free_calls++;
    area* a = find_area(handle);
    // A second free of the same handle ends here, so live_areas drops only once per area, though
    // free_calls counts both.
    if (!a) return;
    poison(a->loc, a->len);
    a->live = false;
    stats.live_areas--;
}

} // extern "C"
