// The last routine entered, published in the page that a runner shares with the process
// (platform/trace.h), looked up once; without one nothing is published.
#include "platform/trace.h"
#include "exports/diagnostic/line.h"

#include <string.h>

namespace {

char* page = nullptr;
bool looked = false;

} // namespace

void diag_trace_publish(const char* routine) {
    if (!looked) {
        looked = true;
        page = platform::map_trace_page();
    }
    if (page == nullptr) return;
    const size_t n = strnlen(routine, platform::trace_bytes - 1);
    memcpy(page, routine, n);
    page[n] = '\0';
}
