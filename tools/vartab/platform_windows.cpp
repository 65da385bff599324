// Windows: libraries by LoadLibrary. The model runs in the tool's own process (a crash ends
// the tool), and no page is shared, so a crash cannot name the last library call.
#include "tools/vartab/platform.h"

#include <windows.h>

#include <cstdio>

namespace vtool::platform {

void* load_library(const std::string& path, std::string* error) {
    HMODULE h = LoadLibraryA(path.c_str());
    if (h == nullptr) *error = "cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(h);
}

void* find_symbol(void* library, const std::string& name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name.c_str()));
}

std::string program_directory() {
    char buf[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return "";
    std::string path(buf, n);
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool file_exists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

const char* library_file_name() {
    return "orcarutl.dll";
}

shared_page share_page(const char*, size_t) {
    return shared_page{};
}

child_end run_in_child(int (*body)(void*), void* context) {
    child_end end;
    std::fflush(nullptr);
    end.exit_code = body(context);
    return end;
}

} // namespace vtool::platform
