// Slot position and value reference of a variable named by a reference.
#include "vartab/lookup_index.h"
#include "vartab/lookup_internal.h"

#include <cstring>

using namespace vartab_detail;

namespace {

// The leaves of the same kind before this one in pre-order, summed level by level: the
// siblings before the node at each level, up to the root.
int32_t slot_position(vartab_handle leaf, int32_t kind) {
    int32_t position = 0;
    for (vartab_handle cur = leaf; node_of(cur)->parent != 0; cur = node_of(cur)->parent) {
        position += vartab_values_before(node_of(cur)->parent, cur, kind);
    }
    return position;
}

} // namespace

int32_t vartab_detail::leaf_slot(vartab_handle table, vartab_handle leaf) {
    const lookup_index* ix = index_for_lookup(table);
    const int32_t indexed = ix != nullptr ? index_slot(ix, leaf) : -1;
    return indexed >= 0 ? indexed : slot_position(leaf, node_of(leaf)->u.leaf.kind);
}

extern "C" const char* vartab_slot_by_name(vartab_handle table, const char* name,
                                           const int32_t* elements, int32_t count,
                                           int32_t* position, int32_t* kind) {
    const var_table* t = table_of(table);
    if (t == nullptr || name == nullptr || kind == nullptr || position == nullptr)
        return vartab_message(VARTAB_MSG_INVALID_TABLE_OR_NAME);
    if (t->root == 0) return vartab_message(VARTAB_MSG_NOT_INITIALIZED_DOT);
    const lookup_index* ix = nullptr;
    const vartab_handle h = lookup_in_table(table, name, elements, count, 0, &ix);
    if (h == 0) return vartab_message(VARTAB_MSG_VARIABLE_NOT_FOUND);
    const var_node* n = node_of(h);
    if (!n->is_value) return vartab_message(VARTAB_MSG_IS_STRUCTURE);
    const int32_t k = n->u.leaf.kind;
    const int32_t indexed = ix != nullptr ? index_slot(ix, h) : -1;
    *position = indexed >= 0 ? indexed : slot_position(h, k);
    *kind = k;
    return nullptr;
}

extern "C" const char* vartab_slot_by_name_one_based(vartab_handle table, const char* name,
                                                     const int32_t* elements, int32_t count,
                                                     int32_t* position, int32_t* kind) {
    return with_one_based(
        [&] { return vartab_slot_by_name(table, name, elements, count, position, kind); });
}

extern "C" const char* vartab_value_by_name(vartab_handle table, const char* name,
                                            const int32_t* elements, int32_t count,
                                            const void** value, int32_t* kind) {
    const var_table* t = table_of(table);
    if (t == nullptr || name == nullptr) return vartab_message(VARTAB_MSG_INVALID_TABLE_OR_NAME);
    if (t->root == 0) return vartab_message(VARTAB_MSG_NOT_INITIALIZED);
    const vartab_handle h = lookup_in_table(table, name, elements, count, 0, nullptr);
    if (h == 0) return vartab_message(VARTAB_MSG_VARIABLE_NOT_FOUND_TITLE);
    const var_node* n = node_of(h);
    if (!n->is_value) return vartab_message(VARTAB_MSG_IS_STRUCTURE_DOT);
    // The caller may change the leaf through the reference: no set may then push its one slot
    // alone as if every other leaf still equalled its slot.
    if (value != nullptr) expose_leaves(table);
    if (value != nullptr) *value = leaf_value_ref(n);
    if (kind != nullptr) *kind = n->u.leaf.kind;
    return nullptr;
}

extern "C" const char* vartab_value_by_name_one_based(vartab_handle table, const char* name,
                                                      const int32_t* elements, int32_t count,
                                                      const void** value, int32_t* kind) {
    return with_one_based(
        [&] { return vartab_value_by_name(table, name, elements, count, value, kind); });
}

namespace vartab_detail {

bool copy_name(const char* name, size_t n, char* text) {
    if (n > VARTAB_MAX_NAME_N) return false;
    std::memcpy(text, name, n);
    text[n] = '\0';
    return true;
}

} // namespace vartab_detail

// The name read where it lies when the index knows the leaf without a walk; otherwise a copy
// of it takes the road of every other lookup.
extern "C" const char* vartab_slot_by_name_n_one_based(vartab_handle table, const char* name,
                                                       size_t n, const int32_t* elements,
                                                       int32_t count, int32_t* position,
                                                       int32_t* kind) {
    quick_state q;
    if (name != nullptr && position != nullptr && kind != nullptr &&
        index_quick_leaf(table, name, n, elements, count, false, &q)) {
        *position = q.slot;
        *kind = q.kind;
        return nullptr;
    }
    char text[VARTAB_MAX_NAME_N + 1];
    if (name != nullptr && !copy_name(name, n, text))
        return vartab_message(VARTAB_MSG_VARIABLE_NOT_FOUND);
    return vartab_slot_by_name_one_based(table, name != nullptr ? text : nullptr, elements, count,
                                         position, kind);
}
