// Processes: a program run as a user would run it, its output captured (the tests), or started
// to run beside this one. process_posix.cpp (fork, exec, poll) and process_windows.cpp
// (CreateProcessW) implement it. The tool's own child processes are child.h's.
#ifndef ORCARUTL_PLATFORM_PROCESS_H
#define ORCARUTL_PLATFORM_PROCESS_H

#include <cstddef>
#include <cstdint>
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

// A program started to run beside this one (a server that a test talks to): its standard output
// read as it comes, its standard error written to a file, and then waited for, interrupted as
// from its console, or killed (at the latest when the record goes).
class running_program {
  public:
    running_program() = default;
    ~running_program(); // kills a program still running
    running_program(const running_program&) = delete;
    running_program& operator=(const running_program&) = delete;

    // Starts argv[0] (a path) with the arguments in the directory cwd, standard error into the
    // file err_path; false when it could not be started.
    bool start(const std::vector<std::string>& argv, const std::string& cwd,
               const std::string& err_path);
    // What the program writes on standard output up to the end of a line (included), waiting at
    // most timeout_ms for it; what came when the time is up or the output ended.
    std::string read_line(int timeout_ms);
    // The exit status once the program has ended, waiting at most timeout_ms; -1 when it has
    // not, or when it was ended by a signal.
    int wait(int timeout_ms);
    // The console's interrupt (SIGINT; CTRL_BREAK on Windows, the program started in a process
    // group of its own); false when it cannot be sent.
    bool interrupt();
    void kill();

  private:
    std::intptr_t process_ = -1, output_ = -1, id_ = -1;
};

} // namespace platform

#endif
