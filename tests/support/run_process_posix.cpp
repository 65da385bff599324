// run_process and make_temp_dir on POSIX systems: fork, exec and poll on two pipes.
#include "tests/support/run_process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        // 127 is the shell's code for a command that cannot be run; here it covers a failed chdir
        // as well as a failed exec. _exit is used because exit would run the parent's exit
        // handlers and flush its copied stdio buffers in the child.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent must give up its write ends: while it held one, read would never report end of
    // file and the loop below would not finish.
    close(out[1]), close(err[1]);
    if (pid < 0) {
        close(out[0]), close(err[0]);
        return r;
    }
    // Both pipes are polled together. Draining one to its end first could deadlock with a child
    // that is blocked writing to the other, full one.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open_fds = 2;
    while (open_fds > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll skips entries with a negative descriptor, so a finished pipe can stay in
                // the array.
                fds[i].fd = -1;
                open_fds--;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    // Reaps the child, trying again when a signal interrupts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit code lies in 0 to 255, so -1 marks a child that did not exit normally, such as one
    // killed by a signal.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string make_temp_dir(const char* prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp overwrites the six X characters in place, hence a writable, terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

bool make_directory(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0;
}

std::string native_path(const std::string& path) {
    return path;
}

const char* const null_device = "/dev/null";

size_t regular_files_in(const std::string& dir) {
    size_t n = 0;
    std::error_code ignored;
    // With an error code passed, a directory that cannot be opened yields an empty range and the
    // count stays 0.
    for (auto& e : std::filesystem::directory_iterator(dir, ignored))
        n += e.is_regular_file();
    return n;
}
