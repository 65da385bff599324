// Fuzzes the scanner of model sources: the input's first byte chooses the language (fixed form,
// free form, C) and the fixed-form line length, the rest is the source, whose INCLUDE lines
// read the same text again (the first of them). Every call found must lie inside
// the text; the same source with CRLF line ends must give the same calls; and the calls are
// checked against a small configuration, as `vartab lint` checks them.
#include "tools/lint/lint.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::vector<vtool::declared_row>& rows() {
    static const std::vector<vtool::declared_row> r = {
        {"NC", 0, -1, 0, 1}, {"V", 1, -1, 0, 1}, {"CIN", 1, -2, 0, 1},  {"PROF", 1, 0, 0, 2},
        {"S", 3, -14, 0, 3}, {"F", 1, -1, 1, 1}, {"STATE", 2, -1, 0, 2}};
    return r;
}

vlint::scan_result scan(const std::string& text, const vlint::scan_options& o) {
    vlint::scan_result out;
    vlint::scan_source_text("m", text, o, out);
    return out;
}

// Line and column of every call, with its routine and the literal it names.
std::string calls_of(const vlint::scan_result& r) {
    std::string s;
    for (const vlint::model_call& c : r.calls) {
        s += std::to_string(c.at.line) + ":" + std::to_string(c.at.column) + c.routine->name;
        for (const vlint::argument& a : c.arguments)
            s += "|" + std::to_string(static_cast<int>(a.is)) + a.text;
        s += "\n";
    }
    return s + std::to_string(r.problems.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    vlint::scan_options o;
    o.form = choice % 3 == 0   ? vlint::source_form::fixed
             : choice % 3 == 1 ? vlint::source_form::free
                               : vlint::source_form::c;
    o.fixed_line_length = (choice / 3) % 2 == 0 ? 72 : 0;
    // The first few INCLUDE lines read the source again, as the file they name.
    int served = 0;
    o.include = [&](const std::string& name, const std::string&, std::string& path,
                    std::string& body, std::string&) {
        if (++served > 1) return false;
        path = name;
        body = text;
        return true;
    };
    const vlint::scan_result r = scan(text, o);
    served = 0;

    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    for (const vlint::model_call& c : r.calls)
        if (c.routine == nullptr || c.at.line < 1 || c.at.line > lines || c.at.column < 1 ||
            static_cast<size_t>(c.at.column) > text.size())
            std::abort();

    // The same source with CRLF line ends (when it holds no CR of its own).
    if (text.find('\r') == std::string::npos) {
        std::string crlf;
        for (char c : text)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        const std::string before = calls_of(r);
        served = 0;
        if (calls_of(scan(crlf, o)) != before) std::abort();
    }

    vlint::lint_options lo;
    lo.given = {-2};
    lo.counts.components = 2;
    vlint::lint_scan(r, rows(), lo);
    return 0;
}
