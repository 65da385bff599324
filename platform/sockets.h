// What a server of a tool (the editor's) sets on its sockets that the platforms do differently:
// a listening port no other program can take over, and sockets that the programs it starts (the
// browser) do not inherit. The sockets themselves are Boost.Asio's, the same on every platform.
// sockets_posix.cpp and sockets_windows.cpp implement it.
#ifndef ORCARUTL_PLATFORM_SOCKETS_H
#define ORCARUTL_PLATFORM_SOCKETS_H

#include <cstdint>

namespace platform {

// A socket as the platform names it (a descriptor, or a SOCKET on Windows).
using native_socket = std::uintptr_t;

// Before bind: no other socket may bind the listener's port while it is open (Windows:
// SO_EXCLUSIVEADDRUSE; POSIX gives that without address reuse), and it is not inherited.
// False when the system refuses.
bool make_listener_private(native_socket s);

// The socket is not inherited by programs the process starts; false when the system refuses.
bool keep_from_children(native_socket s);

} // namespace platform

#endif
