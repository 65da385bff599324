// Shared libraries on Windows (shared_library.h): LoadLibrary. A DLL's symbols serve whoever
// asks for them by name, so the scope changes nothing here.
#include "platform/shared_library.h"

#include <windows.h>

namespace platform {

const char* const shared_library_suffix = ".dll";
const char* const shared_library_flag = "-static";
const char* const library_file_name = "orcarutl.dll";

void* load_library(const std::string& path, symbols_for, std::string* error) {
    HMODULE h = LoadLibraryA(path.c_str());
    if (h == nullptr && error != nullptr)
        *error = "cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(h);
}

void* find_symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace platform
