// The report of one run of `vartab run` (run_report.cpp).
#ifndef ORCARUTL_TOOLS_VARTAB_RUN_REPORT_H
#define ORCARUTL_TOOLS_VARTAB_RUN_REPORT_H

#include "tools/vartab/expect.h"
#include "tools/vartab/run.h"
#include "tools/vartab/run_result.h"
#include "tools/vartab/value_text.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace vtool {

struct run_report {
    std::string model, routine, config; // the model's file name, the routine, the function
    const block_spec* block = nullptr;
    const run_result* result = nullptr;
    const std::vector<expect_check>* checks = nullptr; // of the block file's expected values
};

// Text: every variable by path with its value after registration ("before") and after the
// last call ("after"); JSON: the same with the value after every call; CSV: a column per
// variable, a line per state (0 before the first call, k after call k).
void write_run_report(std::ostream& out, const run_report& report, run_format format);

// The line that says what the model was run as: "model  heater.so: HTRRUN called 1 time after
// HTRREG" (registration empty: after registering the configuration function), `more` after it,
// and the block's counts below it.
void write_run_heading(std::ostream& out, const run_report& r, size_t calls,
                       const std::string& registration, const std::string& more);

} // namespace vtool

#endif
