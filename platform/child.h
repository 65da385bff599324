// Child processes of the tool (vartab run, vartab test): each runs a function of this program
// on a request text, with a page of memory and files that it shares with the parent, and the
// parent waits for several at once with a time limit. child_posix.cpp (fork, process groups,
// SIGCHLD) and child_windows.cpp (the program started again as the child, job objects)
// implement it.
#ifndef ORCARUTL_PLATFORM_CHILD_H
#define ORCARUTL_PLATFORM_CHILD_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// Memory shared with a child process: the child maps it again by its token (which also names
// it to the diagnostic library, platform/trace.h). bytes is null when it could not be made.
struct shared_page {
    char* bytes = nullptr;
    size_t size = 0;
    std::string token;
};
shared_page share_page(size_t size);
// In the child: the page of that token, mapped again; bytes null when it cannot be.
shared_page open_shared_page(const std::string& token, size_t size);
void release_page(shared_page& page);

// A temporary file that a child writes and the parent reads once the child ended. It has no
// name in the file system (it is gone when the last process holding it closes it, also when
// the tool is killed); the child opens it by its token. file is null when it could not be made.
struct child_file {
    FILE* file = nullptr;
    std::string token;
};
child_file make_child_file();
FILE* open_child_file(const std::string& token, const char* mode);

// Every child runs the body on its request text; its standard output and standard error go to
// a child file, or to the tool's standard error. Ending a child ends every process it started
// (its process group; its job object). While children live, SIGINT, SIGTERM and SIGHUP to the
// tool end them, with all they started, before the tool ends by the signal; on Windows each
// child's job object ends with the tool, however the tool ends.
using child_body = int (*)(const std::string& request);
// Set before the first start_child and, on Windows, before child_main.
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
// in, whatever it started is ended too, and it may only be released), -1 when the time
// passed first, or wait_failed when the system cannot wait for them (no child left to wait
// for, or the wait itself failed): waiting again would never end.
constexpr int wait_failed = -2;
int wait_any(child_process* const* children, size_t count, int64_t timeout_ms, child_end* end);
// Ends a child and every process it started, and waits for it.
void end_child(child_process* child);
void release_child(child_process* child);
// The most children that may live at once.
size_t max_children();

} // namespace platform

#endif
