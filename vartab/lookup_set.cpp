// Setting a variable's value by reference. The value goes into the leaf; the table's
// synchronisation then pushes what changed to the host, so the block's arrays follow.
#include "vartab/lookup_index.h"
#include "vartab/lookup_internal.h"

#include <cstring>

using namespace vartab_detail;

namespace {

constexpr int32_t any_kind = -1;

// The set's own value reaches the host even where the table's copy already held it: the
// block may have been rewritten or reset since the table last pushed that slot. A slot that
// this synchronisation pushed (changed flag set) is not pushed twice; the other slots of the
// synchronisation are pushed exactly as it decided.
void deliver(vartab_handle table, vartab_handle leaf) {
    const int32_t j = leaf_slot(table, leaf);
    const var_table* t = table_of(table);
    const int32_t k = node_of(leaf)->u.leaf.kind;
    if (j < 0 || !is_value_kind(k) || t->slots[k] == 0 || j >= t->slot_counts[k]) return;
    const value_slot* s = slots_of(t->slots[k]) + j;
    if (s->changed == 1) return;
    const void* v = nullptr;
    if (s->has_value) v = k == VARTAB_TYPE_CHAR ? deref(s->value.text) : &s->value;
    vartab_hooks()->value_store(t->table_id, k, j, v);
}

// The reference of one set, to find its leaf again after the tree was rebuilt (the rebuild
// may have released the node the set stored into).
struct set_ref {
    const char* name;
    const int32_t* elements;
    int32_t count;
};

vartab_handle find_again(vartab_handle table, const set_ref& ref) {
    const vartab_handle h = lookup_in_table(table, ref.name, ref.elements, ref.count, 0, nullptr);
    return h != 0 && node_of(h)->is_value && node_of(h)->u.leaf.kind == VARTAB_TYPE_INTEGER ? h : 0;
}

// Stores an Integer and lets the arrays it dimensions follow. When that would pass a limit of
// the tree, the Integer gets its old value back and the tree its old shape, and the answer says
// so; memory that runs out on the way leaves the value set (the tree or the host's copy may lag
// behind until the next synchronisation completes them).
const char* set_integer(vartab_handle table, vartab_handle leaf, const set_ref& ref,
                        const void* value) {
    var_node* n = node_of(leaf);
    const int32_t old_value = n->u.leaf.value.i32;
    const int32_t old_has = n->u.leaf.has_value;
    std::memcpy(&n->u.leaf.value.i32, value, sizeof(int32_t));
    n->u.leaf.has_value = 1;
    const int32_t built = vartab_build_tree(table, n->parent, nullptr);
    if (built == VARTAB_BUILD_REFUSED) {
        const vartab_handle again = find_again(table, ref);
        if (again != 0) {
            n = node_of(again);
            n->u.leaf.value.i32 = old_value;
            n->u.leaf.has_value = old_has;
            vartab_build_tree(table, n->parent, nullptr);
        }
        vartab_sync_slots(table);
        return "Too many elements";
    }
    const int32_t synced = vartab_sync_slots(table);
    if (built != 0 || synced != 0) return "Out of memory";
    const vartab_handle again = find_again(table, ref);
    if (again != 0) deliver(table, again);
    return nullptr;
}

const char* set_by_name(vartab_handle table, const char* name, const int32_t* elements,
                        int32_t count, int32_t expected_kind, const void* value) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->rows == 0) return "Invalid table.";
    if (t->root == 0) return "Arrays not initialized";
    if (name == nullptr || elements == nullptr || value == nullptr) return "Missing information";
    const vartab_handle h = lookup_in_table(table, name, elements, count, 0, nullptr);
    if (h == 0) return "Name not found";
    var_node* n = node_of(h);
    if (!n->is_value) return "Cannot set value to structures";
    if (expected_kind != any_kind && n->u.leaf.kind != expected_kind)
        return "Value of another kind";

    switch (n->u.leaf.kind) {
    case VARTAB_TYPE_INTEGER:
        return set_integer(table, h, set_ref{name, elements, count}, value);
    case VARTAB_TYPE_REAL:
        std::memcpy(&n->u.leaf.value.real, value, sizeof(double));
        n->u.leaf.has_value = 1;
        break;
    default:
        if (!replace_leaf_text(h, static_cast<const char*>(value), 1)) return "Out of memory";
        break;
    }
    // Only this leaf changed: its slot alone is pushed when that is what the walk would do.
    if (!index_push_alone(table, h) && vartab_sync_slots(table) != 0) return "Out of memory";
    deliver(table, h);
    return nullptr;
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
