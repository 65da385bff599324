// The trace page on Windows (trace.h): no page is shared, so the last routine entered is not
// published outside the process.
#include "platform/trace.h"

namespace platform {

char* map_trace_page() {
    return nullptr;
}

} // namespace platform
