// Reading a variable by name: its slot in the current table gives the index, and the value is
// read from the block's own array exactly as the indexed routines read it. A routine of
// another kind than the variable's, and a variable whose index lies beyond the block's array
// of its kind, answer the sentinel and write nothing.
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

} // namespace

extern "C" {

// Answers the index for every kind, also one beyond the block's array (the diagnostic build
// reports such an index).
ORCARUTL_API int64_t USRUTL_GETVAR(const char* name, int64_t* element, int64_t name_len) {
    USRUTL_DIAG_NAMED_CALL("USRUTL_GETVAR", usrutl_sentinel());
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

ORCARUTL_API int64_t USRUTL_GET_REAL_PARAM(const char* name, int64_t* element, double* value,
                                           int64_t name_len) {
    USRUTL_DIAG_NAMED_CALL("USRUTL_GET_REAL_PARAM", usrutl_sentinel());
    const usrutl_diag_named_call call = {"USRUTL_GET_REAL_PARAM", name, name_len, element,
                                         VARTAB_TYPE_REAL};
    int64_t index = 0;
    if (!index_of_kind(call, &index)) return usrutl_sentinel();
    USRUTL_GETREAL(&index, value);
    return 0;
}

ORCARUTL_API int64_t USRUTL_GET_INT_PARAM(const char* name, int64_t* element, int64_t* value,
                                          int64_t name_len) {
    USRUTL_DIAG_NAMED_CALL("USRUTL_GET_INT_PARAM", usrutl_sentinel());
    const usrutl_diag_named_call call = {"USRUTL_GET_INT_PARAM", name, name_len, element,
                                         VARTAB_TYPE_INTEGER};
    int64_t index = 0;
    if (!index_of_kind(call, &index)) return usrutl_sentinel();
    USRUTL_GETINT(&index, value);
    return 0;
}

// The text's own length is the character limit: 0 asks for the stored length only.
ORCARUTL_API int64_t USRUTL_GET_CHAR_PARAM(const char* name, int64_t* element, char* text,
                                           int64_t* length, int64_t name_len, int64_t text_len) {
    USRUTL_DIAG_NAMED_CALL("USRUTL_GET_CHAR_PARAM", usrutl_sentinel());
    const usrutl_diag_named_call call = {"USRUTL_GET_CHAR_PARAM", name, name_len, element,
                                         VARTAB_TYPE_CHAR};
    int64_t index = 0;
    if (!index_of_kind(call, &index)) return usrutl_sentinel();
    int64_t limit = text_len;
    USRUTL_GETCSTR(&index, text, &limit, length, text_len);
    return 0;
}

// A negative word limit copies nothing and answers the stored length, as a limit of 0 does.
ORCARUTL_API int64_t USRUTL_GET_HCHAR_PARAM(const char* name, int64_t* element, int64_t* words,
                                            int64_t* word_limit, int64_t* length,
                                            int64_t name_len) {
    USRUTL_DIAG_NAMED_CALL("USRUTL_GET_HCHAR_PARAM", usrutl_sentinel());
    const usrutl_diag_named_call call = {"USRUTL_GET_HCHAR_PARAM", name, name_len, element,
                                         VARTAB_TYPE_CHAR};
    int64_t index = 0;
    if (!index_of_kind(call, &index)) return usrutl_sentinel();
    USRUTL_GETHSTR(&index, words, word_limit, length);
    return 0;
}

ORCARUTL_FORTRAN_NAME(USRUTL_GETVAR, usrutl_getvar_)
ORCARUTL_FORTRAN_NAME(USRUTL_GET_REAL_PARAM, usrutl_get_real_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_GET_INT_PARAM, usrutl_get_int_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_GET_CHAR_PARAM, usrutl_get_char_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_GET_HCHAR_PARAM, usrutl_get_hchar_param_)

} // extern "C"
