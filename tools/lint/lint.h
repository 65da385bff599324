// The lint of model sources: every call of a by-name routine whose name is a literal, checked
// against the layout that the library builds from the configuration (its rows registered
// through the library's own registration, as vartab show builds it), before the model ever
// runs. Where a finding is one that the diagnostic build of the library reports at run time,
// its reason is worded by the same code (exports/diagnostic/reasons.h).
//
// Two layouts are built: one with every host count and every Integer at 1, so that every
// declared variable has a node, against which names, kinds and structures are checked; and one
// with the counts and Integer values given, against which a literal element number is checked
// when the array it selects in has a length that was given (a host count or an Integer's
// value), and only its lower bound otherwise.
#ifndef ORCARUTL_TOOLS_LINT_LINT_H
#define ORCARUTL_TOOLS_LINT_LINT_H

#include "tools/lint/scan.h"
#include "tools/report/layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vlint {

struct lint_options {
    vtool::host_counts counts;
    std::vector<int32_t> given; // the dimension codes whose count was given
    std::vector<vtool::integer_setting> settings;
    bool io = true; // warn of Input Only variables set and Output Only ones read first
    // How the sources are read: the form of Fortran sources whose extension does not say it,
    // or of every Fortran source when forced, and the directories searched for INCLUDE files
    // after the including file's own.
    bool form_forced = false;
    source_form fortran_form = source_form::fixed;
    int fixed_line_length = 72;
    std::vector<std::string> include_dirs;
};

struct finding {
    std::string file;
    position at;
    bool warning = false;
    std::string message;     // "ROUTINE('NAME', ELEMENT): reason", or the problem of a source
    int32_t row = -1;        // the declared row (from 0) of the variable it concerns, -1 for none
    bool unreadable = false; // a source that cannot be read as its compiler reads it
};

// One call as the report lists it.
struct call_view {
    std::string file;
    position at;
    const char* routine = "";
    access use = access::get;
    bool literal = false; // the name is a literal (the call was checked)
    std::string name;     // the literal's characters, or the argument as written
    std::string element;  // the element argument as written
    int32_t row = -1;     // the declared row (from 0) of the variable it names, -1 for none
    std::string unit;     // the routine of the model it lies in, "" outside any
};

struct lint_report {
    std::vector<std::string> files; // the files read, included ones after their first includer
    std::vector<call_view> calls;   // in the order of the sources
    std::vector<finding> findings;  // in the order of the sources, unreadable ones included
    int32_t errors = 0, warnings = 0, unreadable = 0;
    int32_t not_literal = 0; // calls whose name is not a literal: listed, not checked
};

// "FILE:LINE:COLUMN" (LINE and COLUMN left out when 0), as the findings are placed.
std::string where(const std::string& file, position at);

// Checks the calls of a scan against the rows. Throws vtool::failure when a layout cannot be
// built or an Integer value cannot be set (a --set that names no Integer).
lint_report lint_scan(const scan_result& scan, const std::vector<vtool::declared_row>& rows,
                      const lint_options& o);

// Reads and scans the sources (their language from their extensions: .f .for .ftn .f77 fixed
// form, .f90 .f95 .f03 .f08 .f18 free form, in either case, and .c .cc .cpp .cxx .C .h .hh .hpp
// C or C++), then checks them. A source that cannot be read is an unreadable finding.
lint_report lint_sources(const std::vector<std::string>& paths,
                         const std::vector<vtool::declared_row>& rows, const lint_options& o);

} // namespace vlint

#endif
