/* Export helpers of the shared library: every USRUTL_ routine is exported under its own name
 * and under its gfortran name (lower case, trailing underscore), the same code under two names.
 * The alias takes its routine's attributes (on Windows its dllexport) from the routine itself. */
#ifndef ORCARUTL_EXPORTS_EXPORT_H
#define ORCARUTL_EXPORTS_EXPORT_H

#include "host/dms.h"
#include "include/orcarutl/usrutl.h"

/* gcc takes the attributes over with copy; a compiler without it (clang 14, which builds the
 * fuzz targets for ELF, where the alias needs nothing more) makes the plain alias. */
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
