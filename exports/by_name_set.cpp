// Writing a variable by name: the value goes into the current table, whose synchronisation
// pushes the changed slots into the block's arrays through the installed value store. A
// routine of another kind than the variable's answers the sentinel and changes nothing. A
// variable whose index lies beyond the block's array of its kind takes the value in the table,
// which the block cannot hold: the routine answers the sentinel.
#include <string.h>

#include "exports/block_store.h"
#include "exports/by_name.h"
#include "exports/string_area.h"
#include "exports/work_words.h"

namespace {

constexpr int64_t hollerith_words = 20;
constexpr int64_t hollerith_chars = 4 * hollerith_words;

// Whether the block holds the text that a set has just stored: the value store cannot report a
// string area the host failed to give, so the by-name set reads its element back. An element
// beyond the block's string array is answered as the indexed writers answer it, quietly.
bool text_delivered(const char* name, int64_t name_len, const int64_t* element, const char* text) {
    int64_t index = 0;
    int32_t kind = 0;
    const char* message = nullptr;
    if (usrutl_named_index(name, name_len, element, &index, &kind, &message) != USRUTL_DIAG_OK)
        return false;
    if (index > usrutl_descriptor(USRUTL_STRING_COUNT_WORD)) return true;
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

// Answers the sentinel after a failure the routine found itself, before the table was asked.
int64_t refuse(const usrutl_diag_named_call& call, int32_t status) {
    usrutl_diag_named(&call, status, nullptr, 0);
    return usrutl_sentinel();
}

// Inlined into each routine: its kind is then a constant, and the common write, of a Real,
// makes one call fewer.
[[gnu::always_inline]] inline int64_t set_named(const usrutl_diag_named_call& call,
                                                const void* value) {
    const vartab_handle table = usrutl_current_table();
    size_t n = 0;
    if (table == 0) return refuse(call, USRUTL_DIAG_NO_TABLE);
    if (!usrutl_argument_length(call.name, call.name_len, &n))
        return refuse(call, USRUTL_DIAG_LONG_NAME);
    const int32_t numbers[1] = {usrutl_element_number(call.element)};
    int32_t position = -1;
    const char* message = vartab_set_kind_by_name_n_at_one_based(table, call.name, n, numbers, 1,
                                                                 call.kind, value, &position);
    if (message != nullptr) {
        usrutl_diag_named(&call, USRUTL_DIAG_LOOKUP, message, 0);
        return usrutl_sentinel();
    }
    // The block holds the variable when it holds its slot: the one the set reports when it
    // knows it; otherwise, when the block holds every slot of the kind, this one too; and else
    // the slot is asked for (a set moves only the arrays after an Integer, never its own).
    int64_t index = 0;
    bool held = false;
    if (position >= 0) {
        index = static_cast<int64_t>(position) + 1;
        held = usrutl_index_in_block(call.kind, index);
    } else if (!usrutl_index_in_block(call.kind, vartab_kind_count(table, call.kind))) {
        int32_t kind = 0;
        position = 0;
        vartab_slot_by_name_n_one_based(table, call.name, n, numbers, 1, &position, &kind);
        index = static_cast<int64_t>(position) + 1;
        held = usrutl_index_in_block(kind, index);
    } else {
        held = true;
    }
    int32_t status = held ? USRUTL_DIAG_OK : USRUTL_DIAG_BEYOND_BLOCK;
    if (held && call.kind == VARTAB_TYPE_CHAR &&
        !text_delivered(call.name, call.name_len, call.element, static_cast<const char*>(value)))
        status = USRUTL_DIAG_NOT_STORED;
    usrutl_diag_named(&call, status, nullptr, index);
    return status == USRUTL_DIAG_OK ? 0 : usrutl_sentinel();
}

// The flat road of USRUTL_SET_REAL_PARAM (vartab_flat_set_real), in front of set_named, which
// answers every other call exactly as it would without it. When the value store in force is
// block_value_store, the set's one push is made here directly, as block_value_store and
// USRUTL_SETREAL make it: the slot's element of the block's real array takes the value's bits.
// 1 when the set succeeded and the block holds the variable; USRUTL_FLAT_MISSING for the
// sentinel (no variable of that name, or one beyond the block's array); USRUTL_FLAT_GENERAL.
[[gnu::always_inline]] inline int32_t set_real_flat(const char* name, int64_t name_len,
                                                    const int64_t* element, const double* v) {
    size_t n = 0;
    const vartab_handle table = usrutl_flat_table(name, name_len, &n);
    if (table == 0) [[unlikely]]
        return USRUTL_FLAT_GENERAL;
    const vartab_flat_answer a =
        vartab_flat_set_real(table, name, n, usrutl_element_number(element), *v, block_value_store);
    // The set answers one of GENERAL, MISSING (both below PUSHED), PUSHED and OWED.
    if (a.outcome < VARTAB_FLAT_PUSHED) [[unlikely]]
        return a.outcome == VARTAB_FLAT_MISSING ? USRUTL_FLAT_MISSING : USRUTL_FLAT_GENERAL;
    const int64_t index = static_cast<int64_t>(a.slot) + 1;
    if (!usrutl_index_in_block(VARTAB_TYPE_REAL, index)) [[unlikely]]
        return USRUTL_FLAT_MISSING;
    if (a.outcome == VARTAB_FLAT_OWED) [[likely]] {
        if (int64_t* w = usrutl_plex_word(usrutl_descriptor(USRUTL_REAL_BASE_WORD), index - 1))
            memcpy(w, v, sizeof *v);
    }
    return 1;
}

// The general road of the setter of Reals, a function of their own, so that the flat
// road pays for none of it.
[[gnu::noinline]] int64_t set_real(const char* name, int64_t* element, const double* v,
                                   int64_t name_len) {
    const usrutl_diag_named_call call = {"USRUTL_SET_REAL_PARAM", name, name_len, element,
                                         VARTAB_TYPE_REAL};
    return set_named(call, v);
}

} // namespace

extern "C" {

ORCARUTL_API int64_t USRUTL_SET_REAL_PARAM(const char* name, int64_t* element, double* value,
                                           int64_t name_len) {
    USRUTL_DIAG_NAMED_CALL("USRUTL_SET_REAL_PARAM", usrutl_sentinel());
    const double v = *value;
    const int32_t flat = set_real_flat(name, name_len, element, &v);
    if (flat == USRUTL_FLAT_GENERAL) return set_real(name, element, &v, name_len);
    return flat == USRUTL_FLAT_MISSING ? usrutl_sentinel() : 0;
}

// The table's Integers are 32-bit: a value outside that range is refused, never cut, and
// 99999999 stands for "no value" and is never stored.
ORCARUTL_API int64_t USRUTL_SET_INT_PARAM(const char* name, int64_t* element, int64_t* value,
                                          int64_t name_len) {
    USRUTL_DIAG_NAMED_CALL("USRUTL_SET_INT_PARAM", usrutl_sentinel());
    const usrutl_diag_named_call call = {"USRUTL_SET_INT_PARAM", name, name_len, element,
                                         VARTAB_TYPE_INTEGER};
    if (!vartab_int_fits(*value))
        return refuse(call, *value == VARTAB_NO_INT_VALUE ? USRUTL_DIAG_NO_VALUE
                                                          : USRUTL_DIAG_OUT_OF_RANGE);
    const int32_t v = static_cast<int32_t>(*value);
    return set_named(call, &v);
}

// The text up to its length or a first NUL, trailing blanks kept.
ORCARUTL_API int64_t USRUTL_SET_CHAR_PARAM(const char* name, int64_t* element, const char* text,
                                           int64_t name_len, int64_t text_len) {
    USRUTL_DIAG_NAMED_CALL("USRUTL_SET_CHAR_PARAM", usrutl_sentinel());
    const usrutl_diag_named_call call = {"USRUTL_SET_CHAR_PARAM", name, name_len, element,
                                         VARTAB_TYPE_CHAR};
    char value[USRUTL_NAME_BUFFER];
    if (!usrutl_copy_argument(text, text_len, value)) return refuse(call, USRUTL_DIAG_LONG_TEXT);
    return set_named(call, value);
}

// The first length characters of the words (at most 80, from at most 20 words), unpacked by
// the host. A length of 0 or less names no text and answers the sentinel.
ORCARUTL_API int64_t USRUTL_SET_HCHAR_PARAM(const char* name, int64_t* element, int64_t* words,
                                            int64_t* length, int64_t name_len) {
    USRUTL_DIAG_NAMED_CALL("USRUTL_SET_HCHAR_PARAM", usrutl_sentinel());
    const usrutl_diag_named_call call = {"USRUTL_SET_HCHAR_PARAM", name, name_len, element,
                                         VARTAB_TYPE_CHAR};
    const int64_t len = *length;
    if (len <= 0) return refuse(call, USRUTL_DIAG_NO_TEXT);
    int64_t nw = len / 4 + (len % 4 != 0 ? 1 : 0);
    if (nw > hollerith_words) nw = hollerith_words;
    char chars[hollerith_chars];
    usrutl_work[0] = 0;
    DMS_INT2CS(&nw, words, &usrutl_work[0], chars, hollerith_chars);
    char value[USRUTL_NAME_BUFFER];
    if (!usrutl_copy_argument(chars, len < hollerith_chars ? len : hollerith_chars, value))
        return refuse(call, USRUTL_DIAG_LONG_TEXT);
    return set_named(call, value);
}

ORCARUTL_FORTRAN_NAME(USRUTL_SET_REAL_PARAM, usrutl_set_real_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_SET_INT_PARAM, usrutl_set_int_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_SET_CHAR_PARAM, usrutl_set_char_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_SET_HCHAR_PARAM, usrutl_set_hchar_param_)

} // extern "C"
