// Indexed access to the current block's integer, real and subroutine arrays. Words travel
// whole, with no conversion (a real as its bit pattern). An index outside 1..count leaves a
// getter's output unchanged and makes a setter change nothing; USRUTL_GETSUB answers 0.
#include <string.h>

#include "exports/diag.h"
#include "exports/work_words.h"

namespace {

// Each array's count word is followed by its plex base word (include/orcarutl/usrutl_numbers.h).
int64_t* element(int count_word, const int64_t* index) {
    const int64_t count = usrutl_descriptor(count_word);
    int64_t* w = usrutl_block_element(count, usrutl_descriptor(count_word + 1), *index);
    if (!w)
        usrutl_diag_index(count_word == USRUTL_INT_COUNT_WORD    ? "integer"
                          : count_word == USRUTL_REAL_COUNT_WORD ? "real"
                                                                 : "subroutine",
                          *index, count);
    return w;
}

} // namespace

extern "C" {

ORCARUTL_API void USRUTL_NUMINTS(int64_t* count) {
    USRUTL_DIAG_CALL("USRUTL_NUMINTS");
    *count = usrutl_descriptor(USRUTL_INT_COUNT_WORD);
}

ORCARUTL_API void USRUTL_GETINT(int64_t* index, int64_t* value) {
    USRUTL_DIAG_CALL("USRUTL_GETINT");
    if (int64_t* w = element(USRUTL_INT_COUNT_WORD, index)) *value = *w;
}

ORCARUTL_API void USRUTL_SETINT(int64_t* index, int64_t* value) {
    USRUTL_DIAG_CALL("USRUTL_SETINT");
    if (int64_t* w = element(USRUTL_INT_COUNT_WORD, index)) *w = *value;
}

ORCARUTL_API void USRUTL_NUMREALS(int64_t* count) {
    USRUTL_DIAG_CALL("USRUTL_NUMREALS");
    *count = usrutl_descriptor(USRUTL_REAL_COUNT_WORD);
}

ORCARUTL_API void USRUTL_GETREAL(int64_t* index, double* value) {
    USRUTL_DIAG_CALL("USRUTL_GETREAL");
    if (int64_t* w = element(USRUTL_REAL_COUNT_WORD, index)) memcpy(value, w, sizeof *value);
}

ORCARUTL_API void USRUTL_SETREAL(int64_t* index, double* value) {
    USRUTL_DIAG_CALL("USRUTL_SETREAL");
    if (int64_t* w = element(USRUTL_REAL_COUNT_WORD, index)) memcpy(w, value, sizeof *value);
}

ORCARUTL_API void USRUTL_NUMSUBS(int64_t* count) {
    USRUTL_DIAG_CALL("USRUTL_NUMSUBS");
    *count = usrutl_descriptor(USRUTL_SUB_COUNT_WORD);
}

ORCARUTL_API void USRUTL_GETSUB(int64_t* index, int64_t* entry) {
    USRUTL_DIAG_CALL("USRUTL_GETSUB");
    int64_t* w = element(USRUTL_SUB_COUNT_WORD, index);
    *entry = w ? *w : 0;
}

ORCARUTL_FORTRAN_NAME(USRUTL_NUMINTS, usrutl_numints_)
ORCARUTL_FORTRAN_NAME(USRUTL_GETINT, usrutl_getint_)
ORCARUTL_FORTRAN_NAME(USRUTL_SETINT, usrutl_setint_)
ORCARUTL_FORTRAN_NAME(USRUTL_NUMREALS, usrutl_numreals_)
ORCARUTL_FORTRAN_NAME(USRUTL_GETREAL, usrutl_getreal_)
ORCARUTL_FORTRAN_NAME(USRUTL_SETREAL, usrutl_setreal_)
ORCARUTL_FORTRAN_NAME(USRUTL_NUMSUBS, usrutl_numsubs_)
ORCARUTL_FORTRAN_NAME(USRUTL_GETSUB, usrutl_getsub_)

} // extern "C"
