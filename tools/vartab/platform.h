// What `vartab run` and `vartab test` need of the operating system, behind one small interface:
// platform_posix.cpp (dlopen, fork, process groups) and platform_windows.cpp (LoadLibrary, the
// tool started again as the child, job objects).
#ifndef ORCARUTL_TOOLS_VARTAB_PLATFORM_H
#define ORCARUTL_TOOLS_VARTAB_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vtool::platform {

// Loads a shared library with its symbols open to the libraries loaded after it; null with a
// message in *error when it cannot be loaded (the loader's own words, and for a library whose
// own dependency is missing, the names of those it cannot find).
void* load_library(const std::string& path, std::string* error);
// A symbol of a loaded library, or null.
void* find_symbol(void* library, const std::string& name);
// The directory of the running program, or "" when it cannot be told.
std::string program_directory();
// Whether a file exists.
bool file_exists(const std::string& path);
// The program's arguments as UTF-8 (on Windows from the wide command line).
std::vector<std::string> program_arguments(int argc, char** argv);
// Opens a file by its UTF-8 path (fopen's modes); null with errno set when it cannot.
FILE* open_file(const std::string& path, const char* mode);
// The file name of the library (liborcarutl.so.0, orcarutl.dll).
const char* library_file_name();
// Where the production or the diagnostic library lies for a tool in the directory dir, in the
// order to try: as installed, then as built. libdir is the install's library directory
// relative to its program directory ("../lib").
std::vector<std::string> library_places(bool diagnostic, const std::string& dir,
                                        const std::string& libdir);

// Memory shared with a child process: the child opens it by its token. bytes is null when it
// could not be made.
struct shared_page {
    char* bytes = nullptr;
    size_t size = 0;
    std::string token;
};
shared_page share_page(size_t size);
// In the child: the page of that token, mapped again; bytes null when it cannot be.
shared_page open_shared_page(const std::string& token, size_t size);
void release_page(shared_page& page);
// The name of the environment variable under which the diagnostic build looks for its page.
const char* trace_variable();
void set_environment(const char* name, const std::string& value);

// A temporary file that a child writes and the parent reads once the child ended. It has no
// name in the file system (it is gone when the last process holding it closes it, also when
// the tool is killed); the child opens it by its token. file is null when it could not be made.
struct child_file {
    FILE* file = nullptr;
    std::string token;
};
child_file make_child_file();
FILE* open_child_file(const std::string& token, const char* mode);

// Child processes. Each runs the tool's child body on a request text; its standard output and
// standard error go to a child file, or to the tool's standard error. Ending a child ends
// every process it started (a process group; a job object). While children live, SIGINT,
// SIGTERM and SIGHUP to the tool end them, with all they started, before the tool ends by the
// signal; on Windows each child's job object ends with the tool, however the tool ends.
using child_body = int (*)(const std::string& request);
// The body every child runs; set before the first start_child and, on Windows, before
// child_main.
void set_child_body(child_body body);
// Windows: a tool started as a child runs the body here and answers true with its exit status
// (call first in main); false for any other start. POSIX children are forks: always false.
bool child_main(int argc, char** argv, int* status);

struct child_process;
// Starts a child; null with a message in *error when it cannot be started.
child_process* start_child(const std::string& request, FILE* output, std::string* error);

struct child_end {
    bool crashed = false; // ended by a signal or an exception
    int exit_code = 0;    // otherwise, its exit status
    std::string cause;    // of a crash: "Segmentation fault (signal 11)", "access violation
                          // (exception 0xC0000005)"
};
// Waits until one of the children ends, for at most timeout_ms milliseconds (a negative
// timeout waits without end). Answers the position of a child that ended (its *end is filled
// in, whatever it started is ended too, and it may only be released), or -1 when the time
// passed first.
int wait_any(child_process* const* children, size_t count, int64_t timeout_ms, child_end* end);
// Ends a child and every process it started, and waits for it.
void end_child(child_process* child);
void release_child(child_process* child);
// The most children that may live at once.
size_t max_children();

} // namespace vtool::platform

#endif
