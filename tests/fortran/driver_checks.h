// The checks of a host driver of a Fortran model: a failed check is printed and counted, and the
// block's array elements are reached in the stand-in host's plex.
#ifndef ORCARUTL_TESTS_FORTRAN_DRIVER_CHECKS_H
#define ORCARUTL_TESTS_FORTRAN_DRIVER_CHECKS_H

#include <stdint.h>
#include <stdio.h>

#include "host/standin/standin.h"
#include "include/orcarutl/usrutl.h"

inline int failures = 0;

inline void check(bool ok, const char* what) {
    if (!ok) {
        printf("FAILED: %s\n", what);
        failures++;
    }
}

// Element i of the block array whose count is descriptor word count_word (its plex base follows).
inline int64_t& element(int count_word, int64_t i) {
    return DMS_PLEX[USRUTL_CUSRUTL[count_word] + i - 2];
}

#endif
