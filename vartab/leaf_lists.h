// The value leaves of a table's tree in list order: the leaves of each kind in slot order and
// the input and output lists in pre-order, so that the leaf at a position of a list is one step
// away instead of a walk along sibling chains. One block from the alloc hook, named by the
// table's walks handle, made on first demand for a tree of more than small_tree leaves and
// released with the table.
//
// The lists answer only what the counter-guided walk would: they are made for one shape
// generation of the table and one root, and only when every structure node's counters equal what its subtree
// holds (the walk follows the counters, so where they disagree it may answer otherwise); in
// every other case the caller walks.
#ifndef ORCARUTL_VARTAB_LEAF_LISTS_H
#define ORCARUTL_VARTAB_LEAF_LISTS_H

#include "vartab/vartab.h"

namespace vartab_detail {

enum leaf_list {
    list_integer = 0,
    list_real = 1,
    list_char = 2,
    list_inputs = 3,
    list_outputs = 4
};
constexpr int32_t leaf_list_count = 5;

// Trees of at most this many leaves are walked: lists would save them little.
constexpr int32_t small_tree = 128;

// The leaf at position n of the list, or 0 when n is outside it; *answered is false when the
// lists cannot answer and the caller must walk.
vartab_handle leaf_lists_find(vartab_handle table, leaf_list list, int32_t n, bool* answered);
// Releases the table's lists (table destruction).
void leaf_lists_release(vartab_handle table);

} // namespace vartab_detail

#endif
