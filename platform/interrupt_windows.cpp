// The console's interrupt on Windows (interrupt.h): a console control handler for Ctrl-C,
// Ctrl-Break and the console's closing.
#include "platform/interrupt.h"

#include <windows.h>

#include <mutex>
#include <utility>

namespace platform {

namespace {

std::function<void()> on_interrupt;
std::once_flag interrupted;

BOOL WINAPI console_handler(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    std::call_once(interrupted, [] {
        if (on_interrupt) on_interrupt();
    });
    return TRUE;
}

} // namespace

void watch_interrupt(std::function<void()> stop) {
    on_interrupt = std::move(stop);
    SetConsoleCtrlHandler(console_handler, TRUE);
}

} // namespace platform
