// Shared steps of the by-name routines.
#include <string.h>

#include "exports/by_name.h"
#include "exports/table_registry.h"
#include "exports/work_words.h"

vartab_handle usrutl_current_table(void) {
    // Whatever the word holds (the sentinel, 0, -1, a released or a made-up value), only a
    // live table is ever dereferenced.
    return usrutl_table_of(usrutl_descriptor(USRUTL_TABLE_WORD));
}

namespace {

// The first zero byte of a word of bytes in memory order (little-endian), or -1: a zero byte
// sets that byte's high bit in the test, and the lowest such bit is exact.
inline int64_t first_zero(uint64_t w, uint64_t ones, uint64_t highs) {
    const uint64_t zero = (w - ones) & ~w & highs;
    return zero != 0 ? __builtin_ctzll(zero) / 8 : -1;
}

// The characters before the first NUL among the first limit: a word at a time, the last word
// read where it ends at the limit (the bytes it shares with the word before hold no NUL).
int64_t length_before_nul(const char* arg, int64_t limit) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr uint64_t ones8 = 0x0101010101010101ull, highs8 = 0x8080808080808080ull;
    if (limit >= 8) {
        uint64_t w;
        int64_t at = 0;
        for (; at + 8 <= limit; at += 8) {
            memcpy(&w, arg + at, 8);
            const int64_t z = first_zero(w, ones8, highs8);
            if (z >= 0) return at + z;
        }
        if (at == limit) return limit;
        memcpy(&w, arg + limit - 8, 8);
        const int64_t z = first_zero(w, ones8, highs8);
        return z >= 0 ? limit - 8 + z : limit;
    }
    if (limit >= 4) {
        uint32_t lo, hi;
        memcpy(&lo, arg, 4);
        memcpy(&hi, arg + limit - 4, 4);
        int64_t z = first_zero(lo, 0x01010101u, 0x80808080u);
        if (z >= 0) return z;
        z = first_zero(hi, 0x01010101u, 0x80808080u);
        return z >= 0 ? limit - 4 + z : limit;
    }
#endif
    int64_t len = 0;
    while (len < limit && arg[len] != '\0')
        ++len;
    return len;
}

} // namespace

bool usrutl_argument_length(const char* arg, int64_t arg_len, size_t* n) {
    if (arg_len < 0) return false;
    const int64_t limit = arg_len < USRUTL_NAME_BUFFER ? arg_len : USRUTL_NAME_BUFFER;
    int64_t len = length_before_nul(arg, limit);
    if (len == limit) len = arg_len;
    if (len > USRUTL_MAX_NAME) return false;
    *n = static_cast<size_t>(len);
    return true;
}

bool usrutl_copy_argument(const char* arg, int64_t arg_len, char* out) {
    size_t n = 0;
    if (!usrutl_argument_length(arg, arg_len, &n)) return false;
    memcpy(out, arg, n);
    out[n] = '\0';
    return true;
}

int32_t usrutl_named_index(const char* name, int64_t name_len, const int64_t* element,
                           int64_t* index, int32_t* kind, const char** message) {
    const vartab_handle table = usrutl_current_table();
    size_t n = 0;
    if (table == 0) return USRUTL_DIAG_NO_TABLE;
    if (!usrutl_argument_length(name, name_len, &n)) return USRUTL_DIAG_LONG_NAME;
    const int32_t numbers[1] = {usrutl_element_number(element)};
    int32_t position = 0;
    *message = vartab_slot_by_name_n_one_based(table, name, n, numbers, 1, &position, kind);
    if (*message != nullptr) return USRUTL_DIAG_LOOKUP;
    *index = static_cast<int64_t>(position) + 1;
    return USRUTL_DIAG_OK;
}
