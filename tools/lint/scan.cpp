// One source scanned by the scanner of its language (scan.h).
#include "tools/lint/scan.h"

#include "tools/lint/scan_languages.h"

namespace vlint {

void scan_source_text(const std::string& file, const std::string& text, const scan_options& o,
                      scan_result& out) {
    if (o.form == source_form::c)
        scan_c(file, text, out);
    else
        scan_fortran(file, text, o, out);
}

} // namespace vlint
