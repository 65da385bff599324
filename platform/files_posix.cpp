// Files on POSIX systems (files.h).
//
// A replaced file keeps its mode (and its owner, where the caller may set it); a symbolic link as
// target is followed, so the file it points to is replaced and the link stays. The temporary is
// created next to the target and renamed over it, and the directory is synced after the rename.
#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

// Where the file goes: the directory (opened) and the name in it.
struct target_place {
    int dir_fd = -1;
    char* resolved = nullptr; // heap copy of the resolved path, when the target was a link
    const char* base = nullptr;
};

bool open_target_place(const char* path, target_place* place) {
    struct stat st;
    const char* p = path;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        place->resolved = realpath(path, nullptr);
        if (place->resolved != nullptr) p = place->resolved;
    }
    const char* slash = std::strrchr(p, '/');
    place->base = slash ? slash + 1 : p;
    if (place->base[0] == '\0') return false;
    char* dir = nullptr;
    if (slash == nullptr) {
        dir = strdup(".");
    } else {
        size_t n = slash == p ? 1 : static_cast<size_t>(slash - p);
        dir = strndup(p, n);
    }
    if (dir == nullptr) return false;
    place->dir_fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::free(dir);
    return place->dir_fd >= 0;
}

void close_target_place(target_place* place) {
    if (place->dir_fd >= 0) close(place->dir_fd);
    std::free(place->resolved);
}

// A fresh file "<base>.XXXXXX" in the directory (base cut to fit a file name), created with
// mode 0666 less the umask, as any newly created file. Answers its descriptor, or -1.
int create_temporary(const target_place* place, char* name, size_t size) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static uint64_t counter = 0;
    size_t keep = strnlen(place->base, NAME_MAX - 7);
    if (keep + 8 > size) keep = size - 8;
    std::memcpy(name, place->base, keep);
    name[keep] = '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        uint64_t x = static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(ts.tv_sec) << 20) ^
                     (static_cast<uint64_t>(getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
        for (size_t k = 0; k < 6; ++k) {
            name[keep + 1 + k] = digits[x % 62];
            x /= 62;
        }
        name[keep + 7] = '\0';
        int fd = openat(place->dir_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

// Opened without waiting (O_NONBLOCK: a FIFO without a writer would block an open), judged by
// what was opened rather than by the path (no race with a file replaced in between), and only
// then handed out as a stream, blocking again.
FILE* open_file_for_reading(const char* path, int64_t max_bytes) {
    if (path == nullptr) return nullptr;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > max_bytes || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* f = fdopen(fd, "r");
    if (f == nullptr) close(fd);
    return f;
}

bool replace_file(const char* path, file_filler fill, void* context) {
    target_place place;
    if (path == nullptr || !open_target_place(path, &place)) {
        close_target_place(&place);
        return false;
    }
    // An existing target must be a regular file; it lends the new file its mode and owner.
    struct stat old;
    bool exists = fstatat(place.dir_fd, place.base, &old, 0) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        close_target_place(&place);
        return false;
    }
    char temp[NAME_MAX + 1];
    int fd = create_temporary(&place, temp, sizeof temp);
    if (fd < 0) {
        close_target_place(&place);
        return false;
    }
    bool ok = true;
    if (exists) {
        if (old.st_uid != geteuid() || old.st_gid != getegid())
            (void)!fchown(fd, old.st_uid, old.st_gid); // kept where the caller may
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    }
    FILE* f = ok ? fdopen(fd, "w") : nullptr;
    if (f == nullptr) {
        close(fd);
        ok = false;
    } else {
        ok = fill(f, context);
        ok = fflush(f) == 0 && ok;
        ok = fsync(fileno(f)) == 0 && ok;
        ok = fclose(f) == 0 && ok;
    }
    if (ok) ok = renameat(place.dir_fd, temp, place.dir_fd, place.base) == 0;
    if (!ok)
        unlinkat(place.dir_fd, temp, 0);
    else
        fsync(place.dir_fd);
    close_target_place(&place);
    return ok;
}

write_refusal why_not_written(const char* path) {
    struct stat st;
    const bool exists = path != nullptr && stat(path, &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return write_refused_directory;
    if (path == nullptr) return write_refused_other;
    const char* slash = std::strrchr(path, '/');
    char* dir = slash == nullptr
                    ? strdup(".")
                    : strndup(path, slash == path ? 1 : static_cast<size_t>(slash - path));
    if (dir == nullptr) return write_refused_other;
    write_refusal why = write_refused_other;
    struct statvfs fs;
    const bool have_fs = statvfs(dir, &fs) == 0;
    struct stat dst;
    if (stat(dir, &dst) != 0 || !S_ISDIR(dst.st_mode))
        why = write_refused_no_directory;
    else if (have_fs && (fs.f_flag & ST_RDONLY) != 0)
        why = write_refused_read_only;
    else if ((exists && access(path, W_OK) != 0 && errno == EACCES) ||
             (access(dir, W_OK) != 0 && errno == EACCES))
        why = write_refused_permission;
    else if (have_fs && static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize < 64 * 1024)
        why = write_refused_no_space; // a source needs more than the room left
    std::free(dir);
    return why;
}

} // namespace platform
