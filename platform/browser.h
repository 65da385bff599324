// The user's browser, for a page a tool serves (the editor's). browser_posix.cpp (xdg-open or
// open) and browser_windows.cpp (the shell's "open") implement it.
#ifndef ORCARUTL_PLATFORM_BROWSER_H
#define ORCARUTL_PLATFORM_BROWSER_H

#include <string>

namespace platform {

// Opens the URL in the user's browser: the platform's opener started with the URL as its one
// argument (no shell reads it). Does not wait for the browser; false when nothing was started.
bool open_browser(const std::string& url);

} // namespace platform

#endif
