// Short helpers of the variable table library: handle to record through the deref hook, the
// work heap of short-lived buffers, and the rule by which a node belongs to a row.
//
// A pointer got from a handle is valid only until the next alloc or realloc hook call (a
// replacement allocator may move every block then); code re-derefs after each such call.
#ifndef ORCARUTL_VARTAB_INTERNAL_H
#define ORCARUTL_VARTAB_INTERNAL_H

#include "vartab/vartab.h"

#include <stddef.h>

namespace vartab_detail {

// The hooks in force (vartab_hooks answers their address), read directly on the paths that run
// at every call.
extern host_hooks hooks_in_force;

// The default deref hook: a handle from the default alloc is the block's address.
void* handle_address(vartab_handle block);

// Every record is reached through here, so the default hook is answered without its call; a
// replaced hook is called for every handle.
inline void* deref(vartab_handle h) {
    if (hooks_in_force.deref == handle_address) return reinterpret_cast<void*>(h); // 0: null
    return h ? hooks_in_force.deref(h) : nullptr;
}
inline var_table* table_of(vartab_handle h) {
    return static_cast<var_table*>(deref(h));
}
inline var_row* row_of(vartab_handle h) {
    return static_cast<var_row*>(deref(h));
}
inline var_node* node_of(vartab_handle h) {
    return static_cast<var_node*>(deref(h));
}
inline value_slot* slots_of(vartab_handle h) {
    return static_cast<value_slot*>(deref(h));
}
inline vartab_handle* handles_of(vartab_handle h) {
    return static_cast<vartab_handle*>(deref(h));
}
inline vartab_handle hook_alloc(int32_t size) {
    return hooks_in_force.alloc(size);
}
inline void hook_free(vartab_handle h, int32_t size) {
    if (h) hooks_in_force.free(h, size);
}

// The row handle at a position, or 0 (no row array, position out of range).
inline vartab_handle row_at(const var_table* t, int32_t position) {
    if (t == nullptr || t->rows == 0 || position < 0 || position >= t->row_count) return 0;
    return handles_of(t->rows)[position];
}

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

// The general-purpose heap behind the short-lived work buffers of one call (the list of new
// slots, the count table of a large build). Tests replace the entries to make them fail.
struct work_heap {
    void* (*malloc)(size_t size);
    void* (*realloc)(void* block, size_t size);
    void (*free)(void* block);
};
extern work_heap work_heap_fns;

inline void* work_malloc(size_t size) {
    return work_heap_fns.malloc(size);
}
inline void* work_realloc(void* block, size_t size) {
    return work_heap_fns.realloc(block, size);
}
inline void work_free(void* block) {
    if (block) work_heap_fns.free(block);
}

// A row's name as NUL-terminated text, even when its 20-byte field holds no NUL.
struct row_name {
    char text[VARTAB_ROW_NAME_SIZE + 1];
};
row_name name_of_row(const var_row* r);

// Stores one answer of a configuration function into the row, as vartab_set_config_cell does
// once it has the host's low-byte position; a column outside 0..7 stores nothing.
void store_config_cell(var_row* r, int32_t column, int32_t value, int32_t low_byte_position);

// Length of a node's name or text block (the text and its NUL).
int32_t text_block_size(vartab_handle text);

// 1 when the node can serve as the node of the row: same name, and a value leaf of the row's
// type for a scalar non-Struct row, a structure node for any other row.
int32_t node_fits_row(const var_node* n, const var_row* r);

// A new root as every rebuild makes it: a structure node "$TOP$" with no parent, siblings or
// children, dim_code -1 and counters zero; 0 when it cannot be allocated.
vartab_handle new_root();

// Gives a value leaf of kind 2 its own copy of the text (and has_value), releasing the text it
// held. Answers false, with the leaf unchanged, when the copy cannot be allocated.
bool replace_leaf_text(vartab_handle leaf, const char* text, int32_t has_value);

// Whether two values of a kind are the same: integers as numbers, doubles bit for bit (a NaN
// that keeps its bits is unchanged, a NaN that becomes a number or -0 that becomes +0 is a
// change), texts by handle. Every decision of what reaches the host rests on this.
bool same_value(int32_t kind, const vartab_value& a, const vartab_value& b);

// Compares a leaf with its slot as a synchronisation does (equal: both without a value, or the
// same kind and the same value by same_value). Equal: changed 0. Otherwise changed 1 and the slot takes the leaf's has_value and,
// when it has one, its kind and value. Answers changed.
int32_t refresh_slot(const var_node* leaf, value_slot* s);

// Puts a size query in force unconditionally (null: the default) and answers the one before.
vartab_size_query_fn replace_size_query(vartab_size_query_fn query);

// vartab_free_tree for callers that know the table and take note of the change themselves;
// answers the number of nodes it released.
int64_t release_tree(vartab_handle start);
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
