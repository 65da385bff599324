// Random bytes on Windows (random.h): the system's preferred generator.
#include "platform/random.h"

#include <windows.h>

#include <bcrypt.h>

namespace platform {

bool random_bytes(unsigned char* buffer, size_t size) {
    return BCryptGenRandom(nullptr, buffer, static_cast<ULONG>(size),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

} // namespace platform
