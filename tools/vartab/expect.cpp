// A number passes when |got - expected| <= abs + rel * |expected|, an expected "NaN" when the
// Real is NaN, a text when it is the same text (the host's trailing blanks dropped).
#include "tools/vartab/expect.h"
#include "tools/report/json.h"
#include "tools/vartab/value_text.h"

#include <cmath>
#include <cstdio>

namespace vtool {

namespace {

// Drops trailing blanks only; leading blanks and tabs stay, and an all-blank text becomes empty.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The slot's kind picks the comparison, not the JSON type of the expected value. Only the expected
// text is trimmed here; the got text is compared as it stands.
bool passes(const run_slot& s, const run_value& v, const expected_value& e) {
    const json_value& j = e.value;
    if (s.kind == VARTAB_TYPE_CHAR) return v.has_text && v.text == trimmed(j.text);
    const double got = s.kind == VARTAB_TYPE_INTEGER ? static_cast<double>(v.integer) : v.real;
    // An integer slot never satisfies this, since a converted integer is not NaN.
    if (j.kind == json_value::string) return std::isnan(got); // "NaN"
    if (std::isnan(got)) return false;
    // With expected 200, abs 0.5 and rel 0.01 the tolerance is 0.5 + 2 = 2.5, so 197.5 to 202.5
    // passes. With expected 0 the relative part vanishes and abs alone decides.
    return std::fabs(got - j.number_value) <= e.abs + e.rel * std::fabs(j.number_value);
}

std::string label(const expected_value& e) {
    std::string s = e.name + "(" + std::to_string(e.element) + ")";
    if (e.call > 0) s += " after call " + std::to_string(e.call);
    return s;
}

// Quotes the text as passes() compared it, without its trailing blanks.
std::string expected_text(const run_slot& s, const expected_value& e) {
    if (s.kind == VARTAB_TYPE_CHAR) return json_quote(trimmed(e.value.text));
    if (e.value.kind == json_value::string) return "NaN";
    return e.value.text;
}

} // namespace

std::vector<expect_check> check_expected(const block_spec& block, const run_result& result) {
    std::vector<expect_check> out;
    // The two lists run in parallel: result.expected[i] is the index of the slot that
    // block.expect[i] names, and it serves both result.slots and the values of each state.
    for (size_t i = 0; i < block.expect.size() && i < result.expected.size(); i++) {
        const expected_value& e = block.expect[i];
        const run_slot& s = result.slots[static_cast<size_t>(result.expected[i])];
        expect_check c;
        // Points into the block, which must therefore outlive the checks; write_checks_json reads
        // through it.
        c.expected = &e;
        // Call 0 means the last state. With 4 states (3 calls), call 0 and call 3 both read index
        // 3, while call 4 is reported as no such call.
        const size_t state = e.call == 0 ? result.states.size() - 1 : static_cast<size_t>(e.call);
        if (state >= result.states.size()) {
            c.got = "(no such call)";
            c.mismatch = label(e) + ": the run made " + std::to_string(result.states.size() - 1) +
                         " calls";
            out.push_back(c);
            continue;
        }
        const run_value& v = result.states[state][static_cast<size_t>(result.expected[i])];
        c.has_value = true;
        c.slot = s;
        c.value = v;
        c.got = value_text(s, v);
        c.passed = passes(s, v, e);
        if (!c.passed) {
            c.mismatch = label(e) + ": got " + c.got + ", expected " + expected_text(s, e);
            // Tolerances are named only where they took part in the comparison, so not for texts
            // or an expected NaN.
            if (s.kind != VARTAB_TYPE_CHAR && e.value.kind == json_value::number)
                c.mismatch += " (tolerance abs " + short_text(e.abs) + ", rel " +
                              short_text(e.rel) + ")";
        }
        out.push_back(c);
    }
    return out;
}

size_t failed_checks(const std::vector<expect_check>& checks) {
    size_t n = 0;
    for (const expect_check& c : checks)
        n += !c.passed;
    return n;
}

void write_checks_json(json_writer& j, const std::vector<expect_check>& checks) {
    j.begin_array();
    for (const expect_check& c : checks) {
        const expected_value& e = *c.expected;
        j.begin_object();
        j.key("name").value(e.name);
        j.key("element").value(static_cast<int64_t>(e.element));
        j.key("call");
        // Call 0, the end of the run, is written as null.
        if (e.call == 0)
            j.null_value();
        else
            j.value(static_cast<int64_t>(e.call));
        j.key("expected");
        if (e.value.kind == json_value::number)
            j.value(e.value.number_value);
        else
            j.value(e.value.text);
        j.key("got");
        // A check whose call was not made has no value to write.
        if (!c.has_value)
            j.null_value();
        else
            write_value_json(j, c.slot, c.value);
        j.key("abs").value(e.abs);
        j.key("rel").value(e.rel);
        j.key("pass").value(c.passed);
        if (!c.passed) j.key("mismatch").value(c.mismatch);
        j.end_object();
    }
    j.end_array();
}

} // namespace vtool
