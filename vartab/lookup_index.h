// The derived state of a table: its name index, its generations and the record of its last
// synchronisation. It all belongs to the table (fields of var_table and one block named by its
// index handle), so work on one table never makes another table's index stale or costs it
// anything.
//
// The name index answers the by-name operations at a cost that does not grow with the table,
// and takes about a fifth of what the tree's own records take. For the tree under the table's
// root it holds
//   - one entry per name (every node but the elements of arrays): the first node of that name
//     in pre-order (the node the plain search finds), as its slot (a value leaf of kind 0..2)
//     or its place in the list of the other nodes, and whether the walk down from the root by
//     names reaches it again (direct: then a reference to it, or to an element of it, needs no
//     walk), or reaches it inside the first element of a Struct array whose elements are all
//     alike (then element k's member lies k strides of slots further on);
//   - the value leaves of each kind in slot order, so a slot is one step from its leaf;
//   - the other nodes (structures, leaves of no kind) in pre-order, with the end of each one's
//     subtree, and a map from their handles to their places;
//   - for every array: its count, where its leaves begin, its strides, and (for a Struct array)
//     its elements; and the arrays whose count the host answers, in pre-order;
//   - in a block of its own, the first child of each name under its parent for the nodes that
//     are not the first of their name (members of the later elements of Struct arrays, names
//     used twice), so every step of a walk down is one probe.
// A name of digits only, which element nodes bear too, is left to the plain search when some
// other node bears it (and found nowhere when none does, as the plain resolution finds it).
// A tree of another form than builds make (elements outside arrays, other nodes in them,
// element names not of digits) is not indexed: the plain search answers for it.
//
// States and the functions that move between them. Two invariants rest on them: a name index is
// used only while it describes the tree (FRESH), and a set pushes its one slot without the walk
// only while every other slot equals its leaf (CLEAN).
//
//   Index: ABSENT (no block) -> FRESH     index_after_sync: every synchronisation that finds the
//                                         index absent or stale builds it (so registration and
//                                         every rebuild leave a fresh index behind); and
//                                         index_for_lookup, for a lookup between a build and its
//                                         synchronisation
//          FRESH  -> STALE                table_shape_changed: every build entry point, the
//                                         count of a node, vartab_free_slots, a commit; and
//                                         acknowledge_marks, when the root carries a mark that
//                                         a node operation without its table left (mark_tree:
//                                         vartab_free_tree, a node filled under a parent,
//                                         vartab_take_matching_node, vartab_note_node_change)
//          FRESH  -> FRESH                index_patch_resized: arrays of values that an Integer
//                                         set gave a new count (resize_counted_arrays) are
//                                         patched in: their counts, the slots after them
//          STALE  -> FRESH                index_after_sync and index_for_lookup (rebuilt, in its
//                                         block when it fits)
//          any    -> ABSENT               index_release (table destroyed; no memory for it; a
//                                         synchronisation that cannot rebuild a stale index
//                                         releases it, so no stale block outlives it)
//   Sync record (in the index block):
//          UNCLEAN -> CLEAN               index_after_sync, after a full synchronisation that
//                                         found (or made) the index FRESH and completed with at
//                                         most max_dirty_runs runs of flags left set (an index
//                                         built by a lookup since the last synchronisation starts
//                                         UNCLEAN: its first set walks the whole tree and records)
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
#include "vartab/name_hash.h"

namespace vartab_detail {

// A run of slots of one kind, [from, to), that the last synchronisation left with their changed
// flags set.
struct dirty_run {
    int32_t kind;
    int32_t from, to;
};

// The most runs of flagged slots the state of a synchronisation keeps; more and the next set of
// a value walks the whole tree again. A reshape flags one run (the slots after the arrays that
// moved), so the first set after it clears that run and pushes its one slot.
constexpr int32_t max_dirty_runs = 8;

// The header of the index block; the tables follow it at the given byte offsets.
struct lookup_index {
    int32_t block_size;   // the block's allocated size, for its release
    int32_t positions_ok; // 1 when the slots equal what the plain count answers
    uint64_t built_at;    // the table's shape_gen at the build (or at the last patch)
    vartab_handle root;   // the root it indexes
    uint64_t seed;        // the table's hash seed
    uint32_t name_cap, map_cap;
    int32_t max_name;    // the longest name of the tree: a longer one is found nowhere
    int32_t digit_names; // 1 when some node but an element bears a name of digits only
    int32_t n_others, n_arrays, n_hosts, n_elements;
    int32_t n_leaves[VARTAB_KINDS]; // leaves of each kind (their slot counts)
    int32_t leaf_cap[VARTAB_KINDS]; // room of each kind's list
    int32_t n_nodes;                // nodes of the indexed tree, the root included
    int32_t names_at, map_at, others_at, arrays_at, hosts_at, elements_at;
    int32_t leaves_at[VARTAB_KINDS];
    vartab_handle children; // the block of first children by parent and name, 0 for none
    int32_t child_cap, children_size;
    // The state of the table's last full synchronisation: clean when it completed and left at
    // most max_dirty_runs runs of changed flags set (listed in dirty).
    int32_t sync_clean;
    int32_t n_dirty;
    uint64_t synced_shape;  // the table's shape_gen then
    uint64_t synced_values; // the table's value_gen then
    dirty_run dirty[max_dirty_runs];
};

// A name as the index looks it up: its characters, their number, its hash by the table's seed,
// and its key (names of up to 8 characters: their bytes; longer ones: the hash).
struct name_probe {
    const char* name;
    size_t n;
    uint64_t hash;
    uint64_t key;
};
name_probe probe_of(const lookup_index* ix, const char* name, size_t n);

// A node the index reached, with its slot when it is a value leaf of kind 0..2 (-1 otherwise).
struct found_node {
    vartab_handle node;
    int32_t slot;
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

// ---- the index (lookup_index.cpp, lookup_index_build.cpp, lookup_index_patch.cpp)

// The table's index record, or null; fresh when built for the table's current tree.
lookup_index* index_of(vartab_handle table);
inline bool index_fresh(const lookup_index* ix, const var_table* t) {
    return ix != nullptr && ix->built_at == t->shape_gen && ix->root == t->root && t->root != 0;
}

// Builds the table's index for its tree as it is (in its block when that fits); null, with no
// index left behind, when the tree is of no form the index serves or (*out_of_memory) a block
// cannot be had. Its slots are exact (positions_ok) when every structure node's counters equal
// what lies below it.
lookup_index* build_index(vartab_handle table, bool* out_of_memory);

// The table's index for one lookup: null in the plain mode or when it cannot be had (then the
// plain search answers). A stale index is rebuilt here. The pointer is valid until the next
// alloc or realloc hook call.
const lookup_index* index_for_lookup(vartab_handle table);

// The node a reference designates (numbers counted as vartab_one_based says), through a fresh
// index: {0, -1} when nothing is designated. *answered is false when the plain search must
// answer instead (a name of digits that some node bears).
found_node index_resolve(const lookup_index* ix, const name_probe& p, const int32_t* elements,
                         int32_t count, int32_t keep_array, bool* answered);
// The steps of the walk down by names, through the index: the first child of that name under
// a structure node that is no array, and the element of an array that k selects (k counted from
// 0; below 0 the first). {0, -1} for none.
found_node index_child(const lookup_index* ix, vartab_handle parent, const char* name);
found_node index_element(const lookup_index* ix, vartab_handle array, int64_t k);

// What index_quick_leaf found: the table and its index as it found them fresh (valid until the
// next alloc or realloc hook call or host call), and the value leaf, its slot and its kind; or
// that the name is found nowhere (missing); or the probe of a name it leaves to the general
// lookup.
struct quick_state {
    const var_table* t;
    lookup_index* ix;
    vartab_handle leaf; // 0 when not asked for
    int32_t slot;
    int32_t kind;
    bool missing; // the index knows no node of that name: the lookup fails
    bool probed;  // probe holds the name's hash for the general lookup
    name_probe probe;
};
// The value leaf that a reference designates (element numbers counted from 1), its slot and
// kind, when the table's fresh index knows it without any walk: the name's first node is
// reached directly from the root and is a value leaf, or an array of leaves of one kind whose
// element the first number selects, or a member of the first element of a Struct array whose
// elements are alike, in the element the first number selects (the leaf only with_leaf, as a
// caller that wants the slot alone need not read the lists). False when the general lookup
// must answer (q->missing then says whether it fails for certain, and q->probed whether q->probe
// holds the name's hash); q's other fields are then not to be read.
bool index_quick_leaf(vartab_handle table, const char* name, size_t n, const int32_t* elements,
                      int32_t count, bool with_leaf, quick_state* q);

// What an Integer set asks of the index (lookup_set_int.cpp). Whether some row's dimension may
// name a row of the leaf's name (true when the index cannot tell).
bool index_name_counts(const lookup_index* ix, vartab_handle leaf);
// The elements of an indexed array, -1 for a node the index does not hold as one.
int32_t index_array_count(const lookup_index* ix, vartab_handle array);
// The arrays whose count the host answers within the subtree of a structure node, as positions
// [*first, *end) of index_host_array, in pre-order; false for a node the index does not hold.
bool index_hosts_below(const lookup_index* ix, vartab_handle node, int32_t* first, int32_t* end);
vartab_handle index_host_array(const lookup_index* ix, int32_t i);

// After resize_counted_arrays gave the arrays (of values, in row order, each indexed) count
// elements, where old_counts[i] they had, at a shape the index was fresh for (fresh_at):
// patches the index for the tree as it is now (their counts, the slots of every leaf after
// them, their leaves in the lists), fresh at the table's shape_gen, its slots exact only once a
// count ran (positions_ok 0). False, with the index released, when it cannot patch (the next
// synchronisation builds it anew).
bool index_patch_resized(vartab_handle table, const vartab_handle* arrays, int32_t n,
                         const int32_t* old_counts, int32_t count, uint64_t fresh_at);

// Called by vartab_sync_slots at its end. A fresh index records the state the synchronisation
// left (its slot indices are exact now that the count made the counters so). A stale or absent
// one is built first; one that cannot be built is released. Answers 0, or -1 when an index it
// had to build could not be allocated (lookups then use the plain search).
// counted_at: the table's shape_gen when the count ran.
int32_t index_after_sync(vartab_handle table, int32_t sync_result, uint64_t counted_at);
// After a set stored a value into the leaf of slot j (-1: not known) and nothing else changed:
// pushes that one slot exactly as the full synchronisation would, when that is sure to give the
// host the same calls (the tree, the leaves and the slots are as the table's last full
// synchronisation left them and no value references are out).
// Answers false, having changed nothing, when the full synchronisation must run.
bool index_push_alone(vartab_handle table, vartab_handle leaf, int32_t j);
// index_push_alone right after index_quick_leaf found the leaf, with nothing called between:
// its state q is still the table's, fresh, and n is the leaf of slot j. With deliver, a slot
// that held the leaf's value already goes to the host all the same (a set's own delivery), so
// that a push that answers true has handed the slot over exactly once.
bool index_push_alone_checked(const quick_state* q, const var_node* n, int32_t j,
                              bool deliver = false);
// After a synchronisation that completed while the value store was held (registration): the
// host was handed nothing, so no slot stays marked as changed, and the record of that
// synchronisation is clean however many slots it filled; the first set after registration then
// pushes its one slot.
void settle_withheld_sync(vartab_handle table);
// Releases the table's index block (table destruction).
void index_release(vartab_handle table);

} // namespace vartab_detail

#endif
