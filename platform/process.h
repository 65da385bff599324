// Processes: a function of this program run in a child process, with a page of memory shared
// between the two (vartab run), and a program run as a user would run it, its output captured
// (the tests). process_posix.cpp (fork, exec, poll) and process_windows.cpp (CreateProcessW;
// the model runs in the tool's own process) implement it.
#ifndef ORCARUTL_PLATFORM_PROCESS_H
#define ORCARUTL_PLATFORM_PROCESS_H

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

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

// A program run to its end with its own standard output and standard error, both captured.
struct process_result {
    int status = -1; // the exit status; -1 when the program could not run or was killed
    std::string out, err;
};

// Runs argv[0] (a path) with the arguments, in the directory cwd when it is not empty.
process_result run_process(const std::vector<std::string>& argv, const std::string& cwd = "");

} // namespace platform

#endif
