// Writing a variable by name: the value goes into the current table, whose synchronisation
// pushes the changed slots into the block's arrays through the installed value store. A
// routine of another kind than the variable's answers the sentinel and changes nothing.
#include <string.h>

#include "exports/by_name.h"
#include "exports/string_area.h"
#include "exports/work_words.h"

namespace {

enum { strings_word = 1 };

constexpr int64_t hollerith_words = 20;
constexpr int64_t hollerith_chars = 4 * hollerith_words;

// Whether the block holds the text that a set has just stored: the value store cannot report a
// string area the host failed to give, so the by-name set reads its element back. An element
// beyond the block's string array is answered as the indexed writers answer it, quietly.
bool text_delivered(const char* name, int64_t name_len, const int64_t* element, const char* text) {
    int64_t index = 0;
    int32_t kind = 0;
    if (!usrutl_named_index(name, name_len, element, &index, &kind)) return false;
    if (index > usrutl_descriptor(strings_word)) return true;
    usrutl_string_area area;
    if (!usrutl_find_string_area(index, &area)) return false;
    const int64_t len = static_cast<int64_t>(strlen(text));
    if (area.n != (len + 3) / 4) return false;
    char held[4 * (USRUTL_NAME_BUFFER / 4 + 1)];
    usrutl_read_chars(&area, held, 4 * area.n);
    if (memcmp(held, text, static_cast<size_t>(len)) != 0) return false;
    for (int64_t p = len; p < 4 * area.n; ++p)
        if (held[p] != usrutl_blank_char) return false;
    return true;
}

int64_t set_named(const char* name, int64_t name_len, const int64_t* element, int32_t kind,
                  const void* value) {
    const vartab_handle table = usrutl_current_table();
    size_t n = 0;
    if (table == 0 || !usrutl_argument_length(name, name_len, &n)) return usrutl_sentinel();
    const int32_t numbers[1] = {usrutl_element_number(element)};
    if (vartab_set_kind_by_name_n_one_based(table, name, n, numbers, 1, kind, value) != nullptr)
        return usrutl_sentinel();
    return kind == VARTAB_TYPE_CHAR &&
                   !text_delivered(name, name_len, element, static_cast<const char*>(value))
               ? usrutl_sentinel()
               : 0;
}

} // namespace

extern "C" {

ORCARUTL_API int64_t USRUTL_SET_REAL_PARAM(const char* name, int64_t* element, double* value,
                                           int64_t name_len) {
    const double v = *value;
    return set_named(name, name_len, element, VARTAB_TYPE_REAL, &v);
}

// 99999999 stands for "no value" and is never stored; otherwise the low 32 bits are.
ORCARUTL_API int64_t USRUTL_SET_INT_PARAM(const char* name, int64_t* element, int64_t* value,
                                          int64_t name_len) {
    if (*value == VARTAB_NO_INT_VALUE) return usrutl_sentinel();
    const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*value)));
    return set_named(name, name_len, element, VARTAB_TYPE_INTEGER, &v);
}

// The text up to its length or a first NUL, trailing blanks kept.
ORCARUTL_API int64_t USRUTL_SET_CHAR_PARAM(const char* name, int64_t* element, const char* text,
                                           int64_t name_len, int64_t text_len) {
    char value[USRUTL_NAME_BUFFER];
    if (!usrutl_copy_argument(text, text_len, value)) return usrutl_sentinel();
    return set_named(name, name_len, element, VARTAB_TYPE_CHAR, value);
}

// The first length characters of the words (at most 80, from at most 20 words), unpacked by
// the host. A length of 0 or less names no text and answers the sentinel.
ORCARUTL_API int64_t USRUTL_SET_HCHAR_PARAM(const char* name, int64_t* element, int64_t* words,
                                            int64_t* length, int64_t name_len) {
    const int64_t len = *length;
    if (len <= 0) return usrutl_sentinel();
    int64_t nw = len / 4 + (len % 4 != 0 ? 1 : 0);
    if (nw > hollerith_words) nw = hollerith_words;
    char chars[hollerith_chars];
    usrutl_work[0] = 0;
    DMS_INT2CS(&nw, words, &usrutl_work[0], chars, hollerith_chars);
    char value[USRUTL_NAME_BUFFER];
    if (!usrutl_copy_argument(chars, len < hollerith_chars ? len : hollerith_chars, value))
        return usrutl_sentinel();
    return set_named(name, name_len, element, VARTAB_TYPE_CHAR, value);
}

ORCARUTL_FORTRAN_NAME(USRUTL_SET_REAL_PARAM, usrutl_set_real_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_SET_INT_PARAM, usrutl_set_int_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_SET_CHAR_PARAM, usrutl_set_char_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_SET_HCHAR_PARAM, usrutl_set_hchar_param_)

} // extern "C"
