// UTF-8 texts to the UTF-16 texts of the Windows API and back, for the Windows files of the
// platform layer that work with std::string (the library's own files.h side keeps its C-like
// copies). An empty text, or one that does not convert, answers an empty one.
#ifndef ORCARUTL_PLATFORM_UTF16_WINDOWS_H
#define ORCARUTL_PLATFORM_UTF16_WINDOWS_H

#include <windows.h>

#include <string>

namespace platform {

inline std::wstring widen(const std::string& s) {
    if (s.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

inline std::string narrow(const std::wstring& w) {
    if (w.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
    return s;
}

} // namespace platform

#endif
