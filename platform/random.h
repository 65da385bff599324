// Random bytes from the operating system's source, for secrets such as the editor's token.
// random_posix.cpp (getrandom, /dev/urandom) and random_windows.cpp (BCryptGenRandom)
// implement it.
#ifndef ORCARUTL_PLATFORM_RANDOM_H
#define ORCARUTL_PLATFORM_RANDOM_H

#include <cstddef>

namespace platform {

// Fills the buffer from the operating system's random source; false when it cannot.
bool random_bytes(unsigned char* buffer, size_t size);

} // namespace platform

#endif
