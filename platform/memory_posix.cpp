// The peak of resident memory on POSIX systems (memory.h): Linux keeps it as VmHWM in
// /proc/self/status and starts it again when "5" is written to /proc/self/clear_refs; other
// systems say nothing.
#include "platform/memory.h"

#include <stdio.h>
#include <string.h>

namespace platform {

bool restart_resident_peak() {
    FILE* f = fopen("/proc/self/clear_refs", "w");
    if (f == nullptr) return false;
    const bool written = fputs("5", f) >= 0;
    return fclose(f) == 0 && written;
}

int64_t peak_resident_bytes() {
    FILE* f = fopen("/proc/self/status", "r");
    if (f == nullptr) return -1;
    char line[256];
    long long kib = -1;
    while (fgets(line, sizeof line, f) != nullptr)
        if (strncmp(line, "VmHWM:", 6) == 0 && sscanf(line + 6, "%lld", &kib) != 1) kib = -1;
    fclose(f);
    return kib < 0 ? -1 : static_cast<int64_t>(kib) * 1024;
}

} // namespace platform
