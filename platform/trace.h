// The page in which a process that runs the diagnostic library leaves the name of the library
// routine it entered last, for the runner that started it to read after it died (vartab run):
// the runner shares the page (child.h, share_page) and names it in the environment variable
// trace_environment before the library is loaded: the number of a file descriptor (POSIX) or
// of an inherited file mapping's handle (Windows). trace_posix.cpp and trace_windows.cpp
// implement the library's side; library code, so C-like.
#ifndef ORCARUTL_PLATFORM_TRACE_H
#define ORCARUTL_PLATFORM_TRACE_H

#include <stddef.h>

namespace platform {

// The environment variable that names the page to the process.
constexpr const char trace_environment[] = "ORCARUTL_DIAG_TRACE_FD";
// The bytes at the page's start that the library writes: the routine's name, NUL-terminated.
constexpr size_t trace_bytes = 64;

// The first trace_bytes bytes of the page that the runner named, mapped for writing; null when
// none was named, it is smaller or it cannot be mapped.
char* map_trace_page();

} // namespace platform

#endif
