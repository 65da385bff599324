// The report of `vartab run`: every variable by path with its value after registration
// ("before") and after the last iteration ("after"), as text or JSON, or as CSV with one column
// per variable and one line per state (line 0 before the first call, line k after call k).
#include "tools/vartab/run_report.h"
#include "tools/report/json.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <ostream>

namespace vtool {

namespace {

// Any kind other than Integer and Real is reported as a string.
const char* kind_word(int32_t kind) {
    return kind == VARTAB_TYPE_INTEGER ? "integer" : kind == VARTAB_TYPE_REAL ? "real" : "string";
}

std::string ports_text(const port_counts& p) {
    return std::to_string(p.material) + " material, " + std::to_string(p.heat) + " heat, " +
           std::to_string(p.work) + " work";
}

} // namespace







// An empty `registration` means that no routine did the registering, and the heading then names
// the configuration function: "USRRUN called 1 time after registering USRCFG". `more` goes on the
// end of the first line, so it has to bring its own separator. A blank line closes the heading.
void write_run_heading(std::ostream& out, const run_report& r, size_t calls,
                       const std::string& registration, const std::string& more) {
    const block_spec& b = *r.block;
    out << "model  " << r.model << ": " << r.routine << " called " << calls
        << (calls == 1 ? " time" : " times") << " after "
        << (registration.empty() ? "registering " + r.config : registration) << more << '\n';
    out << "block  " << b.components << (b.components == 1 ? " component" : " components")
        << "; inlets: " << ports_text(b.inlets) << "; outlets: " << ports_text(b.outlets) << "\n\n";
}

namespace {

// Needs at least one state: the count of calls is one less than the states, and would wrap around
// for none.
void write_text(std::ostream& out, const run_report& report) {
    const run_result& r = *report.result;
    write_run_heading(out, report, r.states.size() - 1, r.registration, "");
    // The widths start at the length of the column titles, 4 for "path" and 6 for "before", so
    // that short contents do not push the titles out of line.
    size_t width = 4;
    for (const run_slot& s : r.slots)
        width = s.path.size() > width ? s.path.size() : width;
    // All values are turned into text before a line is printed, as the width of the "before"
    // column depends on the longest. "after" comes last and needs no width.
    std::vector<std::string> before, after;
    size_t bw = 6;
    for (size_t i = 0; i < r.slots.size(); i++) {
        before.push_back(value_text(r.slots[i], r.states.front()[i]));
        after.push_back(value_text(r.slots[i], r.states.back()[i]));
        bw = before.back().size() > bw ? before.back().size() : bw;
    }
    // setw holds for the next item only, while left and right stay in force until changed. So each
    // padded column sets its width again, and the index switches to right and back.
    out << std::left << std::setw(8) << "kind" << std::right << std::setw(5) << "index"
        << "  " << std::left << std::setw(static_cast<int>(width)) << "path"
        << "  " << std::setw(static_cast<int>(bw)) << "before"
        << "  after\n";
    for (size_t i = 0; i < r.slots.size(); i++) {
        const run_slot& s = r.slots[i];
        out << std::left << std::setw(8) << kind_word(s.kind) << std::right << std::setw(5)
            << s.index << "  " << std::left << std::setw(static_cast<int>(width)) << s.path << "  "
            << std::setw(static_cast<int>(bw)) << before[i] << "  " << after[i] << '\n';
    }
    // Prints only the totals: with 5 checks and 2 failed it says "3 of 5 pass", with 4 failed "1
    // of 5 passes".
    if (report.checks != nullptr && !report.checks->empty()) {
        const size_t n = report.checks->size(), failed = failed_checks(*report.checks);
        out << "\nexpected values: " << n - failed << " of " << n << (n - failed == 1 ? " passes" : " pass")
            << '\n';
    }
}

} // namespace


namespace {

// Like the text report, it needs at least one state. Keys come out in the order written here, and
// each begin_object or begin_array needs its end in the same nesting.
void write_json(std::ostream& out, const run_report& report) {
    const block_spec& b = *report.block;
    const run_result& r = *report.result;
    json_writer j(out);
    j.begin_object();
    j.key("model").value(report.model);
    j.key("routine").value(report.routine);
    j.key("configuration").value(report.config);
    // The key is there in either case: null says that no routine registered the configuration,
    // which the text report words as "registering" its name.
    j.key("registration");
    if (r.registration.empty())
        j.null_value();
    else
        j.value(r.registration);
    j.key("calls").value(static_cast<int64_t>(r.states.size() - 1));
    j.key("block").begin_object();
    j.key("components").value(static_cast<int64_t>(b.components));
    // Inlets and outlets share one shape, so a key added in this loop appears on both sides.
    for (const auto& [side, p] : {std::pair{"inlets", b.inlets}, std::pair{"outlets", b.outlets}}) {
        j.key(side).begin_object();
        j.key("material").value(static_cast<int64_t>(p.material));
        j.key("heat").value(static_cast<int64_t>(p.heat));
        j.key("work").value(static_cast<int64_t>(p.work));
        j.end_object();
    }
    j.end_object();
    j.key("variables").begin_array();
    for (size_t i = 0; i < r.slots.size(); i++) {
        const run_slot& s = r.slots[i];
        j.begin_object();
        j.key("path").value(s.path);
        j.key("kind").value(kind_word(s.kind));
        j.key("index").value(static_cast<int64_t>(s.index));
        j.key("io").value(io_name(s.io));
        j.key("before");
        write_value_json(j, s, r.states.front()[i]);
        j.key("after");
        write_value_json(j, s, r.states.back()[i]);
        j.key("calls").begin_array();
        // Starts at 1 because state 0 is already given as "before". The last entry repeats
        // "after": with 3 calls there are 4 states and the array has 3 values.
        for (size_t k = 1; k < r.states.size(); k++)
            write_value_json(j, s, r.states[k][i]);
        j.end_array();
        j.end_object();
    }
    j.end_array();
    j.key("expected");
    // Stands in when the report has no checks, so that "expected" is written in that case too.
    static const std::vector<expect_check> none;
    write_checks_json(j, report.checks != nullptr ? *report.checks : none);
    j.end_object();
    j.finish();
}

void write_csv(std::ostream& out, const run_report& report) {
    const run_result& r = *report.result;
    out << "call";
    for (const run_slot& s : r.slots)
        out << ',' << csv_field(s.path);
    out << '\n';
    for (size_t k = 0; k < r.states.size(); k++) {
        out << k;
        for (size_t i = 0; i < r.slots.size(); i++) {
            const run_slot& s = r.slots[i];
            const run_value& v = r.states[k][i];
            out << ',' << csv_value(s, v);
        }
        out << '\n';
    }
}

} // namespace

// Any format other than JSON and CSV falls through to the text report, so a new run_format needs
// its own branch here.
void write_run_report(std::ostream& out, const run_report& report, run_format format) {
    if (format == run_json)
        write_json(out, report);
    else if (format == run_csv)
        write_csv(out, report);
    else
        write_text(out, report);
}

} // namespace vtool
