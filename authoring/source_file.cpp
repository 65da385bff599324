// Opening a source file only when it is a regular file of bounded length, so that a device
// (/dev/zero), a pipe or a terminal is never read without end. stat and S_ISREG are served by
// the C run-time of both POSIX and Windows builds.
#include "authoring/authoring.h"

#include <sys/stat.h>

extern "C" FILE* vartab_open_regular_file(const char* path, int64_t max_bytes) {
    if (path == nullptr) return nullptr;
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > max_bytes) return nullptr;
    return fopen(path, "r");
}
