// The one hash of the library's tables: names (the name index, the candidates of a build, the
// row indexes of the authoring layer) by XXH3 with their table's seed, integer keys (handles,
// ids) by a bijective mixer, and the place of a hash in a table of any size.
//
// Every table draws its seed from the operating system when it is made (vartab_create), so
// names chosen to crowd one place of one table's index say nothing of another's, and nothing
// outside the table can aim at its places.
#ifndef ORCARUTL_VARTAB_NAME_HASH_H
#define ORCARUTL_VARTAB_NAME_HASH_H

#include <stddef.h>
#include <stdint.h>

#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace vartab_detail {

// A bijection of 64 bits (distinct keys stay distinct) that spreads every input bit over the
// output, for keys that are handles or ids.
inline uint64_t mix_key(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// The key of a name of up to 8 characters: its bytes from the first, zero after, read without
// passing its end. Names hold no NUL, so two names of up to 8 characters have the same key
// only when they are the same name.
inline uint64_t short_name_key(const char* s, size_t n) {
    if (n >= 4) { // two reads of four that overlap, the second moved to its place
        uint32_t lo, hi;
        std::memcpy(&lo, s, 4);
        std::memcpy(&hi, s + n - 4, 4);
        return static_cast<uint64_t>(lo) | static_cast<uint64_t>(hi) << (8 * (n - 4));
    }
    if (n == 0) return 0;
    const auto byte = [&](size_t i) {
        return static_cast<uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
    };
    return byte(0) | byte(n / 2) | byte(n - 1);
}

// The hash of a name by a table's seed: a name of up to 8 characters is its key mixed with the
// seed (as XXH3 itself mixes such a short input, a keyed bijection of its 8 bytes, without the
// way through its length cases); a longer one XXH3 with the seed.
inline uint64_t name_hash(const char* name, size_t n, uint64_t seed) {
    if (n <= 8) return mix_key(short_name_key(name, n) ^ seed);
    return XXH3_64bits_withSeed(name, n, seed);
}

// The place of a hash in a table of cap entries, any cap (not only powers of two): the high 32
// bits scaled to the table.
inline uint32_t place_of(uint64_t hash, uint32_t cap) {
    return static_cast<uint32_t>(((hash >> 32) * cap) >> 32);
}
inline uint32_t next_place(uint32_t i, uint32_t cap) {
    return i + 1 == cap ? 0 : i + 1;
}

// A fresh seed for a table: random bytes from the operating system, or, when it gives none,
// a mix of what differs from table to table and from run to run (the clock, an address).
uint64_t fresh_seed(const void* salt);

} // namespace vartab_detail

#endif
