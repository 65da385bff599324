// Paths and directories on POSIX systems (paths.h).
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::string program_directory() {
    char buf[4096];
    // readlink adds no terminating null and cuts a longer target without an error, so the string
    // is built from the n bytes returned.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    // "/opt/x/tool" gives "/opt/x"; a program directly under the root, "/tool", gives "".
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool regular_file_exists(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts as one.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string make_temp_dir(const char* prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

FILE* open_file(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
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
    // A directory that cannot be opened gives the end iterator, and so the answer 0.
    for (auto& e : std::filesystem::directory_iterator(dir, ignored))
        n += e.is_regular_file();
    return n;
}

} // namespace platform
