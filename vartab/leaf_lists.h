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

#include "vartab/detail.h"

namespace vartab_detail {

// Trees of at most this many leaves are walked: lists would save them little.
constexpr int32_t small_tree = 128;

// The lists and leaf_lists_find, which the layers above use too, are declared in detail.h.

// Releases the table's lists (table destruction).
void leaf_lists_release(vartab_handle table);

} // namespace vartab_detail

#endif
