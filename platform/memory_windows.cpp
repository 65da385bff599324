// The peak of resident memory on Windows (memory.h): the peak working set, which the system
// keeps for the whole process.
#include "platform/memory.h"

#include <windows.h>

#include <psapi.h>

namespace platform {

bool restart_resident_peak() {
    return false;
}

int64_t peak_resident_bytes() {
    PROCESS_MEMORY_COUNTERS c;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c)) return -1;
    return static_cast<int64_t>(c.PeakWorkingSetSize);
}

} // namespace platform
