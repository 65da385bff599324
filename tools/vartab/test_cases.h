// `vartab test`: block files run as test cases (cmd_test.cpp), their results as JUnit XML
// (test_junit.cpp) and JSON.
#ifndef ORCARUTL_TOOLS_VARTAB_TEST_CASES_H
#define ORCARUTL_TOOLS_VARTAB_TEST_CASES_H

#include "tools/vartab/run_sweep.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace vtool {

struct test_case {
    std::string file;
    enum verdict_t { pass, fail, error } verdict = pass; // fail: expected values; error: the rest
    std::string reason;  // why it did not pass, one line
    std::string kind;    // of a failure: "expected values", "crashed", "timed out", ...
    std::string details; // every mismatch or message, a line each
    std::string output;  // the model's own output, all points
    double seconds = 0;
    // What ran: the plan and each point's outcome (none when the case could not be planned).
    bool planned = false;
    block_spec block;
    run_plan plan;
    std::vector<point_outcome> points;
};

// The block files that the arguments name: files as given, and the *.json files below each
// directory, in name order. Throws failure for an argument that is neither.
std::vector<std::string> case_files(const std::vector<std::string>& args);

void write_junit(std::ostream& out, const std::vector<test_case>& cases, double seconds);
void write_test_json(std::ostream& out, const std::vector<test_case>& cases, double seconds);

} // namespace vtool

#endif
