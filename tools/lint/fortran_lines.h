// The statements of a Fortran source, fixed or free form, as the compiler joins its lines
// (scan.h lists the rules): comments dropped, continuation lines joined, and each character
// marked as code, as part of a character constant (its quotes included) or of a Hollerith
// constant. In fixed form the blanks outside constants are dropped, as they mean nothing.
#ifndef ORCARUTL_TOOLS_LINT_FORTRAN_LINES_H
#define ORCARUTL_TOOLS_LINT_FORTRAN_LINES_H

#include "tools/lint/scan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vlint {

struct statement_char {
    enum class what : uint8_t { code, text, hollerith };
    char c;
    what is;
    position at;
};
using statement = std::vector<statement_char>;

// Hands each statement of the text, in order, to the callback; a character constant that the
// statement does not close is a problem.
void read_statements(const std::string& text, const std::string& file, bool fixed, int line_length,
                     const std::function<void(const statement&)>& take,
                     std::vector<scan_problem>& problems);

} // namespace vlint

#endif
