// Child processes on POSIX systems (child.h): each child a fork in a process group of its own
// (so that ending it ends all it started), shared pages and child files as unlinked temporary
// files that the fork inherits, reaping by SIGCHLD (blocked, and waited for with a time limit).
#include "platform/child.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

namespace {

// A temporary file of no name, open for reading and writing; -1 when it cannot be had. It is
// closed on exec, so that programs a model starts do not hold it.
int unnamed_file() {
    FILE* f = tmpfile();
    if (f == nullptr) return -1;
    const int fd = dup(fileno(f));
    std::fclose(f);
    if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

int fd_of(const std::string& token) {
    char* end = nullptr;
    const long fd = std::strtol(token.c_str(), &end, 10);
    return token.empty() || *end != '\0' || fd < 0 || fd > 1 << 20 ? -1 : static_cast<int>(fd);
}

shared_page map_page(int fd, size_t size) {
    shared_page page;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return page;
    page.bytes = static_cast<char*>(p);
    page.size = size;
    page.token = std::to_string(fd);
    return page;
}

} // namespace

shared_page share_page(size_t size) {
    const int fd = unnamed_file();
    if (fd < 0) return shared_page{};
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return shared_page{};
    }
    shared_page page = map_page(fd, size);
    if (page.bytes == nullptr) close(fd);
    return page;
}

shared_page open_shared_page(const std::string& token, size_t size) {
    const int fd = fd_of(token);
    if (fd < 0) return shared_page{};
    shared_page page = map_page(fd, size);
    page.token.clear(); // the descriptor stays the parent's
    return page;
}

void release_page(shared_page& page) {
    if (page.bytes != nullptr) munmap(page.bytes, page.size);
    const int fd = fd_of(page.token);
    if (fd >= 0) close(fd);
    page = shared_page{};
}

child_file make_child_file() {
    child_file f;
    const int fd = unnamed_file();
    if (fd < 0) return f;
    f.file = fdopen(fd, "w+b");
    if (f.file == nullptr) {
        close(fd);
        return f;
    }
    f.token = std::to_string(fd);
    return f;
}

FILE* open_child_file(const std::string& token, const char* mode) {
    const int fd = fd_of(token);
    const int copy = fd < 0 ? -1 : dup(fd);
    if (copy < 0) return nullptr;
    FILE* f = fdopen(copy, mode);
    if (f == nullptr) close(copy);
    return f;
}

struct child_process {
    pid_t pid = 0;
};

namespace {

child_body the_body = nullptr;

// The children alive, for the signal handlers: their process groups are ended before the tool
// ends by the signal. Slots are written only with the signals blocked.
constexpr size_t live_slots = 256;
volatile sig_atomic_t live[live_slots];
const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[3];
sigset_t original_mask;

void end_live_children(int sig) {
    for (size_t i = 0; i < live_slots; i++)
        if (live[i] > 0) kill(-static_cast<pid_t>(live[i]), SIGKILL);
    for (size_t i = 0; i < live_slots; i++)
        if (live[i] > 0) waitpid(static_cast<pid_t>(live[i]), nullptr, 0);
    signal(sig, SIG_DFL);
    raise(sig); // delivered once the handler returns: the tool ends as the signal says
}

sigset_t signal_set(bool with_chld) {
    sigset_t set;
    sigemptyset(&set);
    for (int s : ending_signals)
        sigaddset(&set, s);
    if (with_chld) sigaddset(&set, SIGCHLD);
    return set;
}

// Once: SIGCHLD blocked (wait_any takes it with sigtimedwait) and the ending signals handled,
// except those the tool was started to ignore (nohup). A SIGCHLD ignored by whoever started
// the tool (the disposition survives exec) would have the system reap every child at once, and
// nothing could tell how a run ended: the tool's children are waited for, so it is the default.
void prepare_parent() {
    static bool done = false;
    if (done) return;
    done = true;
    sigset_t chld;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    sigprocmask(SIG_BLOCK, &chld, &original_mask);
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &dfl, nullptr);
    for (size_t i = 0; i < 3; i++) {
        sigaction(ending_signals[i], nullptr, &previous[i]);
        if (previous[i].sa_handler == SIG_IGN) continue;
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = end_live_children;
        sa.sa_mask = signal_set(false);
        sigaction(ending_signals[i], &sa, nullptr);
    }
}

void set_live(pid_t old_pid, pid_t new_pid) {
    sigset_t block = signal_set(false), before;
    sigprocmask(SIG_BLOCK, &block, &before);
    for (size_t i = 0; i < live_slots; i++)
        if (live[i] == old_pid) {
            live[i] = new_pid;
            break;
        }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

size_t live_count() {
    size_t n = 0;
    for (size_t i = 0; i < live_slots; i++)
        n += live[i] > 0;
    return n;
}

// The child's side of the fork: a process group of its own, ended with the tool when the tool
// is killed outright (Linux), the tool's signal handling undone, its output where asked.
[[noreturn]] void become_child(const std::string& request, FILE* output, pid_t parent) {
    setpgid(0, 0);
#if defined(__linux__)
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
#else
    (void)parent;
#endif
    for (size_t i = 0; i < 3; i++)
        sigaction(ending_signals[i], &previous[i], nullptr);
    sigprocmask(SIG_SETMASK, &original_mask, nullptr);
    for (size_t i = 0; i < live_slots; i++)
        live[i] = 0;
    // The model's prints reach their place as they are made, also when it crashes: C's stdio
    // line by line, gfortran's units unbuffered (read when its run-time loads).
    const int fd = output != nullptr ? fileno(output) : 2;
    dup2(fd, 1);
    if (output != nullptr) dup2(fd, 2);
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    setenv("GFORTRAN_UNBUFFERED_PRECONNECTED", "y", 0);
#if defined(__SANITIZE_ADDRESS__)
    // LeakSanitizer's check at the end of a forked process that loaded libraries with dynamic
    // thread-local storage (the diagnostic build, a model's run-time) now and then reads a
    // stale record of that storage and dies ("Tracer caught signal 11"). The child's check is
    // made here instead, before anything is loaded; the end of the process then makes none.
    __lsan_do_leak_check();
#endif
    const int code = the_body(request);
    std::exit(code); // flushes the model's run-time buffers too
}

void fill_end(int status, child_end* end) {
    *end = child_end{};
    if (WIFSIGNALED(status)) {
        end->crashed = true;
        const int sig = WTERMSIG(status);
        const char* name = strsignal(sig);
        end->cause = std::string(name ? name : "signal") + " (signal " + std::to_string(sig) + ")";
    } else {
        end->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 2;
    }
}

// Whether the child ended; then what it started is ended first, while its process group still
// bears its number, *end is filled in and the child is reaped. *lost when it can no longer be
// waited for (reaped by another), which no later wait would change.
bool reap(child_process* c, child_end* end, bool* lost) {
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    if (waitid(P_PID, static_cast<id_t>(c->pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno == ECHILD) *lost = true;
        return false;
    }
    if (info.si_pid != c->pid) return false;
    kill(-c->pid, SIGKILL);
    int status = 0;
    while (waitpid(c->pid, &status, 0) < 0 && errno == EINTR) {
    }
    fill_end(status, end);
    set_live(c->pid, 0);
    c->pid = 0;
    return true;
}

int64_t monotonic_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

void set_child_body(child_body body) {
    the_body = body;
}

bool child_main(int, char**, int*) {
    return false;
}

size_t max_children() {
    return live_slots;
}

child_process* start_child(const std::string& request, FILE* output, std::string* error) {
    prepare_parent();
    if (live_count() >= live_slots) {
        *error = "too many children";
        return nullptr;
    }
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    if (pid == 0) become_child(request, output, parent);
    setpgid(pid, pid); // also here, so that the group exists before anything may end it
    set_live(0, pid);
    return new child_process{pid};
}

int wait_any(child_process* const* children, size_t count, int64_t timeout_ms, child_end* end) {
    const int64_t deadline = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
    sigset_t chld;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    for (;;) {
        bool lost = false, any = false;
        for (size_t i = 0; i < count; i++)
            if (children[i]->pid > 0) {
                any = true;
                if (reap(children[i], end, &lost)) return static_cast<int>(i);
            }
        if (lost || !any) return wait_failed;
        int64_t wait = 1000; // SIGCHLD is the wake-up; the bound covers a lost one
        if (deadline >= 0) {
            const int64_t left = deadline - monotonic_ms();
            if (left <= 0) return -1;
            wait = left < wait ? left : wait;
        }
        const timespec ts = {static_cast<time_t>(wait / 1000),
                             static_cast<long>(wait % 1000) * 1000000};
        sigtimedwait(&chld, nullptr, &ts);
    }
}

void end_child(child_process* c) {
    if (c->pid <= 0) return;
    kill(-c->pid, SIGKILL);
    kill(c->pid, SIGKILL);
    int status = 0;
    while (waitpid(c->pid, &status, 0) < 0 && errno == EINTR) {
    }
    set_live(c->pid, 0);
    c->pid = 0;
}

void release_child(child_process* c) {
    if (c != nullptr && c->pid > 0) end_child(c);
    delete c;
}

} // namespace platform
