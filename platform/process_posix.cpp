// Processes on POSIX systems (process.h): a program run by fork and exec with its two outputs
// read through poll.
#include "platform/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// In a child after fork: becomes the program, or ends with 127.
[[noreturn]] void exec_program(const std::vector<std::string>& argv) {
    // The pointers lead into argv's own strings, which must stay unchanged until execv has
    // replaced the process.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // _exit skips the exit handlers and the flush of stdio buffers copied from the parent, which
    // could otherwise print the same text twice.
    _exit(127);
}

} // namespace

process_result run_process(const std::vector<std::string>& argv, const std::string& cwd) {
    process_result r;
    int out[2], err[2];
    if (argv.empty() || pipe(out) != 0) return r;
    if (pipe(err) != 0) {
        close(out[0]), close(out[1]);
        return r;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]), close(out[1]), close(err[0]), close(err[1]);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        exec_program(argv);
    }
    // The parent must give up its write ends: while it held one, read would never report the end
    // of the output and the loop below would not finish.
    close(out[1]), close(err[1]);
    if (pid < 0) {
        close(out[0]), close(err[0]);
        return r;
    }
    // Both pipes are watched together because a program blocked on one full pipe would never close
    // the other.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open_fds = 2;
    while (open_fds > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; i++) {
            // poll skips a negative descriptor, so a finished pipe stays in the array as -1. A
            // hang-up sets revents too, and the read then returns what is left or 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                open_fds--;
            }
        }
    }
    // Descriptors are still open here only when poll itself failed.
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit with 3 gives 3; an end by a signal gives -1. A failed chdir or execv in the child
    // shows as 127.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

running_program::~running_program() {
    kill();
    if (output_ >= 0) close(static_cast<int>(output_));
}

bool running_program::start(const std::vector<std::string>& argv, const std::string& cwd,
                            const std::string& err_path) {
    int out[2];
    if (argv.empty() || process_ > 0 || pipe(out) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        // Opened before chdir, so a relative err_path is taken from the caller's directory and not
        // from cwd. If it cannot be opened, the program keeps our standard error.
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) dup2(err, 2);
        close(out[0]), close(out[1]);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        // As from a terminal: whoever started us may have left SIGINT ignored.
        signal(SIGINT, SIG_DFL);
        exec_program(argv);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return false;
    }
    // Success means only that the fork worked; a program that could not be executed shows up later
    // as exit status 127 from wait.
    process_ = pid;
    output_ = out[0];
    return true;
}

std::string running_program::read_line(int timeout_ms) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (output_ >= 0 && (line.empty() || line.back() != '\n') &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd p = {static_cast<int>(output_), POLLIN, 0};
        // Short waits of 50 ms let the loop look at the deadline again while the program is
        // silent.
        if (poll(&p, 1, 50) <= 0) continue;
        char c;
        // One byte at a time, so that whatever follows the newline stays in the pipe for the next
        // call.
        const ssize_t n = read(static_cast<int>(output_), &c, 1);
        if (n <= 0) break;
        line += c;
    }
    return line;
}

int running_program::wait(int timeout_ms) {
    if (process_ <= 0) return -1;
    // The program is looked at before each sleep, so a timeout of 0 still checks once; 100 checks
    // up to six times, at 0, 20 and so on to 100.
    for (int waited = 0; waited <= timeout_ms; waited += 20) {
        int status = 0;
        if (waitpid(static_cast<pid_t>(process_), &status, WNOHANG) == process_) {
            // The process is reaped now and the system may reuse its number, so forgetting it
            // keeps interrupt and kill from reaching a stranger. A later wait answers -1.
            process_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

bool running_program::interrupt() {
    return process_ > 0 && ::kill(static_cast<pid_t>(process_), SIGINT) == 0;
}

void running_program::kill() {
    if (process_ <= 0) return;
    ::kill(static_cast<pid_t>(process_), SIGKILL);
    int status = 0;
    // Collects the killed child, which would otherwise remain as a zombie.
    waitpid(static_cast<pid_t>(process_), &status, 0);
    process_ = -1;
}

} // namespace platform
