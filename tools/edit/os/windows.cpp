// The editor's platform interface on Windows.
#include "tools/edit/platform.h"

#include <windows.h>

#include <bcrypt.h>
#include <shellapi.h>

#include <mutex>
#include <utility>

namespace vedit {

namespace {

std::function<void()> on_interrupt;
std::once_flag interrupted;

BOOL WINAPI console_handler(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    // Windows runs the handler on a thread of its own for each event, so a repeated Ctrl-C must
    // not call the function again; it is still reported as handled.
    std::call_once(interrupted, [] {
        if (on_interrupt) on_interrupt();
    });
    return TRUE;
}

} // namespace

bool random_bytes(unsigned char* buffer, size_t size) {
    return BCryptGenRandom(nullptr, buffer, static_cast<ULONG>(size),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

bool open_browser(const std::string& url) {
    // This first call only measures. The length -1 makes the count n include the terminating null,
    // so the string below has room for it.
    const int n = MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, nullptr, 0);
    if (n <= 0) return false;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, wide.data(), n);
    const HINSTANCE h =
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW returns a number in the guise of a handle: above 32 means success, anything
    // else is an error code.
    return reinterpret_cast<INT_PTR>(h) > 32;
}

void watch_interrupt(std::function<void()> stop) {
    // Set before the handler is registered, since an event may arrive as soon as it is.
    on_interrupt = std::move(stop);
    SetConsoleCtrlHandler(console_handler, TRUE);
}

} // namespace vedit
