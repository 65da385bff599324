// Test helpers over variable tables: make a table from row specs, print its tree and slots,
// reach a node by a dotted path, check the tree's links, and set leaf values directly (as the
// by-name operations will).
#ifndef ORCARUTL_TESTS_SUPPORT_TABLE_BUILDER_H
#define ORCARUTL_TESTS_SUPPORT_TABLE_BUILDER_H

#include "vartab/vartab.h"

#include <string>
#include <vector>

namespace table_builder {

struct row_spec {
    const char* name;
    int32_t type;      // VARTAB_TYPE_*
    int32_t dimension; // VARTAB_DIM_* or the id (= position here) of an Integer row
    int32_t depth;
    int32_t io = VARTAB_IO_INPUT;
};

// A table with the rows appended in order (row ids equal positions), or 0 when any step fails.
vartab_handle make_table(int32_t table_id, const std::vector<row_spec>& rows);

// The tree as text: structures "name{...}", arrays "name[...]" (elements by their names),
// leaves "name=value" with value "-" (none), an integer, a real (%g), or "text" in quotes;
// members separated by ",". The root prints as its children only. "" without a tree.
std::string dump_tree(vartab_handle table);
// The slot arrays: "i[...] r[...] c[...]", each slot as its value ("-" without), "*" after a
// slot whose changed flag is 1.
std::string dump_slots(vartab_handle table);
// The counters of a structure node: "leaves/inputs/outputs/int/real/char".
std::string dump_counters(vartab_handle node);

// The node reached from the root by names joined with "." ("S.0.M"; "" is the root), or 0.
vartab_handle node_at(vartab_handle table, const char* path);

// "" when every child's parent is its node, every element node is named by its index and
// every name block is text; otherwise the first problem found.
std::string check_tree(vartab_handle table);

// Set a leaf's value in place (has_value 1); a text gets a new block, the old one released.
void set_int(vartab_handle leaf, int32_t v);
void set_real(vartab_handle leaf, double v);
bool set_text(vartab_handle leaf, const char* text);

} // namespace table_builder

#endif
