// The seed of a new table's name hashes (name_hash.h).
#include "vartab/name_hash.h"

#include <cstdint>
#include <ctime>

namespace vartab_detail {

uint64_t fresh_seed(const void* salt) {
    const uint64_t place = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(salt));
    const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
    const uint64_t ticks = static_cast<uint64_t>(std::clock());
    return mix_key(place ^ mix_key(now ^ (ticks << 32)));
}

} // namespace vartab_detail
