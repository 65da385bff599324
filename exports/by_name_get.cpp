// Reading a variable by name: its slot in the current table gives the index, and the value is
// read from the block's own array exactly as the indexed routines read it. A routine of
// another kind than the variable's, and a variable whose index lies beyond the block's array
// of its kind, answer the sentinel and write nothing. Each routine takes the flat road first
// (by_name.h); every call that the flat road leaves takes the general road, a function of its
// own, so that the common call pays for none of it.
#include <string.h>

#include "exports/by_name.h"
#include "exports/work_words.h"

namespace {

// The 1-based index of the named variable when it is of the call's kind and lies within the
// block's array of that kind. Every outcome goes to the diagnostics.
bool index_of_kind(const usrutl_diag_named_call& call, int64_t* index) {
    int32_t kind = 0;
    const char* message = nullptr;
    int32_t status =
        usrutl_named_index(call.name, call.name_len, call.element, index, &kind, &message);
    if (status == USRUTL_DIAG_OK && kind != call.kind) {
        status = USRUTL_DIAG_LOOKUP;
        message = vartab_message(VARTAB_MSG_OTHER_KIND);
    } else if (status == USRUTL_DIAG_OK && !usrutl_index_in_block(kind, *index)) {
        status = USRUTL_DIAG_BEYOND_BLOCK;
    }
    usrutl_diag_named(&call, status, message, *index);
    return status == USRUTL_DIAG_OK;
}

// The general roads.

[[gnu::noinline]] int64_t getvar(const char* name, int64_t* element, int64_t name_len) {
    const usrutl_diag_named_call call = {"USRUTL_GETVAR", name, name_len, element, -1};
    int64_t index = 0;
    int32_t kind = 0;
    const char* message = nullptr;
    int32_t status = usrutl_named_index(name, name_len, element, &index, &kind, &message);
    if (status == USRUTL_DIAG_OK && !usrutl_index_in_block(kind, index))
        status = USRUTL_DIAG_BEYOND_BLOCK;
    usrutl_diag_named(&call, status, message, index);
    if (status != USRUTL_DIAG_OK && status != USRUTL_DIAG_BEYOND_BLOCK) return usrutl_sentinel();
    return index;
}

[[gnu::noinline]] int64_t get_real(const char* name, int64_t* element, double* value,
                                   int64_t name_len) {
    const usrutl_diag_named_call call = {"USRUTL_GET_REAL_PARAM", name, name_len, element,
                                         VARTAB_TYPE_REAL};
    int64_t index = 0;
    if (!index_of_kind(call, &index)) return usrutl_sentinel();
    USRUTL_GETREAL(&index, value);
    return 0;
}

[[gnu::noinline]] int64_t get_int(const char* name, int64_t* element, int64_t* value,
                                  int64_t name_len) {
    const usrutl_diag_named_call call = {"USRUTL_GET_INT_PARAM", name, name_len, element,
                                         VARTAB_TYPE_INTEGER};
    int64_t index = 0;
    if (!index_of_kind(call, &index)) return usrutl_sentinel();
    USRUTL_GETINT(&index, value);
    return 0;
}

// The index of a text variable, by either road; false for the sentinel.
bool text_index(const char* routine, const char* name, int64_t* element, int64_t name_len,
                int64_t* index) {
    *index = usrutl_flat_index(name, name_len, element, VARTAB_TYPE_CHAR);
    if (*index != USRUTL_FLAT_GENERAL) return *index != USRUTL_FLAT_MISSING;
    const usrutl_diag_named_call call = {routine, name, name_len, element, VARTAB_TYPE_CHAR};
    return index_of_kind(call, index);
}

// A reader of one word by either road: on the flat one its word is read from the block's
// array as the indexed reader reads it (a Real's bits, an Integer).
template <class T>
[[gnu::always_inline]] inline int64_t
read_word(const char* name, int64_t* element, T* value, int64_t name_len, int32_t kind,
          int count_word, int64_t (*general)(const char*, int64_t*, T*, int64_t)) {
    const int64_t index = usrutl_flat_index(name, name_len, element, kind);
    if (index == USRUTL_FLAT_GENERAL) return general(name, element, value, name_len);
    if (index == USRUTL_FLAT_MISSING) return usrutl_sentinel();
    if (const int64_t* w = usrutl_block_word(count_word, index)) memcpy(value, w, sizeof *value);
    return 0;
}

} // namespace

extern "C" {

// Answers the index for every kind, also one beyond the block's array (the diagnostic build
// reports such an index).
ORCARUTL_API int64_t USRUTL_GETVAR(const char* name, int64_t* element, int64_t name_len) {
    USRUTL_DIAG_NAMED_CALL("USRUTL_GETVAR", usrutl_sentinel());
    const int64_t index = usrutl_flat_index(name, name_len, element, -1);
    if (index == USRUTL_FLAT_GENERAL) return getvar(name, element, name_len);
    return index != USRUTL_FLAT_MISSING ? index : usrutl_sentinel();
}

ORCARUTL_API int64_t USRUTL_GET_REAL_PARAM(const char* name, int64_t* element, double* value,
                                           int64_t name_len) {
    USRUTL_DIAG_NAMED_CALL("USRUTL_GET_REAL_PARAM", usrutl_sentinel());
    return read_word(name, element, value, name_len, VARTAB_TYPE_REAL, USRUTL_REAL_COUNT_WORD,
                     get_real);
}

ORCARUTL_API int64_t USRUTL_GET_INT_PARAM(const char* name, int64_t* element, int64_t* value,
                                          int64_t name_len) {
    USRUTL_DIAG_NAMED_CALL("USRUTL_GET_INT_PARAM", usrutl_sentinel());
    return read_word(name, element, value, name_len, VARTAB_TYPE_INTEGER, USRUTL_INT_COUNT_WORD,
                     get_int);
}

// The text's own length is the character limit: 0 asks for the stored length only.
ORCARUTL_API int64_t USRUTL_GET_CHAR_PARAM(const char* name, int64_t* element, char* text,
                                           int64_t* length, int64_t name_len, int64_t text_len) {
    USRUTL_DIAG_NAMED_CALL("USRUTL_GET_CHAR_PARAM", usrutl_sentinel());
    int64_t index = 0;
    if (!text_index("USRUTL_GET_CHAR_PARAM", name, element, name_len, &index))
        return usrutl_sentinel();
    int64_t limit = text_len;
    USRUTL_GETCSTR(&index, text, &limit, length, text_len);
    return 0;
}

// A negative word limit copies nothing and answers the stored length, as a limit of 0 does.
ORCARUTL_API int64_t USRUTL_GET_HCHAR_PARAM(const char* name, int64_t* element, int64_t* words,
                                            int64_t* word_limit, int64_t* length,
                                            int64_t name_len) {
    USRUTL_DIAG_NAMED_CALL("USRUTL_GET_HCHAR_PARAM", usrutl_sentinel());
    int64_t index = 0;
    if (!text_index("USRUTL_GET_HCHAR_PARAM", name, element, name_len, &index))
        return usrutl_sentinel();
    USRUTL_GETHSTR(&index, words, word_limit, length);
    return 0;
}

ORCARUTL_FORTRAN_NAME(USRUTL_GETVAR, usrutl_getvar_)
ORCARUTL_FORTRAN_NAME(USRUTL_GET_REAL_PARAM, usrutl_get_real_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_GET_INT_PARAM, usrutl_get_int_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_GET_CHAR_PARAM, usrutl_get_char_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_GET_HCHAR_PARAM, usrutl_get_hchar_param_)

} // extern "C"
