// The texts of values, as the reports, the expected values and the plots print them.
#include "tools/vartab/value_text.h"
#include "tools/report/json.h"
#include "tools/report/layout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vtool {

std::string real_text(double v) {
    // NaN equals nothing, itself included, so the loop below could never find a match for it.
    if (std::isnan(v)) return "nan"; // whatever its sign bit
    char text[32];
    // Tries growing precision until the text reads back equal: 0.1 stops at 6 digits, 1.0/3 goes
    // on to 16. 17 significant digits are enough for every double, so the last try needs no check.
    // Infinity matches at once.
    for (int digits = 6; digits <= 17; digits++) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    return text;
}

std::string short_text(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string fixed_text(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

std::string value_text(const run_slot& s, const run_value& v) {
    if (s.kind == VARTAB_TYPE_INTEGER) return std::to_string(v.integer);
    if (s.kind == VARTAB_TYPE_REAL) return real_text(v.real);
    return v.has_text ? json_quote(v.text) : "(none)";
}

std::string csv_value(const run_slot& s, const run_value& v) {
    // No text becomes an empty field rather than "(none)", the same field that an empty text
    // gives.
    if (s.kind == VARTAB_TYPE_CHAR) return v.has_text ? csv_field(v.text) : "";
    return value_text(s, v);
}

std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string out = "\"";
    for (char ch : text) {
        // A quote inside a quoted field is doubled: a"b becomes "a""b".
        if (ch == '"') out += '"';
        out += ch;
    }
    return out + "\"";
}

// The slot's kind decides which member of v is read; has_text matters only for texts.
void write_value_json(json_writer& j, const run_slot& s, const run_value& v) {
    if (s.kind == VARTAB_TYPE_INTEGER)
        j.value(v.integer);
    else if (s.kind == VARTAB_TYPE_REAL)
        j.value(v.real);
    else if (v.has_text)
        j.value(v.text);
    else
        j.null_value();
}

} // namespace vtool
