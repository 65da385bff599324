// The trace page on Windows (trace.h): the runner makes a file mapping of at least the page's
// size, lets the process inherit its handle and names the handle's number in the environment;
// the library maps it.
#include "platform/trace.h"

#include <stdlib.h>
#include <windows.h>

namespace platform {

char* map_trace_page() {
    char text[32];
    const DWORD n = GetEnvironmentVariableA(trace_environment, text, sizeof text);
    if (n == 0 || n >= sizeof text) return nullptr;
    char* end = nullptr;
    const unsigned long long v = strtoull(text, &end, 10);
    if (*end != '\0' || v == 0) return nullptr;
    // A number that names no mapping of at least the page's size fails here.
    void* p = MapViewOfFile(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(v)), FILE_MAP_WRITE,
                            0, 0, trace_bytes);
    return static_cast<char*>(p);
}

} // namespace platform
