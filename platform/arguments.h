// The program's arguments as UTF-8 texts. arguments_posix.cpp takes argv as it is;
// arguments_windows.cpp takes the wide command line (argv holds the ANSI code page's bytes).
#ifndef ORCARUTL_PLATFORM_ARGUMENTS_H
#define ORCARUTL_PLATFORM_ARGUMENTS_H

#include <string>
#include <vector>

namespace platform {

std::vector<std::string> program_arguments(int argc, char** argv);

} // namespace platform

#endif
