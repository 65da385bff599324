/* Shared steps of the by-name routines: the current table, the copy of a name or text
 * argument, and the slot of a named variable. */
#ifndef ORCARUTL_EXPORTS_BY_NAME_H
#define ORCARUTL_EXPORTS_BY_NAME_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "exports/diag.h"
#include "exports/table_registry.h"
#include "exports/work_words.h"
#include "vartab/vartab.h"

/* Longest name or text argument, in characters; the buffers hold one more for the NUL. */
#define USRUTL_MAX_NAME 255
#define USRUTL_NAME_BUFFER (USRUTL_MAX_NAME + 1)

/* The current block's table (descriptor word 10), or 0 when the word names no live table (the
 * sentinel, 0, -1, or any value that USRUTL_SETCONFIG did not answer or USRUTL_DELCONFIG has
 * released): whatever the word holds, only a live table is ever dereferenced. */
inline vartab_handle usrutl_current_table(void) {
    return usrutl_table_of(usrutl_descriptor(USRUTL_TABLE_WORD));
}
/* Copies a character argument up to its length or a first NUL, blanks kept, into a
 * NUL-terminated text of at most USRUTL_MAX_NAME characters; false (buffer untouched) when the
 * argument is longer or its length is negative. */
bool usrutl_copy_argument(const char* arg, int64_t arg_len, char* out);
/* The first zero byte of a word of bytes in memory order (little-endian), or -1: a zero byte
 * sets that byte's high bit in the test, and the lowest such bit is exact. */
inline int64_t usrutl_first_zero(uint64_t w, uint64_t ones, uint64_t highs) {
    const uint64_t zero = (w - ones) & ~w & highs;
    return zero != 0 ? __builtin_ctzll(zero) / 8 : -1;
}

/* The characters before the first NUL among the first limit (at most 16), a word at a time, the
 * last word read where it ends at the limit (the bytes it shares with the word before hold no
 * NUL). */
[[gnu::always_inline]] inline int64_t usrutl_length_before_nul(const char* arg, int64_t limit) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr uint64_t ones8 = 0x0101010101010101ull, highs8 = 0x8080808080808080ull;
    if (limit >= 8) {
        uint64_t w;
        int64_t at = 0;
        for (; at + 8 <= limit; at += 8) {
            memcpy(&w, arg + at, 8);
            const int64_t z = usrutl_first_zero(w, ones8, highs8);
            if (z >= 0) return at + z;
        }
        if (at == limit) return limit;
        memcpy(&w, arg + limit - 8, 8);
        const int64_t z = usrutl_first_zero(w, ones8, highs8);
        return z >= 0 ? limit - 8 + z : limit;
    }
    if (limit >= 4) {
        uint32_t lo, hi;
        memcpy(&lo, arg, 4);
        memcpy(&hi, arg + limit - 4, 4);
        int64_t z = usrutl_first_zero(lo, 0x01010101u, 0x80808080u);
        if (z >= 0) return z;
        z = usrutl_first_zero(hi, 0x01010101u, 0x80808080u);
        return z >= 0 ? limit - 4 + z : limit;
    }
#endif
    int64_t len = 0;
    while (len < limit && arg[len] != '\0')
        ++len;
    return len;
}

/* The length as a name of a long argument (more than 16 bytes), as usrutl_argument_length
 * takes it, or -1 when it is too long: its NUL found by the C library's search, which takes
 * many bytes at a step (by_name_lookup.cpp). A call of its own, so that the common call keeps
 * nothing across it. */
int64_t usrutl_argument_length_long(const char* arg, int64_t arg_len);
/* The length of a character argument as a name: up to its length or a first NUL, read where
 * it lies; false when that is more than USRUTL_MAX_NAME characters or the length is negative.
 * Inline: every by-name call runs it once. */
[[gnu::always_inline]] inline bool usrutl_argument_length(const char* arg, int64_t arg_len,
                                                          size_t* n) {
    if (arg_len < 0) return false;
    const int64_t len = arg_len > 16 ? usrutl_argument_length_long(arg, arg_len)
                                     : usrutl_length_before_nul(arg, arg_len);
    if (len < 0) return false;
    *n = static_cast<size_t>(len);
    return true;
}

/* The element argument as the one element number of a reference: its low 32 bits, signed. */
inline int32_t usrutl_element_number(const int64_t* element) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*element)));
}
/* The 1-based index, in the array of its kind, of the variable that name and element designate
 * in the current table, and its kind. Answers USRUTL_DIAG_OK, or why not (usrutl_diag_status):
 * no table, a name too long, or the lookup's message, which goes to *message. */
int32_t usrutl_named_index(const char* name, int64_t name_len, const int64_t* element,
                           int64_t* index, int32_t* kind, const char** message);
/* The descriptor word that counts the block's array of a kind (USRUTL_KIND_INTEGER, _REAL; any
 * other: the string array). */
inline int usrutl_count_word(int32_t kind) {
    return kind == USRUTL_KIND_INTEGER ? USRUTL_INT_COUNT_WORD
           : kind == USRUTL_KIND_REAL  ? USRUTL_REAL_COUNT_WORD
                                       : USRUTL_STRING_COUNT_WORD;
}
/* Whether a 1-based index lies within the current block's array of that kind. */
inline bool usrutl_index_in_block(int32_t kind, int64_t index) {
    return index >= 1 && index <= usrutl_descriptor(usrutl_count_word(kind));
}

/* The flat road of a reader (vartab_flat_slot): the common call answered from the table's
 * index, in front of the general road (usrutl_named_index and the indexed routine), which
 * answers every other call exactly as it would without it. Answers the 1-based index of the
 * variable, of the reader's kind and within the block's array (kind -1: any kind and any
 * index, for USRUTL_GETVAR); or USRUTL_FLAT_MISSING when no variable bears the name (the
 * sentinel, and nothing else happens); or USRUTL_FLAT_GENERAL for the general road. */
#define USRUTL_FLAT_GENERAL 0
#define USRUTL_FLAT_MISSING (-1)
/* The table of a flat road's call and the name's length *n, or 0 for the general road (the
 * diagnostic build, a name too long, no current table). The length first: the table is then
 * not kept across the search of a long name. */
[[gnu::always_inline]] inline vartab_handle usrutl_flat_table(const char* name, int64_t name_len,
                                                              size_t* n) {
    if (!usrutl_flat_road || !usrutl_argument_length(name, name_len, n)) return 0;
    return usrutl_current_table();
}
[[gnu::always_inline]] inline int64_t usrutl_flat_index(const char* name, int64_t name_len,
                                                        const int64_t* element, int32_t kind) {
    size_t n = 0;
    const vartab_handle table = usrutl_flat_table(name, name_len, &n);
    if (table == 0) return USRUTL_FLAT_GENERAL;
    const vartab_flat_answer a = vartab_flat_slot(table, name, n, usrutl_element_number(element));
    if (a.outcome == VARTAB_FLAT_MISSING) return USRUTL_FLAT_MISSING;
    if (a.outcome < 0 || (kind >= 0 && a.outcome != kind)) return USRUTL_FLAT_GENERAL;
    const int64_t index = static_cast<int64_t>(a.slot) + 1;
    if (kind >= 0 && !usrutl_index_in_block(kind, index)) return USRUTL_FLAT_GENERAL;
    return index;
}

#endif
