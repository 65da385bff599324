// Setting a variable's value by reference. The value goes into the leaf; the table's
// synchronisation then pushes what changed to the host, so the block's arrays follow.
#include "vartab/lookup_index.h"
#include "vartab/lookup_internal.h"
#include "vartab/messages.h"

#include <cstring>

using namespace vartab_detail;

namespace {

constexpr int32_t any_kind = -1;

} // namespace

namespace vartab_detail {

int32_t push_after_set(vartab_handle table, vartab_handle leaf, int32_t j, const quick_state* q) {
    const bool alone = q != nullptr ? index_push_alone_checked(q, node_of(leaf), j)
                                    : index_push_alone(table, leaf, j);
    return alone ? 0 : vartab_sync_slots(table);
}

} // namespace vartab_detail

namespace {

// The set's own value reaches the host even where the table's copy already held it: the block
// may have been rewritten or reset since the table last pushed that slot. Every road of a set
// ends in a synchronisation or a one-slot push, which leave the slot's changed flag set exactly
// when they pushed it; such a slot is not pushed twice, and the other slots stay as the
// synchronisation decided. j: the leaf's slot, or -1 when not known.
void deliver_slot(vartab_handle table, int32_t k, int32_t j) {
    const var_table* t = table_of(table);
    if (j < 0 || !is_value_kind(k) || t->slots[k] == 0 || j >= t->slot_counts[k]) return;
    const value_slot* s = slots_of(t->slots[k]) + j;
    if (s->changed == 1) return;
    const void* v = nullptr;
    if (s->has_value) v = k == VARTAB_TYPE_CHAR ? deref(s->value.text) : &s->value;
    vartab_hooks()->value_store(t->table_id, k, j, v);
}

void deliver(vartab_handle table, vartab_handle leaf, int32_t j) {
    if (j < 0) j = leaf_slot(table, leaf);
    deliver_slot(table, node_of(leaf)->u.leaf.kind, j);
}

// The reference of one set, to find its leaf again after the tree was rebuilt under it (the
// rebuild may have released the node the set stored into).
struct set_ref {
    const char* name;
    const int32_t* elements;
    int32_t count;
    const name_probe* probe; // the name's probe when made already (then name holds no NUL)
};

found_node integer_again(vartab_handle table, const set_ref& ref) {
    const found_node at = lookup_in_table(table, ref.name, ref.elements, ref.count, 0, ref.probe);
    const var_node* n = node_of(at.node);
    return n != nullptr && n->is_value && n->u.leaf.kind == VARTAB_TYPE_INTEGER ? at
                                                                                : found_node{0, -1};
}

// Stores an Integer and lets the arrays it dimensions follow. When that would pass a limit of
// the tree, the Integer gets its old value back and the tree its old shape, and the answer says
// so: the rebuild is counted first and refused before it changes anything, so undoing it costs
// nothing (only a build that passes a limit on its own, with a host that answers otherwise than
// its count heard, is built again with the old value). Memory that runs out on the way leaves
// the value set, and the answer says so: the tree or the host's copy may then lag behind until
// the next synchronisation completes them.
const char* set_integer(vartab_handle table, vartab_handle h, int32_t j, const set_ref& ref,
                        const void* value) {
    int32_t v = 0;
    std::memcpy(&v, value, sizeof v);
    var_node* n = node_of(h);
    const int32_t old_value = n->u.leaf.value.i32;
    const int32_t old_has = n->u.leaf.has_value;
    int32_t built = 0;
    bool rebuilt = false;
    bool untouched = false;
    if (set_integer_without_rebuild(table, h, j, v, &built, &rebuilt, &untouched)) {
        if (!rebuilt) { // the leaf is the one the value went into, its slot j
            if (built != 0) return vartab_message(VARTAB_MSG_OUT_OF_MEMORY);
            deliver(table, h, j);
            return nullptr;
        }
        if (built != VARTAB_BUILD_REFUSED) {
            if (built != 0) return vartab_message(VARTAB_MSG_OUT_OF_MEMORY);
            const found_node again = integer_again(table, ref);
            if (again.node != 0) deliver(table, again.node, again.slot);
            return nullptr;
        }
    } else {
        n = node_of(h);
        n->u.leaf.value.i32 = v;
        n->u.leaf.has_value = 1;
        counted_build b;
        b.start = n->parent;
        built = build_counted(table, &b);
        untouched = b.untouched;
    }
    if (built == VARTAB_BUILD_REFUSED) {
        undo_refused_integer(table, integer_again(table, ref).node, old_value, old_has, untouched);
        return vartab_message(VARTAB_MSG_TOO_MANY_ELEMENTS);
    }
    const int32_t synced = vartab_sync_slots(table);
    if (built != 0 || synced != 0) return vartab_message(VARTAB_MSG_OUT_OF_MEMORY);
    const found_node again = integer_again(table, ref);
    if (again.node != 0) deliver(table, again.node, again.slot);
    return nullptr;
}

// The value into the leaf (slot j of its kind, or -1 when not known), and the host follows.
// An Integer needs the set's reference (ref), to find its leaf again after a rebuild.
const char* set_leaf_value(vartab_handle table, vartab_handle h, int32_t j, const set_ref* ref,
                           const void* value) {
    var_node* n = node_of(h);
    switch (n->u.leaf.kind) {
    case VARTAB_TYPE_INTEGER:
        return set_integer(table, h, j, *ref, value);
    case VARTAB_TYPE_REAL:
        std::memcpy(&n->u.leaf.value.real, value, sizeof(double));
        n->u.leaf.has_value = 1;
        break;
    default:
        if (!replace_leaf_text(h, static_cast<const char*>(value), 1))
            return vartab_message(VARTAB_MSG_OUT_OF_MEMORY);
        break;
    }
    // Only this leaf changed: its slot alone is pushed when that is what the walk would do.
    if (push_after_set(table, h, j, nullptr) != 0) return vartab_message(VARTAB_MSG_OUT_OF_MEMORY);
    deliver(table, h, j);
    return nullptr;
}

// probe: the name's probe when the caller made one (then name holds no NUL), else null.
const char* set_by_name(vartab_handle table, const char* name, const int32_t* elements,
                        int32_t count, int32_t expected_kind, const void* value,
                        const name_probe* probe = nullptr) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->rows == 0) return vartab_message(VARTAB_MSG_INVALID_TABLE);
    if (t->root == 0) return vartab_message(VARTAB_MSG_NOT_INITIALIZED);
    if (name == nullptr || elements == nullptr || value == nullptr)
        return vartab_message(VARTAB_MSG_MISSING_INFORMATION);
    const found_node at = lookup_in_table(table, name, elements, count, 0, probe);
    if (at.node == 0) return vartab_message(VARTAB_MSG_NAME_NOT_FOUND);
    const var_node* n = node_of(at.node);
    if (!n->is_value) return vartab_message(VARTAB_MSG_CANNOT_SET_STRUCTURE);
    if (expected_kind != any_kind && n->u.leaf.kind != expected_kind)
        return vartab_message(VARTAB_MSG_OTHER_KIND);
    const set_ref ref = {name, elements, count, probe};
    return set_leaf_value(table, at.node, at.slot, &ref, value);
}

} // namespace

extern "C" const char* vartab_set_by_name(vartab_handle table, const char* name,
                                          const int32_t* elements, int32_t count,
                                          const void* value) {
    return set_by_name(table, name, elements, count, any_kind, value);
}

extern "C" const char* vartab_set_by_name_one_based(vartab_handle table, const char* name,
                                                    const int32_t* elements, int32_t count,
                                                    const void* value) {
    return with_one_based(
        [&] { return set_by_name(table, name, elements, count, any_kind, value); });
}

extern "C" const char* vartab_set_kind_by_name_one_based(vartab_handle table, const char* name,
                                                         const int32_t* elements, int32_t count,
                                                         int32_t kind, const void* value) {
    return with_one_based([&] { return set_by_name(table, name, elements, count, kind, value); });
}

namespace {

// The common write, of a Real whose leaf index_quick_leaf found (q, nothing called since): the
// value into the leaf and its one slot pushed as the walk would, the set's own delivery
// included, or else the full synchronisation and the delivery. *position: the slot when it was
// pushed alone.
const char* set_found_real(vartab_handle table, const quick_state& q, const void* value,
                           int32_t* position) {
    var_node* node = node_of(q.leaf);
    std::memcpy(&node->u.leaf.value.real, value, sizeof(double));
    node->u.leaf.has_value = 1;
    return with_one_based([&]() -> const char* {
        if (index_push_alone_checked(&q, node, q.slot, true)) {
            *position = q.slot;
            return nullptr;
        }
        if (vartab_sync_slots(table) != 0) return vartab_message(VARTAB_MSG_OUT_OF_MEMORY);
        deliver_slot(table, VARTAB_TYPE_REAL, q.slot);
        return nullptr;
    });
}

// An Integer whose leaf the index found. Its leaf is found again by the name after a rebuild,
// so the name needs its NUL.
const char* set_found_integer(vartab_handle table, const char* name, size_t n,
                              const int32_t* elements, int32_t count, vartab_handle leaf,
                              int32_t slot, const void* value) {
    char text[VARTAB_MAX_NAME_N + 1];
    if (!copy_name(name, n, text)) return vartab_message(VARTAB_MSG_NAME_NOT_FOUND);
    const set_ref ref{text, elements, count, nullptr};
    return with_one_based([&] { return set_leaf_value(table, leaf, slot, &ref, value); });
}

// Every other set: a copy of the name takes the road of the NUL-terminated names.
const char* set_copied(vartab_handle table, const char* name, size_t n, const int32_t* elements,
                       int32_t count, int32_t kind, const void* value) {
    char text[VARTAB_MAX_NAME_N + 1];
    if (name != nullptr && !copy_name(name, n, text))
        return vartab_message(VARTAB_MSG_NAME_NOT_FOUND);
    return vartab_set_kind_by_name_one_based(table, name != nullptr ? text : nullptr, elements,
                                             count, kind, value);
}

} // namespace

// The name read where it lies when the index knows the leaf without a walk; otherwise a copy
// of it takes the road of every other set.
extern "C" const char* vartab_set_kind_by_name_n_at_one_based(vartab_handle table, const char* name,
                                                              size_t n, const int32_t* elements,
                                                              int32_t count, int32_t kind,
                                                              const void* value,
                                                              int32_t* position) {
    int32_t unwanted = -1;
    if (position == nullptr) position = &unwanted;
    *position = -1;
    quick_state q;
    if (name == nullptr || elements == nullptr || value == nullptr || n > VARTAB_MAX_NAME_N)
        return set_copied(table, name, n, elements, count, kind, value);
    if (!index_quick_leaf(table, name, n, elements, count, true, &q)) {
        // The table's tests come before the name's: the index found it fresh, with a tree.
        const var_table* t = table_of(table);
        if (q.missing && t->rows != 0) return vartab_message(VARTAB_MSG_NAME_NOT_FOUND);
        if (q.probed)
            return with_one_based(
                [&] { return set_by_name(table, name, elements, count, kind, value, &q.probe); });
        return set_copied(table, name, n, elements, count, kind, value);
    }
    if (q.t->rows == 0) return set_copied(table, name, n, elements, count, kind, value);
    if (q.kind != kind) return vartab_message(VARTAB_MSG_OTHER_KIND);
    if (kind == VARTAB_TYPE_REAL) return set_found_real(table, q, value, position);
    if (kind == VARTAB_TYPE_INTEGER)
        return set_found_integer(table, name, n, elements, count, q.leaf, q.slot, value);
    return with_one_based([&] { return set_leaf_value(table, q.leaf, q.slot, nullptr, value); });
}

extern "C" const char* vartab_set_kind_by_name_n_one_based(vartab_handle table, const char* name,
                                                           size_t n, const int32_t* elements,
                                                           int32_t count, int32_t kind,
                                                           const void* value) {
    int32_t position = -1;
    return vartab_set_kind_by_name_n_at_one_based(table, name, n, elements, count, kind, value,
                                                  &position);
}
