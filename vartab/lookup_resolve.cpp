// Resolution of a variable reference: the node that the search found names the member; the way
// from the root to it is walked again by name, through the elements that the caller's numbers
// select, so that a member found inside element 1 is reached inside element 3 when asked.
#include "vartab/lookup_index.h"
#include "vartab/lookup_internal.h"

#include <cstring>

using namespace vartab_detail;

extern "C" {
int32_t vartab_one_based = 0;
}

namespace {

bool is_element(const var_node* n) {
    return n->dim_code == VARTAB_ELEMENT_NODE;
}

// An array is a structure node whose first child is an element node.
bool is_array(const var_node* n) {
    return !n->is_value && n->first_child != 0 && is_element(node_of(n->first_child));
}

bool same_name(const var_node* a, const var_node* b) {
    const char* x = static_cast<const char*>(deref(a->name));
    const char* y = static_cast<const char*>(deref(b->name));
    return x != nullptr && y != nullptr && std::strcmp(x, y) == 0;
}

// The caller's element numbers, consumed in order; running out means the way cannot be walked.
struct element_list {
    const int32_t* numbers;
    int32_t count;
    int32_t used;
};

// The element of an array that the next number selects, or 0; one step through the index's
// element list, or a walk along the chain.
vartab_handle select_element(vartab_handle handle, const var_node* array, element_list* list,
                             const lookup_index* ix) {
    if (list->numbers == nullptr || list->used >= list->count) return 0;
    int64_t steps = list->numbers[list->used++];
    if (vartab_one_based == 1) steps -= 1;
    const vartab_handle* elements = nullptr;
    int32_t n = 0;
    if (ix != nullptr && index_elements(ix, handle, &elements, &n))
        return steps <= 0 ? elements[0] : steps < n ? elements[steps] : 0;
    vartab_handle e = array->first_child;
    for (int64_t i = 0; i < steps && e != 0; ++i)
        e = node_of(e)->next;
    return e;
}

vartab_handle child_named(vartab_handle handle, const var_node* parent, const var_node* like,
                          const lookup_index* ix) {
    if (ix != nullptr) {
        const char* name = static_cast<const char*>(deref(like->name));
        return name != nullptr ? index_child(ix, handle, name) : 0;
    }
    for (vartab_handle c = parent->first_child; c != 0; c = node_of(c)->next)
        if (same_name(node_of(c), like)) return c;
    return 0;
}

} // namespace

namespace vartab_detail {

vartab_handle resolve_found(vartab_handle found, const int32_t* elements, int32_t count,
                            int32_t keep_array, const lookup_index* ix) {
    const var_node* f = node_of(found);
    if (f == nullptr) return 0;
    if (f->parent == 0) return found;

    // The way up, the found node first: each name stands for the member at its level; element
    // levels are skipped, their numbers come from the caller. A way longer than the list is
    // refused rather than cut.
    vartab_handle way[VARTAB_MAX_WAY_NAMES];
    int32_t n = 0;
    way[n++] = found;
    vartab_handle cur = is_element(f) ? f->parent : found;
    while (node_of(cur)->parent != 0) {
        cur = node_of(cur)->parent;
        if (is_element(node_of(cur))) cur = node_of(cur)->parent;
        if (n == VARTAB_MAX_WAY_NAMES) return 0;
        way[n++] = cur;
    }

    element_list list = {elements, elements != nullptr ? count : 0, 0};
    cur = way[n - 1]; // the root
    for (int32_t k = n - 2; k >= 0; --k) {
        const var_node* c = node_of(cur);
        if (c->is_value || c->first_child == 0) return 0;
        if (is_array(c)) {
            cur = select_element(cur, c, &list, ix);
            if (cur == 0) return 0;
            c = node_of(cur);
            if (c->is_value) return 0;
        }
        cur = child_named(cur, c, node_of(way[k]), ix);
        if (cur == 0) return 0;
    }

    const var_node* c = node_of(cur);
    if (keep_array == 0 && is_array(c) && !(elements == nullptr && list.used == 0))
        cur = select_element(cur, c, &list, ix);
    return cur;
}

vartab_handle lookup_in_table(vartab_handle table, const char* name, const int32_t* elements,
                              int32_t count, int32_t keep_array, const lookup_index** used) {
    const lookup_index* ix = index_for_lookup(table);
    if (used != nullptr) *used = ix;
    vartab_handle found = 0;
    if (ix != nullptr) {
        found = index_find(ix, name, std::strlen(name));
    } else {
        found = vartab_find_node(table_of(table)->root, name);
    }
    const vartab_handle h = found != 0 ? resolve_found(found, elements, count, keep_array, ix) : 0;
    const var_node* n = node_of(h);
    if (n != nullptr && n->is_value && !is_value_kind(n->u.leaf.kind)) return 0;
    return h;
}

} // namespace vartab_detail

extern "C" vartab_handle vartab_resolve_node(vartab_handle found, const int32_t* elements,
                                             int32_t count, int32_t keep_array) {
    return resolve_found(found, elements, count, keep_array, nullptr);
}

extern "C" vartab_handle vartab_lookup_node(vartab_handle root, const char* name,
                                            const int32_t* elements, int32_t count,
                                            int32_t keep_array) {
    const vartab_handle found = vartab_find_node(root, name);
    return found != 0 ? vartab_resolve_node(found, elements, count, keep_array) : 0;
}
