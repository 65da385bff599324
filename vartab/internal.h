// Short helpers of the variable table library, private to it: the steps its builds, counts and
// synchronisations share. What the layers above may use too (records from handles, the work
// heap, the rule by which a node belongs to a row) is in detail.h, which this header includes.
#ifndef ORCARUTL_VARTAB_INTERNAL_H
#define ORCARUTL_VARTAB_INTERNAL_H

#include "vartab/detail.h"

namespace vartab_detail {

// The handles a table's row array holds: its recorded capacity (a record that has none, as
// before capacities were kept, holds row_count handles, one after its last row went); 0 while
// there is no array.
inline int32_t row_array_capacity(const var_table* t) {
    if (t->rows == 0) return 0;
    if (t->row_capacity > 0) return t->row_capacity;
    return t->row_count > 0 ? t->row_count : 1;
}

// The allocated size of a table's row array, as its release needs it.
inline int32_t row_array_size(const var_table* t) {
    return row_array_capacity(t) * static_cast<int32_t>(sizeof(vartab_handle));
}

// Stores one answer of a configuration function into the row, as vartab_set_config_cell does
// once it has the host's low-byte position; a column outside 0..7 stores nothing.
void store_config_cell(var_row* r, int32_t column, int32_t value, int32_t low_byte_position);

// Length of a node's name or text block (the text and its NUL).
int32_t text_block_size(vartab_handle text);

// Compares a leaf with its slot as a synchronisation does (equal: both without a value, or the
// same kind and value; integers and doubles as numbers, so a NaN is never equal; texts by
// handle). Equal: changed 0. Otherwise changed 1 and the slot takes the leaf's has_value and,
// when it has one, its kind and value. Answers changed.
int32_t refresh_slot(const var_node* leaf, value_slot* s);

// Puts a size query in force unconditionally (null: the default) and answers the one before.
vartab_size_query_fn replace_size_query(vartab_size_query_fn query);

// vartab_new_node, vartab_init_structure_node and vartab_fill_value_leaf for the builds, which
// take note of the change in their table themselves.
vartab_handle new_node_of_row(vartab_handle row, vartab_handle parent, int32_t index);
int32_t init_structure(vartab_handle node, const char* name, int32_t dim_code,
                       vartab_handle parent);
int32_t fill_leaf(vartab_handle node, const char* name, int32_t dim_code, int32_t kind, int32_t io,
                  vartab_handle parent);

// What a build from the root does to arrays that one Integer row dimensions, when nothing else
// in the tree would change (their elements record no count and ask the host nothing):
// arrays[i], the node of the row at positions[i] (in row order), gets count elements and has
// them made again as a build makes them; the table's shape moves on and its build state is as
// such a build leaves it. nodes: the nodes of the tree now, the budget's start. Answers as
// vartab_build_tree: 0, -1 (memory; the arrays before it are done, the one that failed keeps
// what it had made) or VARTAB_BUILD_REFUSED.
int32_t resize_counted_arrays(vartab_handle table, const vartab_handle* arrays,
                              const int32_t* positions, int32_t n, int32_t count, int64_t nodes);

// vartab_count_slots without any note in the table's derived state (the synchronisation's own).
void count_slots_below(vartab_handle node, vartab_handle table, slot_work* work);
// The same for a count whose arrays were grown beforehand: grown[k], when 0 or more, is the
// length kind k's array now has; its slots from the table's slot count on are filled as new.
void count_slots_grown(vartab_handle node, vartab_handle table, slot_work* work,
                       const int32_t* grown);
// The value leaves of each kind below a structure node, as a count numbers them (kinds other
// than 0, 1, 2 left out); answers their sum.
int64_t leaves_by_kind(vartab_handle node, int32_t counts[VARTAB_KINDS]);

// 1 when the row's own node is a value leaf (scalar, not a Struct).
inline int32_t row_is_value(const var_row* r) {
    return r->type != VARTAB_TYPE_STRUCT && r->dimension == VARTAB_DIM_SCALAR;
}

} // namespace vartab_detail

#endif
