/* The library that needs_helper.c needs. */
#include <stdint.h>

#if defined(_WIN32)
__declspec(dllexport)
#endif
int64_t helper_value(void) {
    return 0;
}
