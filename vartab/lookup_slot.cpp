// Slot position and value reference of a variable named by a reference.
#include "vartab/lookup_index.h"
#include "vartab/lookup_internal.h"
#include "vartab/messages.h"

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

int32_t vartab_detail::leaf_slot(vartab_handle, vartab_handle leaf) {
    return slot_position(leaf, node_of(leaf)->u.leaf.kind);
}

namespace {

const char* slot_of_reference(vartab_handle table, const char* name, const int32_t* elements,
                              int32_t count, int32_t* position, int32_t* kind,
                              const name_probe* probe) {
    const var_table* t = table_of(table);
    if (t == nullptr || name == nullptr || kind == nullptr || position == nullptr)
        return vartab_message(VARTAB_MSG_INVALID_TABLE_OR_NAME);
    if (t->root == 0) return vartab_message(VARTAB_MSG_NOT_INITIALIZED_DOT);
    const found_node at = lookup_in_table(table, name, elements, count, 0, probe);
    if (at.node == 0) return vartab_message(VARTAB_MSG_VARIABLE_NOT_FOUND);
    const var_node* n = node_of(at.node);
    if (!n->is_value) return vartab_message(VARTAB_MSG_IS_STRUCTURE);
    const int32_t k = n->u.leaf.kind;
    *position = at.slot >= 0 ? at.slot : slot_position(at.node, k);
    *kind = k;
    return nullptr;
}

} // namespace

extern "C" const char* vartab_slot_by_name(vartab_handle table, const char* name,
                                           const int32_t* elements, int32_t count,
                                           int32_t* position, int32_t* kind) {
    return slot_of_reference(table, name, elements, count, position, kind, nullptr);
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
    const vartab_handle h = lookup_in_table(table, name, elements, count, 0).node;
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

// The name read where it lies: the index answers the leaf without a walk, or says that no node
// bears the name, or hands its probe of the name (one hash a call) to the general lookup.
extern "C" const char* vartab_slot_by_name_n_one_based(vartab_handle table, const char* name,
                                                       size_t n, const int32_t* elements,
                                                       int32_t count, int32_t* position,
                                                       int32_t* kind) {
    quick_state q;
    if (name != nullptr && position != nullptr && kind != nullptr && n <= VARTAB_MAX_NAME_N) {
        if (index_quick_leaf(table, name, n, elements, count, false, &q)) {
            *position = q.slot;
            *kind = q.kind;
            return nullptr;
        }
        if (q.missing) return vartab_message(VARTAB_MSG_VARIABLE_NOT_FOUND);
        if (q.probed)
            return with_one_based([&] {
                return slot_of_reference(table, name, elements, count, position, kind, &q.probe);
            });
    }
    char text[VARTAB_MAX_NAME_N + 1];
    if (name != nullptr && !copy_name(name, n, text))
        return vartab_message(VARTAB_MSG_VARIABLE_NOT_FOUND);
    return vartab_slot_by_name_one_based(table, name != nullptr ? text : nullptr, elements, count,
                                         position, kind);
}
