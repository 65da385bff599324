// The derived state of a table: its name index, its generations and the record of its last
// synchronisation. It all belongs to the table (fields of var_table and one block named by its
// index handle), so work on one table never makes another table's index stale or costs it
// anything.
//
// The name index answers the by-name operations at a cost that does not grow with the table.
// For the tree under the table's root it holds
//   - every name with the first node of that name in pre-order (the node the plain search finds),
//   - for every structure node that is not an array, its first child of each name,
//   - for every array, its chain of elements in order, so element k is one step away,
//   - for every value leaf, its slot index (pre-order count of leaves of its kind before it),
//   - for every node, whether the walk down from the root by names reaches it again (then a
//     reference to it, or to an element of it, needs no walk at all).
//
// States and the functions that move between them. Two invariants rest on them: a name index is
// used only while it describes the tree (FRESH), and a set pushes its one slot without the walk
// only while every other slot equals its leaf (CLEAN).
//
//   Index: ABSENT (no block) -> FRESH     index_for_lookup (block made, tree walked at the
//                                         table's shape_gen), by the first operation that needs
//                                         it: a lookup by name (slot, set, value, element count),
//                                         whose Integer set may then skip its rebuild; and
//                                         index_after_sync for a tree of at most
//                                         eager_index_leaves leaves
//          FRESH  -> STALE                table_shape_changed: every build entry point, the
//                                         count of a node, vartab_free_slots, a commit; and
//                                         acknowledge_marks, when the root carries a mark that
//                                         a node operation without its table left (mark_tree:
//                                         vartab_free_tree, a node filled under a parent,
//                                         vartab_take_matching_node, vartab_note_node_change)
//          STALE  -> FRESH                index_for_lookup (rebuilt, in its block when it fits)
//                                         and index_after_sync for a tree of at most
//                                         eager_index_leaves leaves
//          any    -> ABSENT               index_release (table destroyed; no memory for it)
//     A synchronisation of a larger tree builds no index: it leaves an ABSENT index absent and a
//     STALE one stale (its record UNCLEAN), so a large table that is only rebuilt and
//     synchronised never pays for one, and its first lookup by name builds it.
//   Sync record (in the index block):
//          UNCLEAN -> CLEAN               index_after_sync, after a full synchronisation that
//                                         found (or made) the index FRESH and completed with no
//                                         NaN and at most max_dirty_slots flags left set (an index
//                                         built since the last synchronisation starts UNCLEAN: its
//                                         first set walks the whole tree and records)
//          CLEAN  -> CLEAN                index_push_alone (a Real, text or Integer leaf set by
//                                         name, its one slot pushed as the walk would)
//          CLEAN  -> UNCLEAN              table_values_changed (a count, slots freed) and every
//                                         shape change; and while value references are out
//                                         (EXPOSED) the record is not used at all
//   References: NONE -> EXPOSED           expose_leaves: vartab_value_by_name (both flavours),
//                                         vartab_io_value; a caller may write through them
//          EXPOSED -> NONE                only a new root (vartab_rebuild, a commit that makes
//                                         one): until then every set walks the whole tree
//   Build state (var_table.built_gen, built_rows_gen):
//          AS_BUILT                       the tree is exactly what a build from the rows gives
//                                         with the current values (host counts aside): set by a
//                                         complete build from the root (mark_as_built), kept by
//                                         an Integer set that changes no count, and set again
//                                         by one whose count changes only arrays beside it
//                                         (resize_counted_arrays)
//          AS_BUILT -> UNKNOWN            any other build or shape change (a build from a node
//                                         may leave arrays elsewhere behind the counts it met),
//                                         rows edited (rows_changed), references
//                                         EXPOSED
//     Only AS_BUILT lets an Integer set skip the rebuild under its parent, or rebuild only the
//     arrays it dimensions (lookup_set_int.cpp).
//
// Nothing here is process-wide: a node operation that does not know its table marks the root of
// the tree the node hangs in (its n_leaves, which only the counters' own walk reads), and the
// table notices the mark the next time it is used.
#ifndef ORCARUTL_VARTAB_LOOKUP_INDEX_H
#define ORCARUTL_VARTAB_LOOKUP_INDEX_H

#include "vartab/internal.h"

namespace vartab_detail {

// One slot that the last synchronisation left with its changed flag set.
struct dirty_slot {
    int32_t kind;
    int32_t slot;
};

// The most flagged slots the state of a synchronisation keeps; more and the next set of a
// value walks the whole tree again.
constexpr int32_t max_dirty_slots = 8;

// The header of the index block; the tables follow it at the given byte offsets.
struct lookup_index {
    int32_t block_size;   // the block's allocated size, for its release
    int32_t positions_ok; // 1 when the slot indices equal what the plain count answers
    uint64_t built_at;    // the table's shape_gen at the build
    vartab_handle root;   // the root it indexes
    uint32_t node_cap, name_cap, child_cap; // entries of each table (name_cap a power of 2)
    int32_t nodes_at, names_at, children_at, elements_at, hosts_at;
    int32_t n_hosts; // arrays whose count the host answers, in pre-order
    int32_t n_nodes; // nodes of the indexed tree, the root included
    // The state of the table's last full synchronisation: clean when it completed, found no
    // NaN, and left at most max_dirty_slots changed flags set (listed in dirty).
    int32_t sync_clean;
    int32_t n_dirty;
    uint64_t synced_shape;  // the table's shape_gen then
    uint64_t synced_values; // the table's value_gen then
    dirty_slot dirty[max_dirty_slots];
};

// What the index knows of one node. pre and last number the node and the last node of its
// subtree in pre-order, so the nodes below it are those numbered pre+1 .. last.
struct node_entry {
    vartab_handle node;
    int32_t slot;        // value leaf: its slot index; -1 otherwise
    int32_t first_slot;  // array of leaves of one kind: its first element's slot
    int32_t elements_at; // array: its first element in the element list
    int32_t elements_n;  // array: its number of elements
    int32_t pre, last;   // pre-order numbers of the node and of its subtree's end
    int16_t way;         // names on its way from the root (its own and the root's too), at most
                         // VARTAB_MAX_WAY_NAMES + 1 (a longer way counts as that)
    int8_t kind;         // value leaf: its kind; array of leaves of one kind: theirs; else -1
    int8_t direct;       // 1 when the walk down from the root by names reaches it
    int8_t counts;       // Integer scalar whose name some row's dimension names
};

// ---- per-table generations and marks (lookup_state.cpp; the notices that the layers above
// send too, table_shape_changed, rows_changed, mark_tree, note_counted and expose_leaves, are
// declared in detail.h)

// The table's leaf values or slots may have changed outside a synchronisation.
void table_values_changed(vartab_handle table);
// Takes note of a mark the table's root carries (a shape change); answers whether there was one.
bool acknowledge_marks(vartab_handle table);
inline bool leaves_exposed(const var_table* t) {
    return t->exposed_root != 0 && t->exposed_root == t->root;
}
// The build state: a complete build from the root leaves the tree as the rows build it; any
// other build ends that state.
void mark_as_built(vartab_handle table);
void clear_as_built(vartab_handle table);
bool tree_as_built(vartab_handle table);
// The lookup mode of every table (vartab_set_lookup_mode).
extern int32_t lookup_mode;
inline bool indexed_mode() {
    return lookup_mode == VARTAB_LOOKUP_INDEXED;
}

// ---- the index (lookup_index.cpp)

// The table's index record, or null; fresh when built for the table's current tree.
lookup_index* index_of(vartab_handle table);
inline bool index_fresh(const lookup_index* ix, const var_table* t) {
    return ix != nullptr && ix->built_at == t->shape_gen && ix->root == t->root && t->root != 0;
}

// The index made current after a count of the whole tree at shape_gen counted_at; null when it
// cannot be had.
lookup_index* index_refresh(vartab_handle table, uint64_t counted_at);

// The table's index for one lookup: null in the plain mode or when it cannot be had (then the
// plain search answers). A stale index is rebuilt here. The pointer is valid until the next
// alloc or realloc hook call.
const lookup_index* index_for_lookup(vartab_handle table);
// The hash of a name of n characters, as the index keys its names.
uint32_t index_name_hash(const char* name, size_t n);
// The first node of that name (n characters) in pre-order, or 0.
vartab_handle index_find(const lookup_index* ix, const char* name, size_t n);
// What index_quick_leaf found: the table and its index as it found them fresh (valid until the
// next alloc or realloc hook call or host call), and the value leaf, its slot and its kind.
struct quick_state {
    const var_table* t;
    lookup_index* ix;
    vartab_handle leaf; // 0 when not asked for
    int32_t slot;
    int32_t kind;
};
// The value leaf that a reference designates (element numbers counted from 1), its slot and
// kind, when the table's fresh index knows it without any walk: the name's first node is
// reached directly from the root and is a value leaf, or an array of leaves of one kind whose
// element the first number selects (the leaf only with_leaf, as a caller that wants the slot
// alone need not read the array's element list). False when the general lookup must answer
// (also for every failure); *q is then not to be read.
bool index_quick_leaf(vartab_handle table, const char* name, size_t n, const int32_t* elements,
                      int32_t count, bool with_leaf, quick_state* q);
// The entry of a node of the indexed tree, or null.
const node_entry* index_entry(const lookup_index* ix, vartab_handle node);
// The first child of the (non-array) structure node of that name, or 0.
vartab_handle index_child(const lookup_index* ix, vartab_handle parent, const char* name);
// The element chain of an array node: false when the node is not indexed as an array.
bool index_elements(const lookup_index* ix, vartab_handle array, const vartab_handle** elements,
                    int32_t* count);
// The element chain of an array's entry (count 0 for none).
const vartab_handle* index_entry_elements(const lookup_index* ix, const node_entry* e);
// The slot index of a value leaf, or -1 when the index cannot answer it (the counters of the
// structure nodes disagree with the tree, so the plain count would answer otherwise).
int32_t index_slot(const lookup_index* ix, vartab_handle leaf);
// The arrays whose count the host answers, in pre-order, and how many.
const vartab_handle* index_host_arrays(const lookup_index* ix);

// The most leaves a tree may have for a synchronisation to build its index (lookup_index.h).
constexpr int64_t eager_index_leaves = 128;

// Called by vartab_sync_slots at its end. A fresh index records the state the synchronisation
// left (its slot indices are exact now that the count made the counters so). A stale or absent
// one is built first when the tree has at most eager_index_leaves leaves; a larger tree's is
// left for the first operation that needs it, and its record is UNCLEAN. Answers 0, or -1 when
// an index it had to build could not be allocated (lookups then use the plain search).
// counted_at: the table's shape_gen when the count ran.
int32_t index_after_sync(vartab_handle table, int32_t sync_result, uint64_t counted_at);
// After a set stored a value into the leaf of slot j (-1: unknown) and nothing else changed:
// pushes that one slot exactly as the full synchronisation would, when that is sure to give the
// host the same calls (the tree, the leaves and the slots are as the table's last full
// synchronisation left them, no real leaf holds a NaN and no value references are out).
// Answers false, having changed nothing, when the full synchronisation must run.
bool index_push_alone(vartab_handle table, vartab_handle leaf, int32_t j);
// index_push_alone right after index_quick_leaf found the leaf, with nothing called between:
// its state q is still the table's, fresh, and n is the leaf of slot j. With deliver, a slot
// that held the leaf's value already goes to the host all the same (a set's own delivery), so
// that a push that answers true has handed the slot over exactly once.
bool index_push_alone_checked(const quick_state* q, const var_node* n, int32_t j,
                              bool deliver = false);
// Releases the table's index block (table destruction).
void index_release(vartab_handle table);

} // namespace vartab_detail

#endif
