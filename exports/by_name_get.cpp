// Reading a variable by name: its slot in the current table gives the index, and the value is
// read from the block's own array exactly as the indexed routines read it. A routine of
// another kind than the variable's answers the sentinel and writes nothing.
#include "exports/by_name.h"
#include "exports/work_words.h"

namespace {

// The 1-based index of the named variable when it is of the wanted kind.
bool index_of_kind(const char* name, int64_t name_len, const int64_t* element, int32_t wanted,
                   int64_t* index) {
    int32_t kind = 0;
    return usrutl_named_index(name, name_len, element, index, &kind) && kind == wanted;
}

} // namespace

extern "C" {

ORCARUTL_API int64_t USRUTL_GETVAR(const char* name, int64_t* element, int64_t name_len) {
    int64_t index = 0;
    int32_t kind = 0;
    if (!usrutl_named_index(name, name_len, element, &index, &kind)) return usrutl_sentinel();
    return index;
}

ORCARUTL_API int64_t USRUTL_GET_REAL_PARAM(const char* name, int64_t* element, double* value,
                                           int64_t name_len) {
    int64_t index = 0;
    if (!index_of_kind(name, name_len, element, VARTAB_TYPE_REAL, &index)) return usrutl_sentinel();
    USRUTL_GETREAL(&index, value);
    return 0;
}

ORCARUTL_API int64_t USRUTL_GET_INT_PARAM(const char* name, int64_t* element, int64_t* value,
                                          int64_t name_len) {
    int64_t index = 0;
    if (!index_of_kind(name, name_len, element, VARTAB_TYPE_INTEGER, &index))
        return usrutl_sentinel();
    USRUTL_GETINT(&index, value);
    return 0;
}

// The text's own length is the character limit: 0 asks for the stored length only.
ORCARUTL_API int64_t USRUTL_GET_CHAR_PARAM(const char* name, int64_t* element, char* text,
                                           int64_t* length, int64_t name_len, int64_t text_len) {
    int64_t index = 0;
    if (!index_of_kind(name, name_len, element, VARTAB_TYPE_CHAR, &index)) return usrutl_sentinel();
    int64_t limit = text_len;
    USRUTL_GETCSTR(&index, text, &limit, length, text_len);
    return 0;
}

// A negative word limit copies nothing and answers the stored length, as a limit of 0 does.
ORCARUTL_API int64_t USRUTL_GET_HCHAR_PARAM(const char* name, int64_t* element, int64_t* words,
                                            int64_t* word_limit, int64_t* length,
                                            int64_t name_len) {
    int64_t index = 0;
    if (!index_of_kind(name, name_len, element, VARTAB_TYPE_CHAR, &index)) return usrutl_sentinel();
    USRUTL_GETHSTR(&index, words, word_limit, length);
    return 0;
}

ORCARUTL_FORTRAN_NAME(USRUTL_GETVAR, usrutl_getvar_)
ORCARUTL_FORTRAN_NAME(USRUTL_GET_REAL_PARAM, usrutl_get_real_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_GET_INT_PARAM, usrutl_get_int_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_GET_CHAR_PARAM, usrutl_get_char_param_)
ORCARUTL_FORTRAN_NAME(USRUTL_GET_HCHAR_PARAM, usrutl_get_hchar_param_)

} // extern "C"
