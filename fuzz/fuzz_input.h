// The fuzz input as a stream of little-endian numbers: each read takes up to 8 bytes, and
// reads past the end give zeros, so every input drives a whole, bounded run.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

struct fuzz_input {
    const uint8_t* data;
    size_t size;
    int64_t take(size_t n) { // n <= 8
        int64_t v = 0;
        n = n < size ? n : size;
        memcpy(&v, data, n);
        data += n;
        size -= n;
        return v;
    }
    int64_t small(int64_t lo, int64_t span) { return lo + static_cast<int64_t>(take(1) % span); }
};
