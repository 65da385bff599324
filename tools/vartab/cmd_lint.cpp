// vartab lint MODEL... --config SOURCE|TABLE: every call of a by-name routine in the model's
// sources whose name is a literal, checked against the layout that the library builds from the
// configuration (tools/lint/lint.h), as compiler-style lines "FILE:LINE:COLUMN: error: ..." or
// as JSON. Exit status 1 on an error (or a warning with --strict), 2 when a source or the
// configuration cannot be read.
#include "tools/lint/lint.h"
#include "tools/report/json.h"
#include "tools/report/source_scan.h"
#include "tools/report/table_rows.h"
#include "tools/report/texts.h"
#include "tools/vartab/commands.h"

#include <iostream>

namespace vtool {

namespace {

// The configuration's rows: a configuration source, else a TABLE file.
std::vector<declared_row> config_rows(const std::string& path) {
    const source_scan scan = scan_source(read_text_file(path));
    if (scan.function_found && scan.data_found) {
        for (const source_finding& f : scan.findings)
            if (!f.warning) {
                std::cerr << "vartab: " << shown(path)
                          << ": warning: the source is not valid Fortran or "
                          << "not readable as it stands (see vartab check " << shown(path)
                          << "); the layout follows its rows as written\n";
                break;
            }
        return rows_of(scan);
    }
    const table_reading t = read_table_rows(path, std::nullopt);
    if (t.rows.empty() || t.errors() > 0) {
        for (const std::string& p : t.problems)
            std::cerr << shown(p) << '\n';
        throw failure(path + ": neither a configuration source nor a TABLE file whose rows can "
                             "be read");
    }
    return t.rows;
}

std::string counted(size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

const char* access_text(vlint::access a) {
    return a == vlint::access::index ? "index" : a == vlint::access::get ? "get" : "set";
}

void print_text(const vlint::lint_report& r, const lint_command& c, bool fails) {
    for (const vlint::finding& f : r.findings)
        std::cout << shown(vlint::where(f.file, f.at) + (f.warning ? ": warning: " : ": error: ") +
                           f.message)
                  << '\n';
    if (c.verbose)
        for (const vlint::call_view& v : r.calls)
            if (!v.literal)
                std::cout << shown(vlint::where(v.file, v.at) + ": note: " + v.routine + "(" +
                                   v.name + ", " + v.element +
                                   "): the name is not a literal; not checked")
                          << '\n';
    const size_t checked = r.calls.size() - static_cast<size_t>(r.not_literal);
    const size_t files = r.files.size();
    std::cout << "lint " << (fails ? "fails" : "passes") << ": " << counted(checked, "call")
              << " checked in " << counted(files, "file") << " against " << shown(c.config);
    std::string after;
    const auto more = [&](const std::string& s) { after += (after.empty() ? "; " : ", ") + s; };
    if (r.unreadable > 0) more(counted(static_cast<size_t>(r.unreadable), "source problem"));
    if (r.errors > 0) more(counted(static_cast<size_t>(r.errors), "error"));
    if (r.warnings > 0) more(counted(static_cast<size_t>(r.warnings), "warning"));
    if (fails && r.errors == 0 && r.unreadable == 0) more("--strict");
    if (r.not_literal > 0)
        more(std::to_string(r.not_literal) + " not checked (names that are not literals)");
    std::cout << after << '\n';
}

void print_json(const vlint::lint_report& r, const lint_command& c, bool fails) {
    json_writer j(std::cout);
    j.begin_object();
    j.key("config").value(c.config);
    j.key("files").begin_array();
    for (const std::string& f : r.files)
        j.value(f);
    j.end_array();
    j.key("result").value(fails ? "fails" : "passes");
    j.key("errors").value(static_cast<int64_t>(r.errors));
    j.key("warnings").value(static_cast<int64_t>(r.warnings));
    j.key("unreadable").value(static_cast<int64_t>(r.unreadable));
    j.key("not_literal").value(static_cast<int64_t>(r.not_literal));
    const auto row = [&](int32_t p) {
        if (p < 0)
            j.null_value();
        else
            j.value(static_cast<int64_t>(p) + 1);
    };
    j.key("findings").begin_array();
    for (const vlint::finding& f : r.findings) {
        j.begin_object();
        j.key("file").value(f.file);
        j.key("line").value(static_cast<int64_t>(f.at.line));
        j.key("column").value(static_cast<int64_t>(f.at.column));
        j.key("severity").value(f.warning ? "warning" : "error");
        j.key("message").value(f.message);
        j.key("row");
        row(f.row);
        j.key("unreadable").value(f.unreadable);
        j.end_object();
    }
    j.end_array();
    j.key("calls").begin_array();
    for (const vlint::call_view& v : r.calls) {
        j.begin_object();
        j.key("file").value(v.file);
        j.key("line").value(static_cast<int64_t>(v.at.line));
        j.key("column").value(static_cast<int64_t>(v.at.column));
        j.key("routine").value(v.routine);
        j.key("access").value(access_text(v.use));
        j.key("name").value(v.name);
        j.key("literal").value(v.literal);
        j.key("element").value(v.element);
        j.key("row");
        row(v.row);
        j.key("unit").value(v.unit);
        j.end_object();
    }
    j.end_array();
    j.end_object();
    j.finish();
}

// A path as a make rule writes it: blanks, tabs, '#' and '$' escaped. A line end has no escape
// in a make rule: a path that holds one is refused, so that no rule names another file.
std::string make_path(const std::string& path) {
    if (path.find_first_of("\r\n") != std::string::npos)
        throw failure("no stamp written: the path " + path +
                      " holds a line end, which a make rule cannot name");
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '\t' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

// The stamp of a lint that passed, and the rule of the files it read (the sources, the files
// they include, the configuration): a build system runs the lint again when one of them
// changes, an INCLUDE file too. Nothing is written when a path cannot stand in the rule.
void write_stamp(const std::string& stamp, const vlint::lint_report& r, const std::string& config) {
    std::string rule = make_path(stamp) + ":";
    for (const std::string& f : r.files)
        rule += " \\\n  " + make_path(f);
    rule += " \\\n  " + make_path(config) + "\n";
    write_text_file(stamp + ".d", rule);
    write_text_file(stamp, "");
}

} // namespace

int run_lint(const lint_command& c, const layout_options& options) {
    vlint::lint_options o;
    o.counts = options.counts;
    o.given = c.given;
    for (const std::string& t : options.settings)
        o.settings.push_back(parse_setting(t));
    o.io = !c.no_io;
    o.form_forced = c.fixed_form || c.free_form;
    o.fortran_form = c.free_form ? vlint::source_form::free : vlint::source_form::fixed;
    o.fixed_line_length = c.fixed_line_length;
    o.include_dirs = c.include_dirs;
    const std::vector<declared_row> rows = config_rows(c.config);
    const vlint::lint_report r = vlint::lint_sources(c.sources, rows, o);
    const bool fails = r.unreadable > 0 || r.errors > 0 || (c.strict && r.warnings > 0);
    if (options.json)
        print_json(r, c, fails);
    else
        print_text(r, c, fails);
    if (r.unreadable > 0) return exit_trouble;
    if (fails) return exit_findings;
    if (!c.stamp.empty()) write_stamp(c.stamp, r, c.config);
    return exit_ok;
}

} // namespace vtool
