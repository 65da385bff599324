// The last routine entered, published in a page that a runner shares with the process: the
// runner opens a file of at least trace_size bytes, maps it, and names its descriptor in the
// environment variable ORCARUTL_DIAG_TRACE_FD before the library is loaded. Without it (or
// when the descriptor cannot be mapped) nothing is published.
#include "exports/diagnostic/line.h"

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace {

constexpr size_t trace_size = 64;
char* page = nullptr;
bool looked = false;

char* trace_page() {
    if (looked) return page;
    looked = true;
    const char* fd_text = getenv("ORCARUTL_DIAG_TRACE_FD");
    if (fd_text == nullptr || *fd_text == '\0') return nullptr;
    char* end = nullptr;
    const long fd = strtol(fd_text, &end, 10);
    struct stat st;
    if (*end != '\0' || fd < 0 || fd > 1 << 20 || fstat(static_cast<int>(fd), &st) != 0 ||
        !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(trace_size))
        return nullptr;
    void* p =
        mmap(nullptr, trace_size, PROT_READ | PROT_WRITE, MAP_SHARED, static_cast<int>(fd), 0);
    if (p != MAP_FAILED) page = static_cast<char*>(p);
    return page;
}

} // namespace

void diag_trace_publish(const char* routine) {
    char* p = trace_page();
    if (p == nullptr) return;
    const size_t n = strnlen(routine, trace_size - 1);
    memcpy(p, routine, n);
    p[n] = '\0';
}
