/*
 * Maps the run-time loading calls onto LoadLibraryA, GetProcAddress and FreeLibrary, with the
 * HMODULE carried as a void pointer.
 */
#include "tests/support/shared_library.h"

#include <windows.h>

const char* const shared_library_suffix = ".dll";
const char* const shared_library_flag = "-static";

void* load_library(const std::string& path, std::string* error) {
    HMODULE lib = LoadLibraryA(path.c_str());
    // GetLastError is read at once, since a later API call may replace the code.
    if (lib == nullptr && error != nullptr)
        *error = "LoadLibrary failed, error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(lib);
}

void* library_symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}
