/* Export helpers of the shared library: every USRUTL_ routine is exported under its own name
 * and under its gfortran name (lower case, trailing underscore), the same code under two names.
 * The alias takes its routine's attributes (on Windows its dllexport) from the routine itself,
 * where the compiler can copy them (g++); clang has no copy attribute and needs none. */
#ifndef ORCARUTL_EXPORTS_EXPORT_H
#define ORCARUTL_EXPORTS_EXPORT_H

#include "host/dms.h"
#include "include/orcarutl/usrutl.h"

#if defined(__has_attribute)
#if __has_attribute(copy)
#define ORCARUTL_ALIAS_OF(upper) alias(#upper), copy(upper)
#endif
#endif
#ifndef ORCARUTL_ALIAS_OF
#define ORCARUTL_ALIAS_OF(upper) alias(#upper)
#endif

#define ORCARUTL_FORTRAN_NAME(upper, lower)                                                        \
    extern "C" ORCARUTL_API decltype(upper) lower __attribute__((ORCARUTL_ALIAS_OF(upper)));

#endif
