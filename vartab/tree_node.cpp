// Making the nodes of the variable tree: a row's own node, the element nodes of an array, and
// structure nodes such as the root.
#include "vartab/internal.h"
#include "vartab/lookup_index.h"

#include <cstring>

using namespace vartab_detail;

namespace {

// The index in decimal and a NUL (at most 12 bytes), as "%d" writes it: elements are named as
// they are made, where a formatted print would cost the most of making a node.
void decimal_text(int32_t index, char* out) {
    char digits[10];
    int32_t n = 0;
    uint32_t v = index < 0 ? 0u - static_cast<uint32_t>(index) : static_cast<uint32_t>(index);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (index < 0) *out++ = '-';
    for (int32_t i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    out[n] = '\0';
}

} // namespace

namespace vartab_detail {

row_name name_of_row(const var_row* r) {
    row_name n;
    std::memcpy(n.text, r->name, VARTAB_ROW_NAME_SIZE);
    n.text[VARTAB_ROW_NAME_SIZE] = '\0';
    return n;
}

int32_t text_block_size(vartab_handle text) {
    return static_cast<int32_t>(std::strlen(static_cast<const char*>(deref(text))) + 1);
}

int32_t node_fits_row(const var_node* n, const var_row* r) {
    const char* name = static_cast<const char*>(deref(n->name));
    if (name == nullptr) return 0;
    // The name against the row's field as name_of_row reads it, without the copy: a field of
    // VARTAB_ROW_NAME_SIZE characters and no NUL matches a name of exactly those.
    int32_t i = 0;
    for (; i < VARTAB_ROW_NAME_SIZE; ++i) {
        if (name[i] != r->name[i]) return 0;
        if (name[i] == '\0') break;
    }
    if (i == VARTAB_ROW_NAME_SIZE && name[i] != '\0') return 0;
    if (row_is_value(r)) return n->is_value == 1 && n->u.leaf.kind == r->type;
    return n->is_value == 0;
}

vartab_handle new_root() {
    const vartab_handle root = node_alloc();
    if (root == 0) return 0;
    if (init_structure(root, VARTAB_ROOT_NAME, VARTAB_DIM_SCALAR, 0) != 0) {
        node_release(root);
        return 0;
    }
    return root;
}

bool replace_leaf_text(vartab_handle leaf, const char* text, int32_t has_value) {
    const vartab_handle copy = vartab_copy_text(text);
    if (copy == 0) return false;
    var_node* n = node_of(leaf);
    const vartab_handle old = n->u.leaf.value.text; // the leaf owns any text it holds
    n->u.leaf.value.text = copy;
    n->u.leaf.has_value = has_value;
    if (old != 0) hook_free(old, text_block_size(old));
    return true;
}

int32_t init_structure(vartab_handle node, const char* name, int32_t dim_code,
                       vartab_handle parent) {
    var_node* n = node_of(node);
    if (n == nullptr) return -1;
    std::memset(n, 0, sizeof *n);
    n->is_value = 0;
    n->parent = parent;
    n->dim_code = dim_code;
    vartab_handle text = vartab_copy_text(name ? name : "");
    if (text == 0) return -1;
    node_of(node)->name = text;
    return 0;
}

vartab_handle new_node_of_row(vartab_handle row, vartab_handle parent, int32_t index) {
    const var_row* r = row_of(row);
    if (r == nullptr) return 0;
    // Everything needed from the row is copied out: the allocations below may move it.
    const int32_t type = r->type;
    const int32_t dimension = r->dimension;
    const int32_t io = r->io;
    char name[VARTAB_ROW_NAME_SIZE + 1];
    int32_t dim_code;
    if (index == -1) {
        std::memcpy(name, name_of_row(r).text, sizeof name);
        dim_code = dimension;
    } else {
        decimal_text(index, name);
        dim_code = VARTAB_ELEMENT_NODE;
    }

    vartab_handle node = node_alloc();
    if (node == 0) return 0;
    if (type == VARTAB_TYPE_STRUCT || (index == -1 && dimension != VARTAB_DIM_SCALAR)) {
        if (init_structure(node, name, dim_code, parent) != 0) {
            node_release(node);
            return 0;
        }
        return node;
    }

    std::memset(node_of(node), 0, sizeof(var_node));
    if (fill_leaf(node, name, dim_code, type, io, parent) != 0) {
        node_release(node);
        return 0;
    }
    return node;
}

int32_t fill_leaf(vartab_handle node, const char* name, int32_t dim_code, int32_t kind, int32_t io,
                  vartab_handle parent) {
    if (node == 0 || name == nullptr) return -1;
    const vartab_handle text = vartab_copy_text(name);
    if (text == 0) return -1;
    var_node* n = node_of(node);
    n->is_value = 1;
    n->parent = parent;
    n->next = 0;
    n->first_child = 0;
    n->dim_code = dim_code;
    n->name = text;
    std::memset(&n->u, 0, sizeof n->u);
    n->u.leaf.kind = kind;
    n->u.leaf.io = io;
    n->u.leaf.has_value = 0;
    return 0;
}

} // namespace vartab_detail

// Making and filling a node links it into no chain, so no index can hold it: only the code that
// then links it into a tree changes that tree (and notes it, see vartab_note_node_change).
extern "C" {

vartab_handle vartab_copy_text(const char* text) {
    if (text == nullptr) return 0;
    const size_t len = std::strlen(text);
    if (len >= static_cast<size_t>(INT32_MAX)) return 0;
    const vartab_handle copy = hook_alloc(static_cast<int32_t>(len + 1));
    if (copy == 0) return 0;
    std::memcpy(deref(copy), text, len + 1);
    return copy;
}

int32_t vartab_init_structure_node(vartab_handle node, const char* name, int32_t dim_code,
                                   vartab_handle parent) {
    return init_structure(node, name, dim_code, parent);
}

vartab_handle vartab_new_node(vartab_handle row, vartab_handle parent, int32_t index) {
    return new_node_of_row(row, parent, index);
}

int32_t vartab_fill_value_leaf(vartab_handle node, const char* name, int32_t dim_code, int32_t kind,
                               int32_t io, vartab_handle parent) {
    return fill_leaf(node, name, dim_code, kind, io, parent);
}

int32_t vartab_values_before(vartab_handle parent, vartab_handle child, int32_t kind) {
    if (parent == 0 || child == 0) return 0;
    int32_t sum = 0;
    for (vartab_handle h = node_of(parent)->first_child; h != 0 && h != child;
         h = node_of(h)->next) {
        const var_node* n = node_of(h);
        if (n->is_value) {
            if (n->u.leaf.kind == kind) ++sum;
            continue;
        }
        switch (kind) {
        case VARTAB_TYPE_INTEGER:
            sum += n->u.st.n_int;
            break;
        case VARTAB_TYPE_REAL:
            sum += n->u.st.n_real;
            break;
        case VARTAB_TYPE_CHAR:
            sum += n->u.st.n_char;
            break;
        default:
            break;
        }
    }
    return sum;
}

} // extern "C"
