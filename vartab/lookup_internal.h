// Shared steps of the by-name operations: the leaf a reference designates, and the one-based
// numbering that a one-based operation holds while it runs.
#ifndef ORCARUTL_VARTAB_LOOKUP_INTERNAL_H
#define ORCARUTL_VARTAB_LOOKUP_INTERNAL_H

#include "vartab/internal.h"

namespace vartab_detail {

inline bool is_value_kind(int32_t kind) {
    return kind >= 0 && kind < VARTAB_KINDS;
}

// Resolution from the table's root; 0 when the name is not found or the way does not resolve.
// A leaf of a kind outside 0..2 has no slot and is not found either.
inline vartab_handle lookup_in_table(const var_table* t, const char* name, const int32_t* elements,
                                     int32_t count, int32_t keep_array) {
    const vartab_handle h = vartab_lookup_node(t->root, name, elements, count, keep_array);
    const var_node* n = node_of(h);
    if (n != nullptr && n->is_value && !is_value_kind(n->u.leaf.kind)) return 0;
    return h;
}

// A reference to a value leaf's value: its integer or real, or its text's characters; null
// when the leaf has none. Valid until the tree next changes.
inline const void* leaf_value_ref(const var_node* n) {
    if (!n->u.leaf.has_value) return nullptr;
    if (n->u.leaf.kind == VARTAB_TYPE_CHAR) return deref(n->u.leaf.value.text);
    return &n->u.leaf.value;
}

} // namespace vartab_detail

#endif
