// vartab check FILE: every row of a configuration source that the library would build otherwise
// than it reads, and every fault that makes the source invalid Fortran or unreadable for the
// library's reader, as FILE:LINE:COLUMN: messages; warnings for variables that no by-name
// routine can reach and for names longer than the source keeps.
#include "tools/report/source_scan.h"
#include "tools/report/texts.h"
#include "tools/vartab/commands.h"

#include <algorithm>
#include <iostream>

namespace vtool {

namespace {

struct report_line {
    source_position at;
    std::string text;
    bool warning;
};

std::string where(const std::string& file, source_position at) {
    std::string s = file;
    if (at.line > 0) s += ":" + std::to_string(at.line);
    if (at.line > 0 && at.column > 0) s += ":" + std::to_string(at.column);
    return s;
}

const source_field field_of[] = {field_name, field_type, field_dimension, field_depth, field_io};

source_position field_position(const source_row& r, const std::string& field) {
    static const char* const names[] = {"name", "type", "dimension", "depth", "io"};
    for (size_t i = 0; i < field_count; i++)
        if (field == names[i]) return r.field_at[field_of[i]];
    return r.field_at[field_name];
}

} // namespace

int run_check(const std::string& file, bool strict) {
    const source_scan scan = scan_source_file(file);
    std::vector<report_line> lines;
    for (const source_finding& f : scan.findings)
        lines.push_back({f.at, f.message, f.warning});
    const row_judgement judged = judge_rows(rows_of(scan));
    for (const row_fault& f : judged.faults) {
        const source_row& r = scan.rows[static_cast<size_t>(f.row)];
        lines.push_back({field_position(r, f.field),
                         row_label(f.row, r.row.name) + ": " + describe(f), f.warning});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const report_line& a, const report_line& b) {
        return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
    });
    size_t errors = 0, warnings = 0;
    for (const report_line& l : lines) {
        std::cout << shown(where(file, l.at) + ": " + (l.warning ? "warning: " : "") + l.text)
                  << '\n';
        (l.warning ? warnings : errors)++;
    }
    const size_t n = scan.rows.size();
    const std::string rows = std::to_string(n) + (n == 1 ? " row" : " rows");
    const auto counted = [](size_t k, const char* what) {
        return std::to_string(k) + " " + what + (k == 1 ? "" : "s");
    };
    if (errors == 0 && (warnings == 0 || !strict)) {
        std::cout << shown(file) << ": check passes (" << rows;
        if (warnings) std::cout << ", " << counted(warnings, "warning");
        std::cout << ")\n";
        return exit_ok;
    }
    std::cout << shown(file) << ": check fails (" << rows << ": " << counted(errors, "error")
              << ", " << counted(warnings, "warning") << (errors == 0 ? ", --strict" : "") << ")\n";
    return exit_findings;
}

} // namespace vtool
