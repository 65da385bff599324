// Setting a variable's value by reference. The value goes into the leaf; the table's
// synchronisation then pushes what changed to the host, so the block's arrays follow.
#include "vartab/lookup_index.h"
#include "vartab/lookup_internal.h"

#include <cstring>

using namespace vartab_detail;

namespace {

constexpr int32_t any_kind = -1;

// The value into the leaf (slot j of its kind, or -1 when not known), and the host follows.
const char* set_leaf_value(vartab_handle table, vartab_handle h, int32_t j, const void* value) {
    var_node* n = node_of(h);
    switch (n->u.leaf.kind) {
    case VARTAB_TYPE_INTEGER: {
        int32_t v = 0;
        std::memcpy(&v, value, sizeof v);
        int32_t result = 0;
        if (set_integer_without_rebuild(table, h, j, v, &result))
            return result == 0 ? nullptr : "Out of memory";
        n = node_of(h);
        n->u.leaf.value.i32 = v;
        n->u.leaf.has_value = 1;
        // Arrays dimensioned by this integer follow its new value. The value stays set when
        // memory runs out on the way, but the answer says so: the tree or the host's copy may
        // then lag behind until the next synchronisation completes them.
        const int32_t built = vartab_build_tree(table, n->parent, nullptr);
        const int32_t synced = vartab_sync_slots(table);
        return built == 0 && synced == 0 ? nullptr : "Out of memory";
    }
    case VARTAB_TYPE_REAL:
        std::memcpy(&n->u.leaf.value.real, value, sizeof(double));
        n->u.leaf.has_value = 1;
        break;
    default:
        if (!replace_leaf_text(h, static_cast<const char*>(value), 1)) return "Out of memory";
        break;
    }
    // Only this leaf changed: its slot alone is pushed when that is what the walk would do.
    if (!index_push_alone(table, h, j) && vartab_sync_slots(table) != 0) return "Out of memory";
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
    const var_node* n = node_of(h);
    if (!n->is_value) return "Cannot set value to structures";
    if (expected_kind != any_kind && n->u.leaf.kind != expected_kind)
        return "Value of another kind";
    return set_leaf_value(table, h, -1, value);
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

// The name read where it lies when the index knows the leaf without a walk; otherwise a copy
// of it takes the road of every other set.
extern "C" const char* vartab_set_kind_by_name_n_one_based(vartab_handle table, const char* name,
                                                           size_t n, const int32_t* elements,
                                                           int32_t count, int32_t kind,
                                                           const void* value) {
    vartab_handle leaf = 0;
    int32_t slot = -1, leaf_kind = -1;
    quick_state q;
    if (name != nullptr && elements != nullptr && value != nullptr &&
        index_quick_leaf(table, name, n, elements, count, 1, &leaf, &slot, &leaf_kind, &q) &&
        q.t->rows != 0) {
        if (leaf_kind != kind) return "Value of another kind";
        if (kind == VARTAB_TYPE_REAL) {
            // The common write: the value into the leaf, its one slot pushed as the walk would.
            var_node* node = node_of(leaf);
            std::memcpy(&node->u.leaf.value.real, value, sizeof(double));
            node->u.leaf.has_value = 1;
            const char* m = with_one_based([&]() -> const char* {
                if (index_push_alone_checked(&q, node, slot)) return nullptr;
                return vartab_sync_slots(table) == 0 ? nullptr : "Out of memory";
            });
            return m;
        }
        return with_one_based([&] { return set_leaf_value(table, leaf, slot, value); });
    }
    char text[VARTAB_MAX_NAME_N + 1];
    if (name != nullptr && !copy_name(name, n, text)) return "Name not found";
    return vartab_set_kind_by_name_one_based(table, name != nullptr ? text : nullptr, elements,
                                             count, kind, value);
}
