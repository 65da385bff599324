// The name index of a table: what the by-name operations need to answer at a cost that does not
// grow with the table. For the tree under the table's root it holds
//   - every name with the first node of that name in pre-order (the node the plain search finds),
//   - for every structure node that is not an array, its first child of each name,
//   - for every array, its chain of elements in order, so element k is one step away,
//   - for every value leaf, its slot index (pre-order count of leaves of its kind before it).
// It lives in one block from the alloc hook, named by the table's index handle, and carries the
// state of the table's last full synchronisation, which lets a set of a real or a text push its
// one slot without walking the tree when that gives the host the same calls as the walk.
//
// The index is never stale: every operation that changes any tree's shape, names or leaf kinds
// bumps a process-wide tree generation; an index built at another generation, or for another
// root, is rebuilt before use (or the plain search answers when it cannot be had).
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
    uint64_t built_at;    // tree generation of the build
    vartab_handle root;   // the root it indexes
    uint32_t node_mask, name_mask, child_mask;
    int32_t nodes_at, names_at, children_at, elements_at;
    // The state of the table's last full synchronisation: clean when it completed, found no
    // NaN, and left at most max_dirty_slots changed flags set (listed in dirty).
    int32_t sync_clean;
    int32_t n_dirty;
    uint64_t synced_tree;   // tree generation then
    uint64_t synced_values; // values generation then
    dirty_slot dirty[max_dirty_slots];
};

// The shape of some tree (links, names, kinds, dimension codes, counters) may have changed.
void tree_changed();
// Leaf values or slots may have changed outside a synchronisation.
void values_changed();
uint64_t tree_generation();
uint64_t values_generation();
bool indexed_mode();

// The table's index record, or null; fresh when built for the table's current tree.
lookup_index* index_of(vartab_handle table);
bool index_fresh(const lookup_index* ix, const var_table* t);
// The index made current after a count of the whole tree at generation counted_at; null when
// it cannot be had.
lookup_index* index_refresh(vartab_handle table, uint64_t counted_at);

// The table's index for one lookup: null in the plain mode or when it cannot be had (then the
// plain search answers). A stale index is rebuilt here. The pointer is valid until the next
// alloc or realloc hook call.
const lookup_index* index_for_lookup(vartab_handle table);
// The first node of the name in pre-order, or 0.
vartab_handle index_find(const lookup_index* ix, const char* name);
// The first child of the (non-array) structure node of that name, or 0.
vartab_handle index_child(const lookup_index* ix, vartab_handle parent, const char* name);
// The element chain of an array node: false when the node is not indexed as an array.
bool index_elements(const lookup_index* ix, vartab_handle array, const vartab_handle** elements,
                    int32_t* count);
// The slot index of a value leaf, or -1 when the index cannot answer it (the counters of the
// structure nodes disagree with the tree, so the plain count would answer otherwise).
int32_t index_slot(const lookup_index* ix, vartab_handle leaf);

// Called by vartab_sync_slots at its end: brings the index up to date with the tree (whose
// counters the count just made exact) and records the state the synchronisation left. Answers
// 0, or -1 when the index could not be allocated (lookups then use the plain search).
// counted_at: the tree generation when the count ran.
int32_t index_after_sync(vartab_handle table, int32_t sync_result, uint64_t counted_at);
// After a set stored a real or text value into the leaf: pushes its one slot exactly as the
// full synchronisation would, when that is sure to give the host the same calls (the tree, the
// leaves and the slots are as the table's last full synchronisation left them, and no real leaf
// holds a NaN). Answers false, having changed nothing, when the full synchronisation must run.
bool index_push_alone(vartab_handle table, vartab_handle leaf);
// Releases the table's index block (table destruction).
void index_release(vartab_handle table);

} // namespace vartab_detail

#endif
