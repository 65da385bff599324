#include "tools/report/binary_output.h"

namespace vtool {

void binary_standard_output() {} // POSIX streams are bytes already

} // namespace vtool
