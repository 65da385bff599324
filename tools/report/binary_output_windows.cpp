/*
 * Flushes both standard streams before switching them, so text already buffered keeps its old
 * translation.
 */
#include "tools/report/binary_output.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace vtool {

void binary_standard_output() {
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

} // namespace vtool
