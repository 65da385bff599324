/* Export helpers of the shared library: every USRUTL_ routine is exported under its own name
 * and under its gfortran name (lower case, trailing underscore), the same code under two names.
 * The alias takes its routine's attributes (on Windows its dllexport) from the routine itself. */
#ifndef ORCARUTL_EXPORTS_EXPORT_H
#define ORCARUTL_EXPORTS_EXPORT_H

#include "host/dms.h"
#include "include/orcarutl/usrutl.h"

#define ORCARUTL_FORTRAN_NAME(upper, lower)                                                        \
    extern "C" ORCARUTL_API decltype(upper) lower __attribute__((alias(#upper), copy(upper)));

#endif
