// Paths and directories on Windows (paths.h).
#include "platform/paths.h"
#include "platform/utf16_windows.h"

#include <windows.h>

namespace platform {

std::string program_directory() {
    std::wstring buf(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    // A path that does not fit is cut and n comes back as the buffer's size, so that case counts
    // as a failure too.
    if (n == 0 || n >= buf.size()) return "";
    const std::string path = narrow(buf.substr(0, n));
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool regular_file_exists(const std::string& path) {
    const DWORD a = GetFileAttributesW(widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

FILE* open_file(const std::string& path, const char* mode) {
    return _wfopen(widen(path).c_str(), widen(mode).c_str());
}

std::string make_temp_dir(const char* prefix) {
    wchar_t base[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, base);
    if (n == 0 || n > MAX_PATH) return std::string();
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The counter changes the name on every attempt, even while the tick count stands still
        // between two calls.
        const unsigned long long x = GetTickCount64() ^ (GetCurrentProcessId() * 0x9E3779B9ull) ^
                                     (++counter * 0x85EBCA6Bull);
        // GetTempPathW ends its path with a backslash, so the prefix follows without a separator.
        const std::wstring dir =
            std::wstring(base) + widen(prefix) + std::to_wstring(x % 1000000007);
        if (CreateDirectoryW(dir.c_str(), nullptr)) return narrow(dir);
        // Only a name already taken is worth another try; any other error would meet the next name
        // as well.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return std::string();
}

std::string native_path(const std::string& path) {
    const std::wstring w = widen(path);
    if (w.rfind(L"\\\\?\\", 0) == 0) return path;
    // Asked with no buffer, the call returns the length with the terminating null; the second call
    // returns it without. For "C:\a" n is 5 and got is 4, so got >= n means the path did not fit.
    const DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n) return path;
    full.resize(got);
    // Windows does not resolve "." or ".." or turn "/" round after this prefix, so the path must
    // be made full first.
    return narrow(L"\\\\?\\" + full);
}

bool make_directory(const std::string& path) {
    return CreateDirectoryW(widen(native_path(path)).c_str(), nullptr) != 0;
}

const char* const null_device = "NUL";

size_t regular_files_in(const std::string& dir) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(widen(native_path(dir) + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return 0;
    size_t n = 0;
    // FindFirstFileW has already delivered an entry, so it is counted before the next is asked
    // for.
    do
        n += (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    while (FindNextFileW(h, &found));
    FindClose(h);
    return n;
}

} // namespace platform
