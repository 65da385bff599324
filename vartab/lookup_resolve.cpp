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

const char* name_text(const var_node* n) {
    return static_cast<const char*>(deref(n->name));
}

// The caller's element numbers, consumed in order; running out means the way cannot be walked.
struct element_list {
    const int32_t* numbers;
    int32_t count;
    int32_t used;
};

// The steps of the walk along the chains.
struct plain_steps {
    found_node element(vartab_handle, const var_node* array, int64_t steps) const {
        vartab_handle e = array->first_child;
        for (int64_t i = 0; i < steps && e != 0; ++i)
            e = node_of(e)->next;
        return found_node{e, -1};
    }
    found_node child(vartab_handle, const var_node* parent, const var_node* like) const {
        const char* name = name_text(like);
        for (vartab_handle c = parent->first_child; c != 0; c = node_of(c)->next) {
            const char* own = name_text(node_of(c));
            if (name != nullptr && own != nullptr && std::strcmp(own, name) == 0)
                return found_node{c, -1};
        }
        return found_node{0, -1};
    }
};

// The same steps, each one probe of the index.
struct indexed_steps {
    const lookup_index* ix;
    found_node element(vartab_handle handle, const var_node*, int64_t steps) const {
        return index_element(ix, handle, steps);
    }
    found_node child(vartab_handle handle, const var_node*, const var_node* like) const {
        return index_child(ix, handle, name_text(like));
    }
};

// The element of an array that the next number selects, or {0, -1}.
template <class Steps>
found_node select_element(vartab_handle handle, const var_node* array, element_list* list,
                          const Steps& steps) {
    if (list->numbers == nullptr || list->used >= list->count) return found_node{0, -1};
    int64_t k = list->numbers[list->used++];
    if (vartab_one_based == 1) k -= 1;
    return steps.element(handle, array, k < 0 ? 0 : k);
}

template <class Steps>
found_node resolve(found_node found, const int32_t* elements, int32_t count, int32_t keep_array,
                   const Steps& steps) {
    const found_node none = {0, -1};
    const var_node* f = node_of(found.node);
    if (f == nullptr) return none;
    if (f->parent == 0) return found;

    // The way up, the found node first: each name stands for the member at its level; element
    // levels are skipped, their numbers come from the caller. A way longer than the list is
    // refused rather than cut.
    vartab_handle way[VARTAB_MAX_WAY_NAMES];
    int32_t n = 0;
    way[n++] = found.node;
    vartab_handle cur = is_element(f) ? f->parent : found.node;
    while (node_of(cur)->parent != 0) {
        cur = node_of(cur)->parent;
        if (is_element(node_of(cur))) cur = node_of(cur)->parent;
        if (n == VARTAB_MAX_WAY_NAMES) return none;
        way[n++] = cur;
    }

    element_list list = {elements, elements != nullptr ? count : 0, 0};
    found_node at = {way[n - 1], -1}; // the root
    for (int32_t k = n - 2; k >= 0; --k) {
        const var_node* c = node_of(at.node);
        if (c->is_value || c->first_child == 0) return none;
        if (is_array(c)) {
            at = select_element(at.node, c, &list, steps);
            if (at.node == 0) return none;
            c = node_of(at.node);
            if (c->is_value) return none;
        }
        at = steps.child(at.node, c, node_of(way[k]));
        if (at.node == 0) return none;
    }

    const var_node* c = node_of(at.node);
    if (keep_array == 0 && is_array(c) && !(elements == nullptr && list.used == 0))
        at = select_element(at.node, c, &list, steps);
    return at;
}

} // namespace

namespace vartab_detail {

vartab_handle resolve_found(vartab_handle found, const int32_t* elements, int32_t count,
                            int32_t keep_array) {
    return resolve(found_node{found, -1}, elements, count, keep_array, plain_steps{}).node;
}

found_node resolve_found_indexed(found_node found, const int32_t* elements, int32_t count,
                                 int32_t keep_array, const lookup_index* ix) {
    return resolve(found, elements, count, keep_array, indexed_steps{ix});
}

found_node lookup_in_table(vartab_handle table, const char* name, const int32_t* elements,
                           int32_t count, int32_t keep_array, const name_probe* probe) {
    const lookup_index* ix = index_for_lookup(table);
    found_node at = {0, -1};
    bool answered = false;
    if (ix != nullptr) {
        const name_probe p = probe != nullptr ? *probe : probe_of(ix, name, std::strlen(name));
        at = index_resolve(ix, p, elements, count, keep_array, &answered);
        if (!ix->positions_ok) at.slot = -1;
    }
    if (!answered) {
        char text[VARTAB_MAX_NAME_N + 1];
        if (probe != nullptr) { // the plain search takes the name with its NUL
            if (!copy_name(name, probe->n, text)) return found_node{0, -1};
            name = text;
        }
        const vartab_handle found = vartab_find_node(table_of(table)->root, name);
        at = found_node{found != 0 ? resolve_found(found, elements, count, keep_array) : 0, -1};
    }
    const var_node* n = node_of(at.node);
    if (n != nullptr && n->is_value && !is_value_kind(n->u.leaf.kind)) return found_node{0, -1};
    return at;
}

} // namespace vartab_detail

extern "C" vartab_handle vartab_resolve_node(vartab_handle found, const int32_t* elements,
                                             int32_t count, int32_t keep_array) {
    return resolve_found(found, elements, count, keep_array);
}

extern "C" vartab_handle vartab_lookup_node(vartab_handle root, const char* name,
                                            const int32_t* elements, int32_t count,
                                            int32_t keep_array) {
    const vartab_handle found = vartab_find_node(root, name);
    return found != 0 ? vartab_resolve_node(found, elements, count, keep_array) : 0;
}
