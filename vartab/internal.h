// Short helpers of the variable table library, private to it: the steps its builds, counts and
// synchronisations share. What the layers above may use too (records from handles, the work
// heap, the rule by which a node belongs to a row) is in detail.h, which this header includes.
#ifndef ORCARUTL_VARTAB_INTERNAL_H
#define ORCARUTL_VARTAB_INTERNAL_H

#include "vartab/detail.h"

namespace vartab_detail {

// The tree nodes of every table of the process, and the most that they may hold together
// (element_budget.cpp): a build that would pass the budget is refused as one that would pass
// VARTAB_MAX_ELEMENTS.
extern int64_t live_nodes;
extern int64_t element_budget;
// Takes the budget from the environment (VARTAB_ELEMENT_BUDGET_VARIABLE) again, or its default.
void read_element_budget();

// Every node block is had and released through these, which keep live_nodes.
inline vartab_handle node_alloc() {
    const vartab_handle h = hook_alloc(static_cast<int32_t>(sizeof(var_node)));
    if (h != 0) ++live_nodes;
    return h;
}
inline void node_release(vartab_handle h) {
    if (h == 0) return;
    hook_free(h, static_cast<int32_t>(sizeof(var_node)));
    --live_nodes;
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

// Stores one answer of a configuration function into the row, as vartab_set_config_cell does
// once it has the host's low-byte position; a column outside 0..7 stores nothing.
void store_config_cell(var_row* r, int32_t column, int32_t value, int32_t low_byte_position);

// Length of a node's name or text block (the text and its NUL).
int32_t text_block_size(vartab_handle text);

// The two steps of refresh_slot_from, for a caller that has stores of its own to make between
// them: slot_holds only reads the slot (is it equal to a leaf of that kind, has_value and
// value?), refresh_slot_to only writes it.
inline bool slot_holds(const value_slot* s, int32_t kind, int32_t has_value,
                       const vartab_value& value) {
    if (has_value) [[likely]]
        return s->has_value == 1 && s->kind == kind && same_value(kind, value, s->value);
    return !s->has_value;
}
inline int32_t refresh_slot_to(value_slot* s, bool equal, int32_t kind, int32_t has_value,
                               const vartab_value& value) {
    if (equal) {
        s->changed = 0;
        return 0;
    }
    s->changed = 1;
    s->has_value = has_value;
    if (has_value) {
        s->kind = kind;
        s->value = value;
    }
    return 1;
}

// Compares a leaf with its slot as a synchronisation does (equal: both without a value, or the
// same kind and the same value by same_value, detail.h). Equal: changed 0. Otherwise changed 1
// and the slot takes the leaf's has_value and, when it has one, its kind and value. Answers
// changed.
// The same for a leaf of that kind, has_value and value. Inline: every synchronisation runs it
// once per leaf, and a set once (then with what it stored, its constants folded).
inline int32_t refresh_slot_from(value_slot* s, int32_t kind, int32_t has_value,
                                 const vartab_value& value) {
    return refresh_slot_to(s, slot_holds(s, kind, has_value, value), kind, has_value, value);
}
inline int32_t refresh_slot(const var_node* leaf, value_slot* s) {
    return refresh_slot_from(s, leaf->u.leaf.kind, leaf->u.leaf.has_value, leaf->u.leaf.value);
}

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
// arrays[i], the node of the row at positions[i] (in row order), now of old_counts[i] elements,
// gets count elements and has them made again as a build makes them; the table's shape moves on
// and its build state is as such a build leaves it. nodes: the nodes of the tree now. The new
// elements are counted first (precount_array): past VARTAB_MAX_ELEMENTS or the process's budget
// the answer is VARTAB_BUILD_REFUSED with *untouched true and nothing changed. Otherwise answers
// as vartab_build_tree: 0, -1 (memory; the arrays before it are done, the one that failed keeps
// what it had made) or VARTAB_BUILD_REFUSED (the build's own limits).
int32_t resize_counted_arrays(vartab_handle table, const vartab_handle* arrays,
                              const int32_t* positions, const int32_t* old_counts, int32_t n,
                              int32_t count, int64_t nodes, bool* untouched);

struct row_positions;
struct host_tape;

// Where a build starts, as its count found it (tree_counted.cpp hands it to the build).
constexpr int32_t unknown_start_row = -2;
struct build_start {
    int32_t own = unknown_start_row; // the row of the start node (start_row_of), when known
    int64_t nodes = -1;              // the nodes of the table's tree, when counted
    row_positions* ids = nullptr;    // the rows' positions, for the build to use and release
    int64_t allowance = 0;           // the nodes by which the build may pass the process's budget:
                                     // a tree the caller releases once the build has succeeded
};
// The row a build from the node (not the root, not an element) takes for it: the row found down
// its way from the root, else the first row of its name if it still fits the node; -1: none
// (the build leaves the node as it is).
int32_t start_row_of(vartab_handle table, vartab_handle node);
// The build of vartab_build_tree alone, without its count: what the count is checked against,
// and what build_counted runs once the count has let it.
int32_t build_tree_only(vartab_handle table, vartab_handle start, value_cursor* cursor,
                        const build_start& from);

// The nodes of the subtree that a build leaves under node, its own included (node 0: the whole
// tree, the root included), counted without making any (tree_precount.cpp): node is the start
// of vartab_build_tree (no element), own its row (start_row_of, 0 or more); fresh counts the
// build as one that reuses no node. The count stops as soon as it would pass limit. Answers the
// count, VARTAB_BUILD_REFUSED (past limit, or a row too deep), -1 (work memory ran out) or
// count_lost: no count (a host answer it could not know, the table changed by a host's
// answer, searches past their bound), when the build decides alone. The host's answers are
// recorded on tape in the order the build will ask them; ids are the row positions looked up.
constexpr int64_t count_lost = -3;
int64_t precount_build(vartab_handle table, vartab_handle node, int32_t own, bool fresh,
                       const value_cursor* cursor, int64_t limit, host_tape* tape,
                       row_positions* ids);
// The same for the array node of the row at pos given n elements, as resize_counted_arrays
// gives them, for arrays whose elements hold no Integer that any row counts by and ask the host
// nothing: the array's node and its elements with their members.
int64_t precount_array(vartab_handle table, int32_t pos, int32_t n, vartab_handle array,
                       int64_t limit);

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
