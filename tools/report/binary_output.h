// Standard output and standard error as bytes. On Windows the C run-time turns every "\n" into
// "\r\n" on a text stream; the tool and the example hosts print the same bytes everywhere.
#ifndef ORCARUTL_TOOLS_REPORT_BINARY_OUTPUT_H
#define ORCARUTL_TOOLS_REPORT_BINARY_OUTPUT_H

namespace vtool {

// Call first in main, before anything is printed.
void binary_standard_output();

} // namespace vtool

#endif
