// What `vartab run` needs of the operating system, behind one small interface:
// platform_posix.cpp (dlopen, fork) and platform_windows.cpp (LoadLibrary, in-process run).
#ifndef ORCARUTL_TOOLS_VARTAB_PLATFORM_H
#define ORCARUTL_TOOLS_VARTAB_PLATFORM_H

#include <cstddef>
#include <string>

namespace vtool::platform {

// Loads a shared library with its symbols open to the libraries loaded after it; null with a
// message in *error when it cannot be loaded.
void* load_library(const std::string& path, std::string* error);
// A symbol of a loaded library, or null.
void* find_symbol(void* library, const std::string& name);
// The directory of the running program, or "" when it cannot be told.
std::string program_directory();
// Whether a file exists.
bool file_exists(const std::string& path);
// The file name of the library (liborcarutl.so.0, orcarutl.dll).
const char* library_file_name();

// Memory that a child process started by run_in_child writes and the parent reads after the
// child ended, named to the child's libraries by the environment variable env_name; bytes is
// null where the platform cannot share it.
struct shared_page {
    char* bytes = nullptr;
    size_t size = 0;
};
shared_page share_page(const char* env_name, size_t size);

// Runs body(context) in a child process whose standard output goes to standard error, and
// answers how it ended.
struct child_end {
    bool crashed = false; // ended by a signal (or an unhandled exception)
    int exit_code = 0;    // when it did not crash
    std::string cause;    // of a crash: "Segmentation fault (signal 11)"
};
child_end run_in_child(int (*body)(void*), void* context);

} // namespace vtool::platform

#endif
