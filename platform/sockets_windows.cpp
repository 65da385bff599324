// Socket settings on Windows.
#include "platform/sockets.h"

#include <winsock2.h> // before windows.h, as it asks

#include <windows.h>

namespace platform {

bool keep_from_children(native_socket s) {
    return SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0) != 0;
}

bool make_listener_private(native_socket s) {
    // Without it another program could bind the same port with SO_REUSEADDR and take the
    // editor's requests, token and all.
    BOOL exclusive = TRUE;
    if (setsockopt(static_cast<SOCKET>(s), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                   reinterpret_cast<const char*>(&exclusive), sizeof exclusive) != 0)
        return false;
    return keep_from_children(s);
}

} // namespace platform
