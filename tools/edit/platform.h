// What the editor needs of the operating system, behind one small interface: random bytes for
// its token, a browser for its page, and the console's interrupt. os/posix.cpp and
// os/windows.cpp implement it.
#ifndef ORCARUTL_TOOLS_EDIT_PLATFORM_H
#define ORCARUTL_TOOLS_EDIT_PLATFORM_H

#include <cstddef>
#include <functional>
#include <string>

namespace vedit {

// Fills the buffer from the operating system's random source; false when it cannot.
bool random_bytes(unsigned char* buffer, size_t size);

// Opens the URL in the user's browser: the platform's opener started with the URL as its one
// argument (no shell reads it). Does not wait for the browser; false when nothing was started.
bool open_browser(const std::string& url);

// Calls stop (once, on a thread of its own) when the user interrupts the program from the
// console (Ctrl-C, and on POSIX SIGTERM and SIGHUP too, unless the program was started with the
// signal ignored). Call before any other thread starts:
// on POSIX the signals are blocked in the calling thread, so every thread started later
// inherits the block and only the watcher takes them. Also keeps a peer that closes its
// connection early from ending the process (SIGPIPE).
void watch_interrupt(std::function<void()> stop);

} // namespace vedit

#endif
