// The process's peak of resident memory, for the tests that show what a refusal costs.
// memory_posix.cpp (Linux: /proc/self) and memory_windows.cpp implement it.
#ifndef ORCARUTL_PLATFORM_MEMORY_H
#define ORCARUTL_PLATFORM_MEMORY_H

#include <stdint.h>

namespace platform {

// Starts a new peak from the memory resident now; false where the system keeps its peak for
// the whole process (then peak_resident_bytes measures nothing that follows).
bool restart_resident_peak();
// The most bytes resident since the process started or restart_resident_peak last succeeded;
// -1 when the system does not say.
int64_t peak_resident_bytes();

} // namespace platform

#endif
