// Shared libraries on Windows (shared_library.h): LoadLibraryExW by the full UTF-16 path, its
// dependencies found by the standard search order, as a host program finds a model's (the
// program's folder, the system folders, the current folder, PATH; not the library's own
// folder). A DLL's symbols serve whoever asks for them by name, so the scope changes nothing
// here.
//
// When a library cannot be loaded, the message is the system's text of the loader's error;
// for a missing module, the DLLs that the library imports (and those they import in turn) are
// read from the import directories of their files, and those that the search order finds
// nowhere are named.
#include "platform/shared_library.h"
#include "platform/utf16_windows.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform {

const char* const shared_library_suffix = ".dll";
const char* const shared_library_flag = "-static";
const char* const library_file_name = "orcarutl.dll";

namespace {

// The system's text of an error of the loader about the file SUBJECT. Some texts hold an
// insert, "%1", for the file ("Bad EXE format for %1."): it is given SUBJECT's name.
std::string system_message(DWORD code, const std::string& subject) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string s = text != nullptr ? narrow(text) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    for (size_t at = s.find("%1"); at != std::string::npos; at = s.find("%1", at + subject.size()))
        s.replace(at, 2, subject);
    const std::string number = "error " + std::to_string(code);
    return s.empty() ? number : s + " (" + number + ")";
}

// Little-endian fields of a file's bytes; 0 beyond its end.
struct image {
    std::string bytes;
    uint32_t u32(size_t at) const {
        uint32_t v = 0;
        if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    uint16_t u16(size_t at) const {
        uint16_t v = 0;
        if (at + 2 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 2);
        return v;
    }
};

// The DLL names in a PE file's import directory; none when it cannot be read as one.
std::vector<std::string> imported_names(const std::wstring& path) {
    std::vector<std::string> names;
    std::ifstream f(std::filesystem::path(path), std::ios::binary);
    image m;
    m.bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (m.bytes.size() < 64 || m.u16(0) != 0x5A4D) return names; // "MZ"
    const size_t pe = m.u32(0x3C);
    if (m.u32(pe) != 0x00004550) return names; // "PE\0\0"
    const size_t sections = m.u16(pe + 6), optional = pe + 24;
    const size_t optional_size = m.u16(pe + 20);
    const uint16_t magic = m.u16(optional);
    const size_t directories = optional + (magic == 0x20B ? 112 : magic == 0x10B ? 96 : 0);
    if (directories == optional) return names;
    const uint32_t imports = m.u32(directories + 8); // the import directory's address
    const size_t table = optional + optional_size;
    const auto offset_of = [&](uint32_t rva) -> size_t {
        for (size_t s = 0; s < sections && s < 96; s++) {
            const size_t h = table + 40 * s;
            const uint32_t address = m.u32(h + 12), raw = m.u32(h + 20);
            const uint32_t size = std::max(m.u32(h + 8), m.u32(h + 16));
            if (rva >= address && rva < address + size) return raw + (rva - address);
        }
        return 0;
    };
    size_t at = imports ? offset_of(imports) : 0;
    for (int k = 0; at != 0 && k < 1024; k++, at += 20) {
        const uint32_t name = m.u32(at + 12);
        if (name == 0) break;
        const size_t n = offset_of(name);
        if (n == 0 || n >= m.bytes.size()) break;
        names.push_back(std::string(m.bytes.c_str() + n, strnlen(m.bytes.c_str() + n,
                                                                 m.bytes.size() - n)));
    }
    return names;
}

std::wstring folder_of(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

std::wstring lower(std::wstring s) {
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

std::wstring system_folder(UINT (*get)(LPWSTR, UINT)) {
    wchar_t buf[MAX_PATH + 1];
    const UINT n = get(buf, MAX_PATH + 1);
    return n > 0 && n <= MAX_PATH ? std::wstring(buf, n) : std::wstring();
}

UINT windows_folder(LPWSTR buf, UINT n) {
    return GetWindowsDirectoryW(buf, n);
}

UINT system32_folder(LPWSTR buf, UINT n) {
    return GetSystemDirectoryW(buf, n);
}

// The folders the loader searches for a library's dependencies, in the standard order: the
// program's folder, the system folders, the current folder, PATH.
std::vector<std::wstring> search_folders() {
    std::wstring program(32768, L'\0');
    program.resize(GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size())));
    std::vector<std::wstring> folders = {folder_of(program), system_folder(system32_folder),
                                         system_folder(windows_folder), L"."};
    const DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(n, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), n));
    for (size_t at = 0; at <= path.size();) {
        const size_t semi = path.find(L';', at);
        const std::wstring f = path.substr(at, semi == std::wstring::npos ? semi : semi - at);
        if (!f.empty()) folders.push_back(f);
        if (semi == std::wstring::npos) break;
        at = semi + 1;
    }
    return folders;
}

// Where the loader would find a DLL by name: a module already loaded, an API set, or a file
// in a search folder. "" when it finds none; "-" for one that need not be read further.
std::wstring found_at(const std::wstring& name, const std::vector<std::wstring>& folders) {
    const std::wstring l = lower(name);
    if (l.rfind(L"api-ms-", 0) == 0 || l.rfind(L"ext-ms-", 0) == 0) return L"-";
    if (GetModuleHandleW(name.c_str()) != nullptr) return L"-";
    for (size_t i = 0; i < folders.size(); i++) {
        const std::wstring file = folders[i] + L"\\" + name;
        const DWORD a = GetFileAttributesW(file.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY))
            return i == 1 || i == 2 ? L"-" : file; // the system's own DLLs are whole
    }
    return L"";
}

// "; it needs a.dll and b.dll (for a.dll), which the DLL search order does not find (...)",
// or "" when every DLL it imports is found.
std::string missing_dependencies(const std::wstring& library) {
    const std::vector<std::wstring> folders = search_folders();
    std::vector<std::wstring> seen, queue = {library};
    std::vector<std::string> missing;
    for (size_t q = 0; q < queue.size() && q < 64; q++) {
        for (const std::string& name : imported_names(queue[q])) {
            const std::wstring w = widen(name);
            bool known = false;
            for (const std::wstring& s : seen)
                known = known || s == lower(w);
            if (known) continue;
            seen.push_back(lower(w));
            const std::wstring at = found_at(w, folders);
            if (at.empty())
                missing.push_back(q == 0 ? name
                                         : name + " (for " + narrow(queue[q].substr(
                                                                 queue[q].find_last_of(L"\\/") + 1)) +
                                               ")");
            else if (at != L"-")
                queue.push_back(at);
        }
    }
    if (missing.empty()) return "";
    std::string s = "; it needs ";
    for (size_t i = 0; i < missing.size(); i++)
        s += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
    return s + ", which the DLL search order does not find (the program's folder, the system "
               "folders, the current folder and PATH)";
}

} // namespace

void* load_library(const std::string& path, symbols_for, std::string* error) {
    std::wstring w = widen(path);
    wchar_t full[32768];
    const DWORD n = GetFullPathNameW(w.c_str(), 32768, full, nullptr);
    if (n > 0 && n < 32768) w = full;
    const UINT before = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE h = LoadLibraryExW(w.c_str(), nullptr, 0);
    const DWORD code = GetLastError();
    SetErrorMode(before);
    if (h == nullptr && error != nullptr) {
        *error = system_message(code, path);
        if (code == ERROR_MOD_NOT_FOUND && GetFileAttributesW(w.c_str()) != INVALID_FILE_ATTRIBUTES)
            *error += missing_dependencies(w);
    }
    return reinterpret_cast<void*>(h);
}

void* find_symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

// Installed: the production DLL in bin/ beside the program (where Windows finds the DLLs of a
// program) and the diagnostic one in the library directory; built: the production DLL beside
// the program too (bin/ of the build tree), the diagnostic one in diagnostic/ above it.
std::vector<std::string> library_places(bool diagnostic, const std::string& dir,
                                        const std::string& libdir) {
    const std::string file = library_file_name;
    if (diagnostic)
        return {dir + "/" + libdir + "/orcarutl/diagnostic/" + file,
                dir + "/../diagnostic/" + file};
    return {dir + "/" + file};
}

} // namespace platform
