// What the editor's server sets on its sockets that the platforms do differently: a listening
// port no other program can take over, and sockets the programs it starts (the browser) do not
// inherit. socket_setup_posix.cpp and socket_setup_windows.cpp implement it.
#ifndef ORCARUTL_TOOLS_EDIT_SOCKET_SETUP_H
#define ORCARUTL_TOOLS_EDIT_SOCKET_SETUP_H

#include <cstdint>

namespace vedit {

// A socket as the platform names it (a descriptor, or a SOCKET on Windows).
using native_socket = std::uintptr_t;

// Before bind: no other socket may bind the listener's port while it is open (Windows:
// SO_EXCLUSIVEADDRUSE; POSIX gives that without address reuse), and it is not inherited.
// False when the system refuses.
bool make_listener_private(native_socket s);

// The socket is not inherited by programs the editor starts; false when the system refuses.
bool keep_from_children(native_socket s);

} // namespace vedit

#endif
