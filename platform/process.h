// Processes: a program run as a user would run it, its output captured (the tests).
// process_posix.cpp (fork, exec, poll) and process_windows.cpp (CreateProcessW) implement it.
// The tool's own child processes are child.h's.
#ifndef ORCARUTL_PLATFORM_PROCESS_H
#define ORCARUTL_PLATFORM_PROCESS_H

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// A program run to its end with its own standard output and standard error, both captured.
struct process_result {
    int status = -1; // the exit status; -1 when the program could not run or was killed
    std::string out, err;
};

// Runs argv[0] (a path) with the arguments, in the directory cwd when it is not empty.
process_result run_process(const std::vector<std::string>& argv, const std::string& cwd = "");

} // namespace platform

#endif
