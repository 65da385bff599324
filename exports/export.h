/* Export helpers of the shared library: every USRUTL_ routine is exported under its own name
 * and under its gfortran name (lower case, trailing underscore), the same code under two names. */
#ifndef ORCARUTL_EXPORTS_EXPORT_H
#define ORCARUTL_EXPORTS_EXPORT_H

#include "host/dms.h"
#include "include/orcarutl/usrutl.h"

#if defined(_WIN32)
#define ORCARUTL_FORTRAN_NAME(upper, lower) /* Windows hosts call the upper-case names */
#else
#define ORCARUTL_FORTRAN_NAME(upper, lower)                                                        \
    extern "C" ORCARUTL_API decltype(upper) lower __attribute__((alias(#upper)));
#endif

#endif
