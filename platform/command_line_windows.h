// A Windows command line made from arguments, so that the started program's C run-time splits
// it back into exactly those arguments (process_windows.cpp, child_windows.cpp).
#ifndef ORCARUTL_PLATFORM_COMMAND_LINE_WINDOWS_H
#define ORCARUTL_PLATFORM_COMMAND_LINE_WINDOWS_H

#include <string>

namespace platform {

// Appends one argument: quoted, backslashes before a quote doubled.
inline void append_quoted(std::wstring& line, const std::wstring& arg) {
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

} // namespace platform

#endif
