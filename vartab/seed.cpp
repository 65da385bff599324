// The seed of a new table's name hashes (name_hash.h): random bytes from the operating system
// (platform/random.h), or, when it gives none, a mix of what differs between tables and runs.
#include "platform/random.h"
#include "vartab/name_hash.h"

#include <cstdint>
#include <cstring>
#include <ctime>

namespace vartab_detail {

uint64_t fresh_seed(const void* salt) {
    unsigned char bytes[sizeof(uint64_t)];
    uint64_t seed = 0;
    if (platform::random_bytes(bytes, sizeof bytes)) {
        std::memcpy(&seed, bytes, sizeof seed);
        return seed;
    }
    const uint64_t place = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(salt));
    const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
    const uint64_t ticks = static_cast<uint64_t>(std::clock());
    return mix_key(place ^ mix_key(now ^ (ticks << 32)));
}

} // namespace vartab_detail
