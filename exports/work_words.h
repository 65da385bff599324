/* Static state of the exported routines: the work words they pass to host calls, the blank
 * word and character, the shift table, and the small reads of the commons and the plex that
 * every family of routines shares. */
#ifndef ORCARUTL_EXPORTS_WORK_WORDS_H
#define ORCARUTL_EXPORTS_WORK_WORDS_H

#include <stdint.h>

#include "exports/export.h"

/* Work words: static temporaries handed by reference to host calls. Calls into the library
 * never overlap, so a routine may use any of them between its own host calls. */
extern int64_t usrutl_work[4];

extern const int64_t usrutl_blank_word;     /* eight blanks */
extern const char usrutl_blank_char;        /* one blank */
extern const int32_t usrutl_shift_table[4]; /* 24, 16, 8, 0: places 1..4 in integer order */

/* Word w (from 1) of the block descriptor. */
inline int64_t usrutl_descriptor(int w) {
    return USRUTL_CUSRUTL[w - 1];
}
/* The missing-value sentinel (DMS_GLOBAL word 8) and the low-byte position (word 37). */
inline int64_t usrutl_sentinel() {
    return DMS_GLOBAL[DMS_GLOBAL_SENTINEL_WORD - 1];
}
inline int64_t usrutl_lowbyte() {
    return DMS_GLOBAL[DMS_GLOBAL_LOWBYTE_WORD - 1];
}
/* Whether a handle names a plex area: not 0 and not the sentinel. */
inline bool usrutl_names_area(int64_t handle) {
    return handle != 0 && handle != usrutl_sentinel();
}

/* Plex word (base + offset), or null when that word number is below 1 or cannot be formed.
 * The plex's upper end is the host's; words the host names are taken as inside it. */
inline int64_t* usrutl_plex_word(int64_t base, int64_t offset) {
    int64_t word = 0;
    if (__builtin_add_overflow(base, offset, &word) || word < 1) return nullptr;
    return &DMS_PLEX[word - 1];
}
/* Element index of a block array of count elements at plex base base, or null when the index
 * lies outside 1..count (a negative count holds no element) or the word is outside the plex. */
inline int64_t* usrutl_block_element(int64_t count, int64_t base, int64_t index) {
    if (index < 1 || index > count) return nullptr;
    return usrutl_plex_word(base, index - 1);
}
/* Element index of the current block's array whose count is descriptor word count_word (its
 * plex base is the word after), or null as usrutl_block_element. */
inline int64_t* usrutl_block_word(int count_word, int64_t index) {
    return usrutl_block_element(usrutl_descriptor(count_word), usrutl_descriptor(count_word + 1),
                                index);
}

#endif
