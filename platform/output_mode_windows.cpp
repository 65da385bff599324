// Standard output as bytes on Windows (output_mode.h): both streams in binary mode.
#include "platform/output_mode.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace platform {

void binary_standard_output() {
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

} // namespace platform
