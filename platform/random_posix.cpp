// Random bytes on POSIX systems (random.h): getrandom where there is one, /dev/urandom else.
#include "platform/random.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/random.h>
#endif

namespace platform {

// Fills the buffer piece by piece, counting the bytes in done. On Linux getrandom goes first, and
// what it leaves unfilled is read from /dev/urandom, so both loops share one count.
bool random_bytes(unsigned char* buffer, size_t size) {
    size_t done = 0;
#if defined(__linux__)
    while (done < size) {
        const ssize_t n = getrandom(buffer + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (done == size) return true;
#endif
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        // An interrupted read is repeated; another error or an end of file leaves the count short,
        // and the answer is false.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == size;
}

} // namespace platform
