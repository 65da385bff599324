// The browser on Windows (browser.h): the shell's "open" of the URL.
#include "platform/browser.h"
#include "platform/utf16_windows.h"

#include <windows.h>

#include <shellapi.h>

namespace platform {

bool open_browser(const std::string& url) {
    const std::wstring wide = widen(url);
    if (wide.empty()) return false;
    const HINSTANCE h =
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(h) > 32;
}

} // namespace platform
