// The scanner of each language (scan.h): Fortran of either form, and C or C++.
#ifndef ORCARUTL_TOOLS_LINT_SCAN_LANGUAGES_H
#define ORCARUTL_TOOLS_LINT_SCAN_LANGUAGES_H

#include "tools/lint/scan.h"

namespace vlint {

void scan_fortran(const std::string& file, const std::string& text, const scan_options& o,
                  scan_result& out);
void scan_c(const std::string& file, const std::string& text, scan_result& out);

} // namespace vlint

#endif
