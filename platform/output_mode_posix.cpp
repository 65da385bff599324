// Standard output as bytes on POSIX systems (output_mode.h): the streams are bytes already.
#include "platform/output_mode.h"

namespace platform {

void binary_standard_output() {}

} // namespace platform
