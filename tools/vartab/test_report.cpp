// The results of `vartab test` for CI: JUnit XML (a case whose expected values fail is a
// <failure>, one that could not run to its end an <error>; the model's output is its
// <system-err>) and JSON.
#include "tools/report/json.h"
#include "tools/vartab/test_cases.h"
#include "tools/vartab/xml_text.h"

#include <cstdio>
#include <ostream>

namespace vtool {

namespace {

// The case's directory as its class ("cases.heater" for cases/heater/hot.json and for
// ./cases/heater/hot.json) and its file name as its name.
std::pair<std::string, std::string> junit_names(const std::string& file) {
    // Both separators count on every platform, so a path written with backslashes splits the same
    // way.
    const size_t slash = file.find_last_of("/\\");
    if (slash == std::string::npos) return {"vartab test", file};
    std::string dir;
    // Joins the directory parts with dots, dropping empty parts and ".". For
    // "./cases/heater/hot.json" the last slash is at 14: the parts are ".", "cases" and "heater",
    // at moves through 2, 8 and 15, and the result is "cases.heater". Because at never passes the
    // last slash inside the loop, end is always found.
    for (size_t at = 0; at <= slash;) {
        const size_t end = file.find_first_of("/\\", at);
        const std::string part = file.substr(at, end - at);
        if (!part.empty() && part != ".") dir += (dir.empty() ? "" : ".") + part;
        at = end + 1;
    }
    // "./hot.json" and "/hot.json" leave no directory part, so they get the same class as a bare
    // file name.
    return {dir.empty() ? "vartab test" : dir, file.substr(slash + 1)};
}

const char* verdict_word(test_case::verdict_t v) {
    return v == test_case::pass ? "pass" : v == test_case::fail ? "fail" : "error";
}

} // namespace

void write_junit(std::ostream& out, const std::vector<test_case>& cases, double seconds) {
    size_t failures = 0, errors = 0;
    for (const test_case& c : cases) {
        // The comparison adds 0 or 1. The totals are needed before the first element is written,
        // hence a pass of its own over the cases.
        failures += c.verdict == test_case::fail;
        errors += c.verdict == test_case::error;
    }
    // There is a single suite, so the outer and the inner element carry the same attributes.
    const std::string counts = "tests=\"" + std::to_string(cases.size()) + "\" failures=\"" +
                               std::to_string(failures) + "\" errors=\"" + std::to_string(errors) +
                               "\" skipped=\"0\" time=\"" + fixed_text(seconds, 3) + "\"";
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<testsuites name=\"vartab test\" " << counts << ">\n";
    out << "  <testsuite name=\"vartab test\" " << counts << ">\n";
    for (const test_case& c : cases) {
        const auto [classname, name] = junit_names(c.file);
        out << "    <testcase classname=\"" << xml_text(classname) << "\" name=\"" << xml_text(name)
            << "\" file=\"" << xml_text(c.file) << "\" time=\"" << fixed_text(c.seconds, 3) << "\"";
        // Only a passing case without output can be a self-closing element; a passing one with
        // output still needs a body for its system-err.
        if (c.verdict == test_case::pass && c.output.empty()) {
            out << "/>\n";
            continue;
        }
        out << ">\n";
        if (c.verdict != test_case::pass) {
            const char* element = c.verdict == test_case::fail ? "failure" : "error";
            // The reason goes into an attribute and the details into the element's text. Both pass
            // through xml_text, which also covers quotes and line ends, so one escaping serves
            // both places.
            out << "      <" << element << " message=\"" << xml_text(c.reason) << "\" type=\""
                << xml_text(c.kind) << "\">" << xml_text(c.details) << "</" << element << ">\n";
        }
        if (!c.output.empty())
            out << "      <system-err>" << xml_text(c.output) << "</system-err>\n";
        out << "    </testcase>\n";
    }
    out << "  </testsuite>\n</testsuites>\n";
}

void write_test_json(std::ostream& out, const std::vector<test_case>& cases, double seconds) {
    size_t passed = 0;
    json_writer j(out);
    j.begin_object();
    j.key("cases").begin_array();
    for (const test_case& c : cases) {
        passed += c.verdict == test_case::pass;
        j.begin_object();
        j.key("file").value(c.file);
        j.key("result").value(verdict_word(c.verdict));
        // Kind and reason are written for every case, as null when empty, so that a reader finds
        // the same keys whatever the verdict.
        j.key("kind");
        if (c.kind.empty())
            j.null_value();
        else
            j.value(c.kind);
        j.key("reason");
        if (c.reason.empty())
            j.null_value();
        else
            j.value(c.reason);
        j.key("seconds").value(c.seconds);
        // A case that could not be planned has no points and gets an empty array here.
        j.key("points").begin_array();
        // p indexes the outcomes and the plan's points alike, so c.points must stay in plan order
        // and may not be longer than plan.points.
        for (size_t p = 0; p < c.points.size(); p++) {
            const point_outcome& x = c.points[p];
            j.begin_object();
            j.key("inputs").begin_object();
            // A plan point holds one index per sweep, not the values themselves: a point {1, 0}
            // means the second value of the first sweep and the first value of the second.
            for (size_t k = 0; k < c.plan.sweeps.size(); k++)
                j.key(c.plan.sweeps[k].name).value(c.plan.sweeps[k].values[c.plan.points[p][k]]);
            j.end_object();
            j.key("status").value(outcome_word(x.outcome.kind));
            j.key("message");
            // A message is given only for a point that did not run to its end; mismatches of a
            // point that ran are found under "expected".
            if (x.outcome.kind == run_outcome::ran)
                j.null_value();
            else
                j.value(x.outcome.message);
            j.key("expected");
            write_checks_json(j, x.checks);
            j.end_object();
        }
        j.end_array();
        j.key("output").value(c.output);
        j.end_object();
    }
    j.end_array();
    j.key("summary").begin_object();
    j.key("cases").value(static_cast<int64_t>(cases.size()));
    j.key("passed").value(static_cast<int64_t>(passed));
    // Failed covers both the fail and the error verdicts: of 5 cases with 3 passed, 1 fail and 1
    // error, this gives 2, where the JUnit file counts 1 failure and 1 error.
    j.key("failed").value(static_cast<int64_t>(cases.size() - passed));
    j.key("seconds").value(seconds);
    j.end_object();
    j.end_object();
    j.finish();
}

} // namespace vtool
