// The console's interrupt, for a program that must stop in order (the editor's server).
// interrupt_posix.cpp (signals taken by a thread of their own) and interrupt_windows.cpp (the
// console's control handler) implement it.
#ifndef ORCARUTL_PLATFORM_INTERRUPT_H
#define ORCARUTL_PLATFORM_INTERRUPT_H

#include <functional>

namespace platform {

// Calls stop (once, on a thread of its own) when the user interrupts the program from the
// console (Ctrl-C, and on POSIX SIGTERM and SIGHUP too, unless the program was started with the
// signal ignored). Call before any other thread starts:
// on POSIX the signals are blocked in the calling thread, so every thread started later
// inherits the block and only the watcher takes them. Also keeps a peer that closes its
// connection early from ending the process (SIGPIPE).
void watch_interrupt(std::function<void()> stop);

} // namespace platform

#endif
