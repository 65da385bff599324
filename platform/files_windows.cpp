// Files on Windows (files.h).
//
// Paths are UTF-8 texts; they are made full and taken in their long form ("\\?\C:\...",
// "\\?\UNC\server\share\..."), so paths beyond 260 characters work. Files are opened in binary
// mode: a written source has LF line ends, byte for byte what the POSIX side writes.
//
// A replacement writes a fresh temporary next to the target, flushes it to the device
// (FlushFileBuffers) and moves it over the target with MoveFileExW, replacing and writing
// through. Windows refuses to replace a file that another program holds open without shared
// deletion, a read-only file or a directory; such a target, or a device, is refused before
// anything is written, so the caller learns it without a temporary left behind.
#include "platform/files.h"

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace platform {

namespace {

// A heap wide copy of a UTF-8 text; null for text that is not UTF-8 or without memory.
wchar_t* widen(const char* s) {
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s, -1, nullptr, 0);
    if (n <= 0) return nullptr;
    wchar_t* w = static_cast<wchar_t*>(std::malloc(static_cast<size_t>(n) * sizeof(wchar_t)));
    if (w == nullptr) return nullptr;
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s, -1, w, n) != n) {
        std::free(w);
        return nullptr;
    }
    return w;
}

// The full path of a UTF-8 path in its long form, on the heap; null when it has none. A device
// path ("\\.\NUL", as the full path of NUL or COM1 reads) is answered as it is.
wchar_t* long_full_path(const char* path) {
    wchar_t* w = widen(path);
    if (w == nullptr || std::wcsncmp(w, L"\\\\?\\", 4) == 0) return w;
    DWORD n = GetFullPathNameW(w, 0, nullptr, nullptr);
    wchar_t* full = n ? static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t))) : nullptr;
    DWORD got = full ? GetFullPathNameW(w, n, full, nullptr) : 0;
    std::free(w);
    if (got == 0 || got >= n) {
        std::free(full);
        return nullptr;
    }
    if (std::wcsncmp(full, L"\\\\.\\", 4) == 0) return full;
    const bool unc = full[0] == L'\\' && full[1] == L'\\';
    const wchar_t* prefix = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
    const wchar_t* rest = unc ? full + 1 : full; // "\server\share\..." after "\\?\UNC"
    const size_t pn = std::wcslen(prefix), rn = std::wcslen(rest);
    wchar_t* out = static_cast<wchar_t*>(std::malloc((pn + rn + 1) * sizeof(wchar_t)));
    if (out != nullptr) {
        std::wmemcpy(out, prefix, pn);
        std::wmemcpy(out + pn, rest, rn + 1);
    }
    std::free(full);
    return out;
}

bool is_device_path(const wchar_t* p) {
    return std::wcsncmp(p, L"\\\\.\\", 4) == 0;
}

enum target_state { target_absent, target_replaceable, target_refused };

// Whether the target may be replaced: absent, or a regular disk file that is not read-only and
// that nobody holds open without shared deletion.
target_state examine_target(const wchar_t* target) {
    if (is_device_path(target)) return target_refused;
    const DWORD attrs = GetFileAttributesW(target);
    if (attrs == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? target_absent
                                                                      : target_refused;
    }
    if (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE))
        return target_refused;
    HANDLE h = CreateFileW(target, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return target_refused;
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    return disk ? target_replaceable : target_refused;
}

// A fresh file "<target>.XXXXXX" beside the target (the name cut to fit a path component),
// opened for writing and shared with nobody; its path goes to *name (heap). Answers its handle.
HANDLE create_temporary(const wchar_t* target, wchar_t** name) {
    static const wchar_t digits[] =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static uint64_t counter = 0;
    const wchar_t* slash = std::wcsrchr(target, L'\\');
    const size_t dir = slash ? static_cast<size_t>(slash - target) + 1 : 0;
    size_t base = std::wcslen(target + dir);
    if (base == 0) return INVALID_HANDLE_VALUE;
    if (base > 255 - 7) base = 255 - 7;
    wchar_t* temp = static_cast<wchar_t*>(std::malloc((dir + base + 8) * sizeof(wchar_t)));
    if (temp == nullptr) return INVALID_HANDLE_VALUE;
    std::wmemcpy(temp, target, dir + base);
    temp[dir + base] = L'.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        uint64_t x = static_cast<uint64_t>(now.QuadPart) ^
                     (static_cast<uint64_t>(GetCurrentProcessId()) << 40) ^
                     (++counter * 0x9E3779B97F4A7C15ull);
        for (size_t k = 0; k < 6; ++k) {
            temp[dir + base + 1 + k] = digits[x % 62];
            x /= 62;
        }
        temp[dir + base + 7] = L'\0';
        HANDLE h = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            *name = temp;
            return h;
        }
        const DWORD e = GetLastError();
        if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) break;
    }
    std::free(temp);
    return INVALID_HANDLE_VALUE;
}

// Fills the temporary through a binary stream, flushes it to the device and closes it.
bool fill_temporary(HANDLE h, file_filler fill, void* context) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return false;
    }
    FILE* f = _fdopen(fd, "wb");
    if (f == nullptr) {
        _close(fd);
        return false;
    }
    bool ok = fill(f, context);
    ok = fflush(f) == 0 && ok;
    ok = FlushFileBuffers(h) != 0 && ok;
    ok = fclose(f) == 0 && ok;
    return ok;
}

} // namespace

// A device path is refused before it is opened; what was opened must be a disk file (not a
// pipe or a console) of at most max_bytes bytes.
FILE* open_file_for_reading(const char* path, int64_t max_bytes) {
    wchar_t* w = path ? long_full_path(path) : nullptr;
    FILE* f = w && !is_device_path(w) ? _wfopen(w, L"rb") : nullptr;
    std::free(w);
    if (f == nullptr) return nullptr;
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    LARGE_INTEGER size;
    if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK ||
        GetFileSizeEx(h, &size) == 0 || size.QuadPart > max_bytes) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

write_refusal why_not_written(const char* path) {
    wchar_t* target = path != nullptr ? long_full_path(path) : nullptr;
    if (target == nullptr) return write_refused_other;
    write_refusal why = write_refused_other;
    const DWORD attrs = GetFileAttributesW(target);
    wchar_t* slash = std::wcsrchr(target, L'\\');
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        why = write_refused_directory;
    } else if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY)) {
        why = write_refused_permission;
    } else if (slash != nullptr) {
        slash[1] = L'\0'; // the directory, with its trailing backslash
        const DWORD dir = GetFileAttributesW(target);
        ULARGE_INTEGER free_bytes;
        if (dir == INVALID_FILE_ATTRIBUTES || !(dir & FILE_ATTRIBUTE_DIRECTORY))
            why = write_refused_no_directory;
        else if (GetDiskFreeSpaceExW(target, &free_bytes, nullptr, nullptr) &&
                 free_bytes.QuadPart < 64 * 1024)
            why = write_refused_no_space;
    }
    std::free(target);
    return why;
}

bool replace_file(const char* path, file_filler fill, void* context) {
    wchar_t* target = path ? long_full_path(path) : nullptr;
    if (target == nullptr) return false;
    wchar_t* temp = nullptr;
    HANDLE h = examine_target(target) == target_refused ? INVALID_HANDLE_VALUE
                                                        : create_temporary(target, &temp);
    bool ok = h != INVALID_HANDLE_VALUE && fill_temporary(h, fill, context);
    if (ok) ok = MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok && temp != nullptr) DeleteFileW(temp);
    std::free(temp);
    std::free(target);
    return ok;
}

} // namespace platform
