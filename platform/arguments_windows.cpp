// The program's arguments on Windows (arguments.h): the wide command line, split as the C
// run-time splits it, each argument made UTF-8.
#include "platform/arguments.h"
#include "platform/utf16_windows.h"

#include <shellapi.h>
#include <windows.h>

namespace platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (wide == nullptr || n != argc) {
        if (wide != nullptr) LocalFree(wide);
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> out;
    for (int i = 0; i < n; i++)
        out.push_back(narrow(wide[i]));
    LocalFree(wide);
    return out;
}

} // namespace platform
