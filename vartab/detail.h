// What the layers above the core (the authoring layer, the diagnostic build of the exported
// routines) may use of the core beyond vartab.h: records from their handles, the work heap,
// the notices by which a change outside the core keeps a table's derived state true, the few
// steps of the core that the authoring layer repeats on its own records, and the one hash of
// names and keys (name_hash.h, seeded by each table). Nothing else of
// vartab/ is theirs: the core's other headers (internal.h, lookup_index.h, lookup_internal.h,
// leaf_lists.h, candidates.h) are private to it and include this one.
//
// A pointer got from a handle is valid only until the next alloc or realloc hook call (a
// replacement allocator may move every block then); code re-derefs after each such call.
#ifndef ORCARUTL_VARTAB_DETAIL_H
#define ORCARUTL_VARTAB_DETAIL_H

#include "vartab/name_hash.h"
#include "vartab/vartab.h"

#include <stddef.h>

#include <cstring>

namespace vartab_detail {

// ---- records from handles (hooks.cpp)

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

// ---- the work heap (hooks.cpp)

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

// ---- a map for the work of one call (int_map.cpp)

// A map from 32-bit keys to positions (0 or more) for the short-lived work of one call: row ids
// to row positions, depths to the last Struct row met. Open addressing with linear probing, at
// most half full, on the work heap; a map that cannot grow is marked failed and its owner falls
// back to the plain scan it replaces, so a shortage of memory changes no answer.
struct int_map_entry {
    int32_t key;
    int32_t value; // -1: empty
};

struct int_map {
    int_map_entry* entries = nullptr;
    uint32_t mask = 0; // entries - 1; 0 before the first put
    int32_t count = 0;
    bool failed = false; // an insertion could not get memory: the map is incomplete
};

// The value stored for key, or -1.
int32_t int_map_get(const int_map* m, int32_t key);
// Stores value (0 or more) for key; keep_first leaves a value already stored. Answers false,
// and marks the map failed, when it cannot grow.
bool int_map_put(int_map* m, int32_t key, int32_t value, bool keep_first);
// Releases the entries; the map is empty and usable again.
void int_map_release(int_map* m);

// Tables of at most this many rows are scanned by a pass that looks rows up (row_positions.h,
// the authoring layer's row indexes): a map would save them little.
constexpr int32_t scan_only_rows = 128;

// ---- rows and nodes (table.cpp, tree_node.cpp, tree_free.cpp, tree_build.cpp)

// A row's name as NUL-terminated text, even when its 20-byte field holds no NUL.
struct row_name {
    char text[VARTAB_ROW_NAME_SIZE + 1];
};
row_name name_of_row(const var_row* r);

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
inline bool same_value(int32_t kind, const vartab_value& a, const vartab_value& b) {
    switch (kind) {
    case VARTAB_TYPE_INTEGER:
        return a.i32 == b.i32;
    case VARTAB_TYPE_REAL: // bit for bit: a NaN that stays that NaN, and -0 against +0
        return std::memcmp(&a.real, &b.real, sizeof(double)) == 0;
    default:
        return a.text == b.text;
    }
}

// vartab_free_tree for callers that know the table and take note of the change themselves;
// answers the number of nodes it released.
int64_t release_tree(vartab_handle start);

// Whether node is top or lies in top's subtree (top 0: none does). Walks the subtree and never
// dereferences node, so it answers for a handle that a build may have released.
bool subtree_holds(vartab_handle top, vartab_handle node);

// A reference to a value leaf's value: its integer or real, or its text's characters; null
// when the leaf has none. Valid until the tree next changes.
inline const void* leaf_value_ref(const var_node* n) {
    if (!n->u.leaf.has_value) return nullptr;
    if (n->u.leaf.kind == VARTAB_TYPE_CHAR) return deref(n->u.leaf.value.text);
    return &n->u.leaf.value;
}

// ---- builds counted first (tree_counted.cpp)

// vartab_build_tree, with what the roads that build need besides: the build's nodes are
// counted first, without making any, and past VARTAB_MAX_ELEMENTS or the process's element
// budget the build is refused before anything changes: the answer is VARTAB_BUILD_REFUSED with
// untouched set (so is -1 when the count's work memory cannot be had). Otherwise between, when
// given, runs (false: no build, the answer -1), then the build, which hears the host's answers
// to the count's questions replayed (the host hears each question once, in the build's order).
struct counted_build {
    vartab_handle start = 0; // the node the build starts from (0: the root)
    value_cursor* cursor = nullptr;
    bool fresh = false;         // counted as a build that reuses no node: between releases the tree
    vartab_handle released = 0; // a tree the caller releases once the build has succeeded
    bool (*between)(void* context) = nullptr;
    void* context = nullptr;
    bool untouched = false; // out: the answer came before anything was built or changed
};
int32_t build_counted(vartab_handle table, counted_build* b);

// Undoes an Integer set whose rebuild under the Integer's parent answered VARTAB_BUILD_REFUSED:
// the Integer, its leaf found again by the caller once the build is over (0: none is left),
// gets its old value back; unless the refusal came before anything was built (untouched), the
// tree under its parent is built again with that value; then the slots are synchronised. So a
// refused set leaves the value, the tree and the host's arrays as they were, even when the
// count gave up and the build refused part-way.
void undo_refused_integer(vartab_handle table, vartab_handle integer, int32_t old_value,
                          int32_t old_has, bool untouched);

// ---- notices that keep a table's derived state true (lookup_state.cpp; the states they move
// between are listed at the head of lookup_index.h)

// The table's tree may have changed shape, names or kinds (its values as well).
void table_shape_changed(vartab_handle table);
// The rows of the table may have changed (every row operation, the cell setter, a commit).
void rows_changed(vartab_handle table);
// A node operation that does not know its table: marks the root of the tree that holds the node.
void mark_tree(vartab_handle node);
// After the table's own count of the whole tree: the root's counters are the table's again.
void note_counted(vartab_handle table);
// Value references to leaves of the table are handed out.
void expose_leaves(vartab_handle table);

// ---- the leaf lists (leaf_lists.cpp)

// The value leaves of a table's tree in list order: the leaves of each kind in slot order and
// the input and output lists in pre-order.
enum leaf_list {
    list_integer = 0,
    list_real = 1,
    list_char = 2,
    list_inputs = 3,
    list_outputs = 4
};
constexpr int32_t leaf_list_count = 5;

// The leaf at position n of the list, or 0 when n is outside it; *answered is false when the
// lists cannot answer and the caller must walk.
vartab_handle leaf_lists_find(vartab_handle table, leaf_list list, int32_t n, bool* answered);

} // namespace vartab_detail

#endif
