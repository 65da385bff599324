// The child's placing of values in the layout (run_place.cpp).
#ifndef ORCARUTL_TOOLS_VARTAB_RUN_PLACE_H
#define ORCARUTL_TOOLS_VARTAB_RUN_PLACE_H

#include "tools/vartab/run.h"

#include <string>
#include <vector>

namespace vtool {

struct slot_place {
    int32_t kind = 0;
    int32_t index = 0; // 1-based
};

// The slot of a variable by name and element (from 1); throws failure "WHERE: ..." when the
// table has none: no variable of that name (with the names declared), a structure, an element
// beyond the array, or a list for a variable in no array.
slot_place locate(vartab_handle table, const std::string& where, const std::string& name,
                  int32_t element);
// Refuses (failure "WHERE: ...") a value that does not fit the variable's kind; an expected
// value (expected true) of a Real may also be "NaN", of an Integer any whole number.
void check_kind(const std::string& where, const std::string& name, int32_t kind,
                const json_value& j, bool expected);
// Where a value was given: "FILE:LINE", or its origin (a sweep).
std::string where_of(const block_spec& b, const block_value& v);
// The block file's values with the overrides after them; an override replaces the block file's
// value of the same variable and element.
std::vector<block_value> merged_values(const block_spec& block,
                                       const std::vector<block_value>& overrides);
// The Integer scalars among the values that dimension arrays, with their values: the layout
// follows them. Throws failure for a value outside 0..max_count.
std::vector<integer_setting> integer_settings(vartab_handle table, const block_spec& b,
                                              const std::vector<block_value>& values);

} // namespace vtool

#endif
