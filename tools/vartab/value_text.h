// The texts of values as `vartab run` prints them (value_text.cpp): in its reports, the
// mismatches of expected values and the markers of its plots, alike everywhere.
#ifndef ORCARUTL_TOOLS_VARTAB_VALUE_TEXT_H
#define ORCARUTL_TOOLS_VARTAB_VALUE_TEXT_H

#include "tools/vartab/run_result.h"

#include <string>

namespace vtool {

class json_writer;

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
// A value as JSON: a number (null for NaN and infinities), a text, null for no text.
void write_value_json(json_writer& j, const run_slot& s, const run_value& v);

} // namespace vtool

#endif
