// Socket settings on POSIX systems.
#include "platform/sockets.h"

#include <fcntl.h>

namespace platform {

// Adds FD_CLOEXEC to the descriptor's present flags, so that an exec closes it; a listener gets
// the same setting here.
bool keep_from_children(native_socket s) {
    const int fd = static_cast<int>(s);
    const int flags = fcntl(fd, F_GETFD);
    return flags >= 0 && fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0;
}

bool make_listener_private(native_socket s) {
    return keep_from_children(s);
}

} // namespace platform
