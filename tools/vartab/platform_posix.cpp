// POSIX: libraries by dlopen, the model run in a forked child, the shared page a temporary
// file mapped by both sides.
#include "tools/vartab/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vtool::platform {

void* load_library(const std::string& path, std::string* error) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (h == nullptr) {
        const char* e = dlerror();
        *error = e ? e : "cannot be loaded";
    }
    return h;
}

void* find_symbol(void* library, const std::string& name) {
    return dlsym(library, name.c_str());
}

std::string program_directory() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const char* library_file_name() {
    return "liborcarutl.so.0";
}

shared_page share_page(const char* env_name, size_t size) {
    shared_page page;
    FILE* f = tmpfile();
    if (f == nullptr) return page;
    const int fd = fileno(f);
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) return page;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return page;
    setenv(env_name, std::to_string(fd).c_str(), 1);
    page.bytes = static_cast<char*>(p);
    page.size = size;
    return page; // the file stays open (and the page mapped) for the process's lifetime
}

child_end run_in_child(int (*body)(void*), void* context) {
    child_end end;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        end.exit_code = 2;
        std::fprintf(stderr, "vartab: cannot start a process for the model: %s\n",
                     std::strerror(errno));
        return end;
    }
    if (pid == 0) {
        // The model's prints reach standard error as they are made, also when it crashes:
        // C's stdio line by line, gfortran's units unbuffered (read when its run-time loads).
        dup2(2, 1);
        setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
        setenv("GFORTRAN_UNBUFFERED_PRECONNECTED", "y", 0);
        const int code = body(context);
        std::exit(code); // flushes the model's run-time buffers too
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        end.crashed = true;
        const int sig = WTERMSIG(status);
        const char* name = strsignal(sig);
        end.cause = std::string(name ? name : "signal") + " (signal " + std::to_string(sig) + ")";
    } else {
        end.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 2;
    }
    return end;
}

} // namespace vtool::platform
