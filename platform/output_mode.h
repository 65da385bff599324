// Standard output and standard error as bytes. On Windows the C run-time turns every "\n" into
// "\r\n" on a text stream; the tool and the example hosts print the same bytes everywhere.
// output_mode_posix.cpp and output_mode_windows.cpp implement it.
#ifndef ORCARUTL_PLATFORM_OUTPUT_MODE_H
#define ORCARUTL_PLATFORM_OUTPUT_MODE_H

namespace platform {

// Call first in main, before anything is printed.
void binary_standard_output();

} // namespace platform

#endif
