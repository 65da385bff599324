// The walk down a table's tree to the value leaf at a position of a list (the input list, the
// output list, or the leaves of one kind), guided by the structure counters of the last
// synchronisation, with the leaf's path text built on the way.
#ifndef ORCARUTL_AUTHORING_LEAF_WALK_H
#define ORCARUTL_AUTHORING_LEAF_WALK_H

#include "authoring/row_values.h"
#include "vartab/detail.h"

namespace leaf_walk {

// Which leaves a walk counts: those of an io list (key = list selector) or of a kind (key).
struct rule {
    bool by_kind;
    int32_t key;
};

inline rule io_list(int32_t selector) {
    return rule{false, selector};
}
inline rule kind_list(int32_t kind) {
    return rule{true, kind};
}

// A path text under construction; at most VARTAB_PATH_TEXT_MAX characters, always terminated.
struct path_text {
    char text[VARTAB_PATH_TEXT_MAX + 1];
    int32_t length;
    int32_t parts; // parts added so far: only the first one goes without its "."
};

// The list's length as the root's counters give it; 0 without a tree.
int32_t list_length(const var_table* t, rule r);

// The leaf at position n of the list, or 0 when n is out of range or the counters do not match
// the tree. When path is given it receives the leaf's path text.
vartab_handle find_leaf(const var_table* t, rule r, int32_t n, path_text* path);

// As find_leaf, through the table's leaf lists where they can answer (leaf_lists.h): the path
// text is then made by climbing the parent links from the leaf.
vartab_handle find_leaf_in(vartab_handle table, rule r, int32_t n, path_text* path);

// The leaf that owns slot n of a kind, or 0 (no table, no tree, n out of range).
vartab_handle slot_leaf(vartab_handle table, int32_t kind, int32_t n, path_text* path);

// Copies a path text into the caller's buffer of size bytes (size above 0): a shorter text with
// its terminator and the rest zeroed, a longer one cut to size - 1 characters and terminated.
void copy_path(const path_text& path, char* text, int32_t size);

} // namespace leaf_walk

#endif
