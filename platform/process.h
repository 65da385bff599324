// Processes: a function of this program run in a child process, with a page of memory shared
// between the two (vartab run), and a program run as a user would run it, its output captured
// (the tests), or started to run beside this one. process_posix.cpp (fork, exec, poll) and
// process_windows.cpp (CreateProcessW; the model runs in the tool's own process) implement it.
#ifndef ORCARUTL_PLATFORM_PROCESS_H
#define ORCARUTL_PLATFORM_PROCESS_H

#include <cstddef>
#include <cstdint>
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
