// The trace page on POSIX systems (trace.h): the runner opens a file of at least the page's size
// and names its descriptor in the environment; the library maps it.
#include "platform/trace.h"

#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace platform {

char* map_trace_page() {
    const char* fd_text = getenv(trace_environment);
    if (fd_text == nullptr || *fd_text == '\0') return nullptr;
    char* end = nullptr;
    const long fd = strtol(fd_text, &end, 10);
    struct stat st;
    if (*end != '\0' || fd < 0 || fd > 1 << 20 || fstat(static_cast<int>(fd), &st) != 0 ||
        !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(trace_bytes))
        return nullptr;
    void* p =
        mmap(nullptr, trace_bytes, PROT_READ | PROT_WRITE, MAP_SHARED, static_cast<int>(fd), 0);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

} // namespace platform
