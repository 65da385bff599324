/* Export helpers of the shared library: every USRUTL_ routine is exported under its own name
 * and under its gfortran name (lower case, trailing underscore), the same code under two names.
 * The alias is exported as its routine is (ORCARUTL_API: on Windows dllexport). GCC also gives
 * the alias the attributes it inferred for the routine (copy), since it reports an alias with
 * fewer (nothrow, on PE) as less restrictive; clang infers none and knows no copy. */
#ifndef ORCARUTL_EXPORTS_EXPORT_H
#define ORCARUTL_EXPORTS_EXPORT_H

#include "host/dms.h"
#include "include/orcarutl/usrutl.h"

#if defined(__clang__)
#define ORCARUTL_ALIAS_OF(upper) __attribute__((alias(#upper)))
#else
#define ORCARUTL_ALIAS_OF(upper) __attribute__((alias(#upper), copy(upper)))
#endif

#define ORCARUTL_FORTRAN_NAME(upper, lower)                                                        \
    extern "C" ORCARUTL_API decltype(upper) lower ORCARUTL_ALIAS_OF(upper);

#endif
