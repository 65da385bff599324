// The block descriptor the host fills in before it runs a block's model. The library only
// reads it, afresh at every call.
#include "exports/export.h"

extern "C" {
ORCARUTL_API int64_t USRUTL_CUSRUTL[USRUTL_CUSRUTL_WORDS] = {};
}
