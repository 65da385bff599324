// Values of the leaves at rows of the input and output lists and at slots: reading, setting and
// clearing, with the changes pushed to the host by a synchronisation.
#include "authoring/leaf_walk.h"
#include "vartab/detail.h"

#include <cstring>

using namespace vartab_detail;
using namespace leaf_walk;

namespace {

// An Integer leaf as it was before a build: its handle, its parent and its name (named: the
// name was there and fits, so that the leaf can be told again).
struct integer_before {
    vartab_handle leaf;
    vartab_handle parent;
    char name[VARTAB_MAX_NAME_N + 1];
    bool named;
};

integer_before integer_before_of(vartab_handle leaf) {
    integer_before was{};
    was.leaf = leaf;
    was.parent = node_of(leaf)->parent;
    const char* name = static_cast<const char*>(deref(node_of(leaf)->name));
    const size_t len = name != nullptr ? strnlen(name, sizeof was.name) : sizeof was.name;
    was.named = len < sizeof was.name;
    if (was.named) std::memcpy(was.name, name, len + 1);
    return was;
}

// Whether the table's tree still holds the Integer: its parent lies in the tree and, at its
// handle, under that parent, stands a value leaf of kind Integer with its name. A build that
// released the leaf may have handed its handle to a node it made (of any kind, anywhere), so the
// handle alone tells nothing, and it is dereferenced only once the walk has met it in the tree.
bool integer_still_held(vartab_handle table, const integer_before& was) {
    if (!was.named || !subtree_holds(table_of(table)->root, was.parent) ||
        !subtree_holds(was.parent, was.leaf))
        return false;
    const var_node* n = node_of(was.leaf);
    const char* name = static_cast<const char*>(deref(n->name));
    return n->parent == was.parent && n->is_value && n->u.leaf.kind == VARTAB_TYPE_INTEGER &&
           name != nullptr && std::strcmp(name, was.name) == 0;
}

} // namespace

extern "C" vartab_handle vartab_io_node(vartab_handle table, int32_t row, int32_t selector) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->root == 0) return 0;
    return find_leaf_in(table, io_list(selector), row, nullptr);
}

extern "C" const char* vartab_io_kind(vartab_handle table, int32_t row, int32_t* kind,
                                      int32_t selector) {
    const var_node* n = node_of(vartab_io_node(table, row, selector));
    if (n == nullptr) return vartab_message(VARTAB_MSG_INVALID_ROW_DOT);
    if (kind == nullptr) return vartab_message(VARTAB_MSG_MISSING_INFORMATION);
    *kind = n->u.leaf.kind;
    return nullptr;
}

extern "C" const char* vartab_io_value(vartab_handle table, int32_t row, const void** value,
                                       int32_t selector) {
    const var_node* n = node_of(vartab_io_node(table, row, selector));
    if (n == nullptr) return vartab_message(VARTAB_MSG_INVALID_ROW_DOT);
    if (value == nullptr) return vartab_message(VARTAB_MSG_MISSING_INFORMATION);
    expose_leaves(table); // the caller may change the leaf through the reference
    *value = leaf_value_ref(n);
    return nullptr;
}

extern "C" int32_t vartab_set_node_value(vartab_handle table, vartab_handle leaf,
                                         const void* value) {
    if (table_of(table) == nullptr) return -1;
    var_node* n = node_of(leaf);
    if (n == nullptr || !n->is_value) return -1;
    switch (n->u.leaf.kind) {
    case VARTAB_TYPE_INTEGER: {
        const int32_t old_value = n->u.leaf.value.i32, old_has = n->u.leaf.has_value;
        const integer_before was = integer_before_of(leaf);
        n->u.leaf.value.i32 = 0;
        if (value != nullptr) std::memcpy(&n->u.leaf.value.i32, value, sizeof(int32_t));
        n->u.leaf.has_value = value != nullptr ? 1 : 0;
        // Arrays dimensioned by this integer follow its new value. A build past a limit is
        // refused, and the leaf gets its old value back and the tree its old shape; a build
        // that refused part-way may have released the leaf (rows edited since the tree was
        // built): then no node gets the old value.
        counted_build b;
        b.start = n->parent;
        const int32_t built = build_counted(table, &b);
        if (built == VARTAB_BUILD_REFUSED) {
            const bool kept = b.untouched || integer_still_held(table, was);
            undo_refused_integer(table, kept ? leaf : 0, old_value, old_has, b.untouched);
            return built;
        }
        if (built != 0) {
            vartab_sync_slots(table); // push what a partial build gives
            return -1;
        }
        break;
    }
    case VARTAB_TYPE_REAL:
        n->u.leaf.value.real = 0.0;
        if (value != nullptr) std::memcpy(&n->u.leaf.value.real, value, sizeof(double));
        n->u.leaf.has_value = value != nullptr ? 1 : 0;
        break;
    case VARTAB_TYPE_CHAR: {
        // A cleared text is an empty text of the leaf's own, so the leaf always owns a text.
        if (!replace_leaf_text(leaf, value != nullptr ? static_cast<const char*>(value) : "",
                               value != nullptr ? 1 : 0))
            return -1;
        break;
    }
    default:
        return -1; // a leaf of a kind without slots holds no value
    }
    // Memory that runs out during the synchronisation is reported: the value is set, but the
    // host's copy lags behind until the next synchronisation completes it.
    return vartab_sync_slots(table) == 0 ? 0 : -1;
}

extern "C" const char* vartab_io_set_value(vartab_handle table, int32_t row, const void* value,
                                           int32_t selector) {
    const vartab_handle leaf = vartab_io_node(table, row, selector);
    if (leaf == 0) return vartab_message(VARTAB_MSG_INVALID_ROW_OR_VALUE);
    const int32_t set = vartab_set_node_value(table, leaf, value);
    if (set == VARTAB_BUILD_REFUSED) return vartab_message(VARTAB_MSG_TOO_MANY_ELEMENTS);
    if (set != 0) return vartab_message(VARTAB_MSG_OUT_OF_MEMORY);
    return nullptr;
}

extern "C" void vartab_slot_set_value(vartab_handle table, int32_t kind, int32_t n,
                                      const void* value) {
    const vartab_handle leaf = slot_leaf(table, kind, n, nullptr);
    if (leaf != 0) vartab_set_node_value(table, leaf, value);
}
