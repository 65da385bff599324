// File identities and replacements on POSIX systems (file_identity.h).
#include "platform/file_identity.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Device and file stay 0 for a link or any other kind, and same_file asks for two regular files,
// so those zeros never match each other.
file_identity of_stat(const struct stat& st) {
    file_identity id;
    if (S_ISLNK(st.st_mode)) {
        id.kind = file_kind::link;
    } else if (S_ISREG(st.st_mode)) {
        id.kind = file_kind::regular;
        id.device = static_cast<uint64_t>(st.st_dev);
        id.file = static_cast<uint64_t>(st.st_ino);
    } else {
        id.kind = file_kind::other;
    }
    return id;
}

// write may take only part of the bytes, so the loop goes on from done. An interrupted call is
// repeated, while a return of 0 counts as failure, so the loop cannot spin without progress.
bool write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

file_identity identify(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return {};
    return of_stat(st);
}

file_identity replace_unfollowed(const std::string& path, const std::string& bytes,
                                 std::string& why) {
    const size_t slash = path.rfind('/');
    // "a" splits into "." and "a", "/a" into "/" and "a", "d/a" into "d" and "a".
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0 || base.empty()) {
        why = std::strerror(errno);
        if (dir_fd >= 0) close(dir_fd);
        return {};
    }
    struct stat old;
    // Not following a link here keeps its target's mode from being lent to the new file.
    const bool regular =
        fstatat(dir_fd, base.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    std::random_device random;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        // With a NAME_MAX of 255 the longest name is 1 + 239 + 1 + 9 = 250 characters, so it still
        // fits.
        temp = "." + base.substr(0, NAME_MAX - 16) + "." + std::to_string(random() % 1000000000u);
        // O_EXCL refuses a name already taken, even by a link; only that refusal (EEXIST) leads to
        // another random name.
        fd = openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        why = std::strerror(errno);
        close(dir_fd);
        return {};
    }
    bool ok = !regular || fchmod(fd, old.st_mode & 07777) == 0;
    // The bytes must reach the device before the rename, or a crash could leave the path naming an
    // incomplete file.
    ok = ok && write_all(fd, bytes) && fsync(fd) == 0;
    struct stat made;
    // Taken from the descriptor, since a rename keeps device and inode; a later look at the path
    // could find someone else's file.
    ok = ok && fstat(fd, &made) == 0;
    if (!ok) why = std::strerror(errno);
    // close stands first so that the descriptor is closed even when ok is already false.
    ok = close(fd) == 0 && ok;
    if (ok && renameat(dir_fd, temp.c_str(), dir_fd, base.c_str()) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        unlinkat(dir_fd, temp.c_str(), 0);
        close(dir_fd);
        return {};
    }
    // Syncing the directory makes the rename itself last; its result does not count, as the file
    // is already replaced.
    fsync(dir_fd);
    close(dir_fd);
    return of_stat(made);
}

held_file::~held_file() {
    release();
}

void held_file::release() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
    handle_ = -1;
    identity_ = {};
}

file_identity held_file::hold(const std::string& path) {
    release();
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps a FIFO without a writer from
    // blocking it.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) close(fd);
        identity_ = identify(path);
        return identity_;
    }
    handle_ = fd;
    identity_ = of_stat(st);
    return identity_;
}

} // namespace platform
