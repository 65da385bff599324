// The reports of `vartab run` (run_report.cpp, sweep_report.cpp) and the texts of values they
// share with the expected values and the plots.
#ifndef ORCARUTL_TOOLS_VARTAB_RUN_REPORT_H
#define ORCARUTL_TOOLS_VARTAB_RUN_REPORT_H

#include "tools/vartab/expect.h"
#include "tools/vartab/run.h"
#include "tools/vartab/run_result.h"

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

// The shortest text that reads back as the same double ("nan", "inf" as C prints them).
std::string real_text(double v);
// A number as printf's %g prints it (tolerances, limits), or with a fixed number of decimals
// (seconds).
std::string short_text(double v);
std::string fixed_text(double v, int decimals);
// A value as the text report prints it: numbers, a text in quotes, "(none)" for no text.
std::string value_text(const run_slot& s, const run_value& v);
// A value as a CSV field: numbers, the text (quoted when it must be), "" for no text.
std::string csv_value(const run_slot& s, const run_value& v);
std::string csv_field(const std::string& text);
class json_writer;
// A value as JSON: a number (null for NaN and infinities), a text, null for no text.
void write_value_json(json_writer& j, const run_slot& s, const run_value& v);
// The line that says what the model was run as: "model  heater.so: HTRRUN called 1 time after
// HTRREG" (registration empty: after registering the configuration function), `more` after it,
// and the block's counts below it.
void write_run_heading(std::ostream& out, const run_report& r, size_t calls,
                       const std::string& registration, const std::string& more);

} // namespace vtool

#endif
