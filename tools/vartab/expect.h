// The expected values of a block file, compared with what a run gave (expect.cpp).
#ifndef ORCARUTL_TOOLS_VARTAB_EXPECT_H
#define ORCARUTL_TOOLS_VARTAB_EXPECT_H

#include "tools/vartab/run.h"
#include "tools/vartab/run_result.h"

#include <string>
#include <vector>

namespace vtool {

class json_writer;

struct expect_check {
    const expected_value* expected = nullptr;
    bool passed = false;
    bool has_value = false; // the call it names was made
    run_slot slot;
    run_value value;
    std::string got;      // the value as the text report prints it
    std::string mismatch; // "NAME(ELEMENT): got X, expected Y (tolerance abs A, rel R)"
};

// Every expected value of the block, in file order, against the run's result (whose
// `expected` places them).
std::vector<expect_check> check_expected(const block_spec& block, const run_result& result);
size_t failed_checks(const std::vector<expect_check>& checks);
// The checks as a JSON array of {name, element, call, expected, got, abs, rel, pass}.
void write_checks_json(json_writer& j, const std::vector<expect_check>& checks);

} // namespace vtool

#endif
