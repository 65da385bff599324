// What a child of `vartab run` hands back (run_child.cpp writes it, the parent reads it): the
// slots of the layout, their values after registration and after each call, where the block
// file's expected values and the sweep's values lie, or the message of a run that could not
// be made. In the wire form of wire.h.
#ifndef ORCARUTL_TOOLS_VARTAB_RUN_RESULT_H
#define ORCARUTL_TOOLS_VARTAB_RUN_RESULT_H

#include <cstdint>
#include <string>
#include <vector>

namespace vtool {

struct run_slot {
    int32_t kind = 0;  // 0 integer, 1 real, 2 string
    int32_t index = 0; // 1-based in the block's array of its kind
    std::string path;
    int32_t io = 0;
};
struct run_value {
    int64_t integer = 0;
    double real = 0;
    bool has_text = false;
    std::string text;
};
// A slot of the layout by its place in run_result::slots.
using slot_number = int32_t;

struct run_result {
    std::string trouble;      // not empty: the run could not be made, and why
    std::string registration; // the routine that registered; empty: the runner did
    std::vector<run_slot> slots;
    std::vector<std::vector<run_value>> states; // [0] after registration, [k] after call k
    std::vector<slot_number> expected;          // of each expected value of the block file
    std::vector<slot_number> overrides;         // of each value the plan sets (sweep points)
};

std::string encode_result(const run_result& r);
// Throws failure for a text that is no whole result.
run_result decode_result(const std::string& text);

} // namespace vtool

#endif
