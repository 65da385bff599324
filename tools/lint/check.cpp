// Checking the calls of a scan against the layouts of the configuration (lint.h).
#include "tools/lint/lint.h"

#include "authoring/authoring.h"
#include "exports/diag.h"
#include "exports/diagnostic/reasons.h"
#include "vartab/detail.h"
#include "vartab/messages.h"

#include <algorithm>
#include <map>
#include <set>

namespace vlint {

namespace {

// Compared in refused with an integer literal, and only for a routine whose refuses is no_value.
constexpr int64_t no_value = 99999999;
// Measured on std::string sizes, so in bytes: a name or text of 255 passes and one of 256 is
// reported.
constexpr size_t longest_text = 255;

// The layout against which names, kinds and structures are checked: every host count and every
// Integer scalar at 1, so that every array has an element and every declared variable a node.
vartab_handle probe_layout(const std::vector<vtool::declared_row>& rows) {
    // No table is named in this call, so the counts go in before register_rows; given_layout keeps
    // the same order with its own counts.
    vtool::install_host_counts(vtool::host_counts());
    const vartab_handle table = vtool::register_rows(rows, 0);
    const int32_t first[1] = {1};
    const int32_t one = 1;
    for (const vtool::declared_row& r : rows)
        if (r.type == VARTAB_TYPE_INTEGER && r.dimension == VARTAB_DIM_SCALAR)
            vartab_set_kind_by_name_one_based(table, r.name.c_str(), first, 1, VARTAB_TYPE_INTEGER,
                                              &one);
    return table;
}

// The layout of the counts and Integer values given, against which element numbers are checked.
vartab_handle given_layout(const std::vector<vtool::declared_row>& rows, const lint_options& o) {
    vtool::install_host_counts(o.counts);
    vtool::table_owner table(vtool::register_rows(rows, 0));
    vtool::set_integers(table.table, o.settings);
    // The table leaves its owner before the return: the owner's handle is set to 0, so that its
    // end does not take the table that the caller gets. Until then the owner holds it while the
    // Integers are set.
    const vartab_handle t = table.table;
    table.table = 0;
    return t;
}

// A line of the call's own: "ROUTINE('NAME', ELEMENT): " and what follows.
class call_line {
  public:
    // The caller chooses the name: variable passes it cut at its first NUL, refused passes the
    // whole literal. The element is shown as the source writes it, and its place stays empty when
    // the call has fewer than two arguments.
    call_line(const model_call& c, const std::string& name) {
        diag_line_start(&line_, "");
        prefix_ = line_.used; // the diagnostic build's "orcarutl: "
        diag_line_add(&line_, "%s(", c.routine->name);
        diag_line_add_quoted(&line_, name.data(), static_cast<int64_t>(name.size()));
        diag_line_add(&line_,
                      ", %s): ", c.arguments.size() > 1 ? c.arguments[1].written.c_str() : "");
    }
    diag_line* get() { return &line_; }
    // Cuts the measured prefix off again, so that the text of a finding begins with the routine's
    // name whatever diag_line_start put first.
    std::string text() const { return std::string(line_.text + prefix_, line_.used - prefix_); }

  private:
    diag_line line_;
    size_t prefix_ = 0;
};

// Checks calls one at a time against two tables: probe_ answers for names, kinds and structure,
// given_ for element numbers. The rows, options and report are held by reference and must outlive
// the checker. io_warnings reads the views that check leaves in the report, so it comes after the
// last check.
class checker {
  public:
    checker(const std::vector<vtool::declared_row>& rows, const lint_options& o,
            lint_report& report)
        : rows_(rows), o_(o), report_(report), probe_table_(probe_layout(rows)),
          given_table_(given_layout(rows, o)) {}

    // Goes from the argument count to the name, the element and last the value, stopping where the
    // next step would have nothing to stand on. Each way out adds one view to report_.calls, so a
    // call that cannot be judged still appears there.
    void check(const model_call& c, const std::string& unit) {
        const by_name_routine& r = *c.routine;
        call_view v;
        v.file = c.file;
        v.at = c.at;
        v.routine = r.name;
        v.use = r.use;
        v.unit = unit;
        if (c.arguments.size() > 1) v.element = c.arguments[1].written;
        const size_t want = static_cast<size_t>(c.c_language ? c_arguments(r) : r.listed);
        const std::string written = c.arguments.empty() ? "" : c.arguments[0].written;
        const bool literal = !c.arguments.empty() && c.arguments[0].is == argument::form::text;
        // The later steps index the arguments by position, and lengths reads those at r.listed and
        // after it, so a call with another count must not get past here.
        if (c.arguments.size() != want) {
            v.literal = literal;
            v.name = literal ? c.arguments[0].text : written;
            if (!literal) report_.not_literal++;
            call_line l(c, v.name);
            diag_line_add(l.get(), "%s takes %lld arguments%s, not %lld", r.name,
                          static_cast<long long>(want),
                          !c.c_language ? ""
                          : r.text >= 0 ? " in C: the listed ones, then the lengths of the name "
                                          "and of the text"
                                        : " in C: the listed ones, then the name's length",
                          static_cast<long long>(c.arguments.size()));
            error(c, c.at, l);
            report_.calls.push_back(v);
            return;
        }
        const argument& named = c.arguments[0];
        // A name that is not a literal cannot be looked up and is no finding: the call is counted
        // and recorded, with the argument as written for its name.
        if (!literal) {
            v.name = written;
            report_.not_literal++;
            report_.calls.push_back(v);
            return;
        }
        v.literal = true;
        v.name = named.text;
        if (c.c_language) lengths(c);
        // The lookup name ends at the first NUL, while v.name keeps the whole text. Without a NUL,
        // find answers npos and substr takes everything.
        v.row = variable(c, named.text.substr(0, named.text.find('\0')));
        // Must follow variable, which sets row_now_: a finding made here carries that row.
        refused(c);
        report_.calls.push_back(v);
    }

    // Walks the views in the order of the scan, so "before" means earlier in that order, whatever
    // branches or loops lie between. A set is remembered by unit and name, and later reads of that
    // variable in that unit are quiet. Setting an Input Only variable is warned of at each call,
    // an early read of an Output Only one once per unit and name.
    void io_warnings() {
        std::set<std::pair<std::string, std::string>> set_before, warned;
        for (const call_view& v : report_.calls) {
            // Without a literal name or a known row there is no declaration to compare with.
            if (!v.literal || v.row < 0 || v.use == access::index) continue;
            const int32_t io = rows_[static_cast<size_t>(v.row)].io;
            const auto key = std::make_pair(v.unit, v.name);
            if (v.use == access::set) {
                set_before.insert(key);
                if (io == VARTAB_IO_INPUT)
                    warn_io(v, "is declared Input Only; the model sets it here");
            } else if (io == VARTAB_IO_OUTPUT && !v.unit.empty() && !set_before.count(key) &&
                       warned.insert(key).second) {
                // The insert into warned stands last in the condition, so a pair is noted only
                // when its warning is made. A call outside the units is passed over, as the
                // message would have no unit to name.
                warn_io(v,
                        "is declared Output Only and is read here before " + v.unit + " sets it");
            }
        }
    }

  private:
    void add(const model_call& c, position at, call_line& l, bool warning) {
        report_.findings.push_back({c.file, at, warning, l.text(), row_now_, false});
        (warning ? report_.warnings : report_.errors)++;
    }
    void error(const model_call& c, position at, call_line& l) { add(c, at, l, false); }

    // Works from the view alone, as the model_call is not at hand here, and so takes the row from
    // v and not from row_now_.
    void warn_io(const call_view& v, const std::string& what) {
        report_.findings.push_back({v.file, v.at, true,
                                    std::string(v.routine) + "('" + v.name + "', " + v.element +
                                        "): " + v.name + " " + what,
                                    v.row, false});
        report_.warnings++;
    }

    // A C call passes the lengths of its name and text: literals must be theirs.
    void lengths(const model_call& c) {
        const by_name_routine& r = *c.routine;
        // Speaks only when both are literals and differ: a name of 6 characters passed with the
        // length 7 is reported at the length argument. A length held in a variable passes
        // unjudged.
        const auto compare = [&](const argument& text, const argument& length, const char* what) {
            if (text.is != argument::form::text || length.is != argument::form::integer ||
                length.number == static_cast<int64_t>(text.text.size()))
                return;
            call_line l(c, c.arguments[0].text);
            diag_line_add(l.get(), "the %s's length is given as %lld; ", what,
                          static_cast<long long>(length.number));
            diag_line_add_quoted(l.get(), text.text.data(), static_cast<int64_t>(text.text.size()));
            diag_line_add(l.get(), " has %lld character%s",
                          static_cast<long long>(text.text.size()),
                          text.text.size() == 1 ? "" : "s");
            // variable has not run yet for this call, so row_now_ would still hold the row of an
            // earlier one.
            row_now_ = -1;
            error(c, length.at, l);
        };
        // The lengths follow the listed arguments: with 4 listed, the name's is at index 4 and the
        // text's at index 5.
        compare(c.arguments[0], c.arguments[static_cast<size_t>(r.listed)], "name");
        if (r.text >= 0)
            compare(c.arguments[static_cast<size_t>(r.text)],
                    c.arguments[static_cast<size_t>(r.listed) + 1], "text");
    }

    // The name and element against the layouts; answers the variable's row, or -1.
    int32_t variable(const model_call& c, const std::string& name) {
        const by_name_routine& r = *c.routine;
        const argument& named = c.arguments[0];
        const argument& e = c.arguments[1];
        row_now_ = -1;
        if (name.size() > longest_text) {
            call_line l(c, name);
            diag_add_table_reason(l.get(), probe_, r.name, r.kind, USRUTL_DIAG_LONG_NAME, nullptr,
                                  "", 0);
            error(c, named.at, l);
            return -1;
        }
        const bool literal = e.is == argument::form::integer;
        // Keeps the low 32 bits, so a literal 4294967297 is checked as element 1. An element that
        // is not a literal stands as 1, which lets the name and kind be checked all the same.
        const int32_t element =
            literal ? static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(e.number)))
                    : 1;
        // Arrays counted by the probe layout have one element, so a positive literal is looked up
        // as 1 and its range is left to given_. Zero and negative numbers go in unchanged.
        int32_t probe_element = literal && element <= 0 ? element : 1;
        int32_t position = 0, kind = 0;
        const char* message = vartab_slot_by_name_one_based(probe_, name.c_str(), &probe_element, 1,
                                                            &position, &kind);
        // Found before the message is judged, so that a finding about a failed lookup can carry
        // the row too.
        const int32_t row = vartab_find_row(probe_, name.c_str());
        row_now_ = row;
        if (message != nullptr) {
            call_line l(c, name);
            diag_add_table_reason(l.get(), probe_, r.name, r.kind, USRUTL_DIAG_LOOKUP, message,
                                  name.c_str(), probe_element);
            error(c, named.at, l);
            return row;
        }
        // A negative r.kind marks a routine that is not held to one kind.
        if (r.kind >= 0 && kind != r.kind) {
            call_line l(c, name);
            diag_add_table_reason(l.get(), probe_, r.name, r.kind, USRUTL_DIAG_LOOKUP,
                                  vartab_message(VARTAB_MSG_OTHER_KIND), name.c_str(), element);
            error(c, c.at, l);
            return row;
        }
        const diag_way way = diag_way_of(diag_find(probe_, name.c_str()));
        // The rest concerns element numbers: it needs a literal one and a variable that lies in an
        // array.
        if (!literal || way.arrays == 0) return row;
        // Added as a warning, where the other findings of this function are errors.
        if (element <= 0) {
            call_line l(c, name);
            diag_add_table_reason(l.get(), probe_, r.name, r.kind, USRUTL_DIAG_OK, nullptr,
                                  name.c_str(), element);
            add(c, e.at, l, true);
            return row;
        }
        int32_t count = 0;
        // Without a given length nothing can be said about the range, so the call passes.
        if (!given_count(way.outer, count)) return row;
        int32_t given_element = element;
        message = vartab_slot_by_name_one_based(given_, name.c_str(), &given_element, 1, &position,
                                                &kind);
        if (message == nullptr) return row;
        call_line l(c, name);
        // The outer array's name is read through way.outer, a handle from the probe layout, where
        // the array has an element and the variable can still be reached.
        if (diag_find(given_, name.c_str()) == 0) // the array around it has no elements
            diag_add_beyond(l.get(), element,
                            static_cast<const char*>(
                                vartab_detail::deref(vartab_detail::node_of(way.outer)->name)),
                            count);
        else
            diag_add_table_reason(l.get(), given_, r.name, r.kind, USRUTL_DIAG_LOOKUP, message,
                                  name.c_str(), element);
        error(c, e.at, l);
        return row;
    }

    // Whether the length of the array was given (a host count or an Integer's value), and then
    // that length.
    bool given_count(vartab_handle array, int32_t& count) const {
        // A negative code is a host count, answered by o_.counts but trusted only if the code is
        // listed in o_.given. Any other code leads to the row of an Integer, whose name is sought
        // in the settings. The count may be written even when the answer is false, so callers use
        // it only on true.
        const int32_t code = vartab_detail::node_of(array)->dim_code;
        if (code < 0) {
            count = o_.counts.answer(code);
            return std::find(o_.given.begin(), o_.given.end(), code) != o_.given.end();
        }
        const int32_t p = vartab_row_position(probe_, code);
        if (p < 0 || static_cast<size_t>(p) >= rows_.size()) return false;
        for (const vtool::integer_setting& s : o_.settings)
            if (s.first == rows_[static_cast<size_t>(p)].name) {
                count = s.second;
                return true;
            }
        return false;
    }

    // A literal value that the library never stores.
    void refused(const model_call& c) {
        const by_name_routine& r = *c.routine;
        // A negative index means that the routine has no argument to test here.
        if (r.refused < 0) return;
        const argument& a = c.arguments[static_cast<size_t>(r.refused)];
        int32_t status = USRUTL_DIAG_OK;
        // An argument that is not a literal of the form tested leaves the status at OK and is not
        // reported. A text is measured up to its first NUL: 300 characters with a NUL at index 10
        // count as 10.
        if (r.refuses == refusal::no_value && a.is == argument::form::integer &&
            a.number == no_value)
            status = USRUTL_DIAG_NO_VALUE;
        else if (r.refuses == refusal::no_text && a.is == argument::form::integer && a.number <= 0)
            status = USRUTL_DIAG_NO_TEXT;
        else if (r.refuses == refusal::long_text && a.is == argument::form::text &&
                 a.text.substr(0, a.text.find('\0')).size() > longest_text)
            status = USRUTL_DIAG_LONG_TEXT;
        if (status == USRUTL_DIAG_OK) return;
        call_line l(c, c.arguments[0].text);
        diag_add_table_reason(l.get(), probe_, r.name, r.kind, status, nullptr, "", 0);
        error(c, a.at, l);
    }

    const std::vector<vtool::declared_row>& rows_;
    const lint_options& o_;
    lint_report& report_;
    // Members are initialised in the order of declaration: probe_layout runs before given_layout,
    // so the given counts are the last installed. The plain handles below copy from these owners
    // and must stay after them.
    vtool::table_owner probe_table_, given_table_;
    const vartab_handle probe_ = probe_table_.table, given_ = given_table_.table;
    int32_t row_now_ = -1; // the row of the call being checked, for its findings
};

} // namespace

// Answers "f", "f:12" or "f:12:5": a line of 0 drops the column as well, and a column of 0 drops
// only itself.
std::string where(const std::string& file, position at) {
    std::string s = file;
    if (at.line > 0) s += ":" + std::to_string(at.line);
    if (at.line > 0 && at.column > 0) s += ":" + std::to_string(at.column);
    return s;
}

lint_report lint_scan(const scan_result& scan, const std::vector<vtool::declared_row>& rows,
                      const lint_options& o) {
    lint_report report;
    for (const std::string& f : scan.files) // a file included again is one file
        if (std::find(report.files.begin(), report.files.end(), f) == report.files.end())
            report.files.push_back(f);
    {
        // The block ends the checker, and its tables with it, before the findings are put in
        // order.
        checker check(rows, o, report);
        // A call outside the units gets an empty unit name, which keeps io_warnings from judging
        // its reads.
        for (const model_call& c : scan.calls)
            check.check(c, c.unit >= 0 ? scan.units[static_cast<size_t>(c.unit)].name : "");
        if (o.io) check.io_warnings();
    }
    // Counted as unreadable and not among the errors; the -1 says that no row belongs to them.
    for (const scan_problem& p : scan.problems) {
        report.findings.push_back({p.file, p.at, false, p.message, -1, true});
        report.unreadable++;
    }
    std::map<std::string, size_t> order;
    for (const std::string& f : report.files)
        order.emplace(f, order.size());
    // Sorted by the files' order in the report, then line, then column. Findings at one position
    // keep the order in which they were added: those of check, then the input and output warnings,
    // then the scan's problems.
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [&](const finding& a, const finding& b) {
                         const size_t fa = order[a.file], fb = order[b.file];
                         if (fa != fb) return fa < fb;
                         if (a.at.line != b.at.line) return a.at.line < b.at.line;
                         return a.at.column < b.at.column;
                     });
    return report;
}

} // namespace vlint
