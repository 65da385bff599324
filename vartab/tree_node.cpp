// Making the nodes of the variable tree: a row's own node, the element nodes of an array, and
// structure nodes such as the root.
#include "vartab/internal.h"

#include <cstdio>
#include <cstring>

using namespace vartab_detail;

namespace {

constexpr int32_t node_size = static_cast<int32_t>(sizeof(var_node));

// A fresh text block holding a copy of the text, or 0.
vartab_handle copy_text(const char* text) {
    const size_t len = std::strlen(text);
    vartab_handle h = hook_alloc(static_cast<int32_t>(len + 1));
    if (h != 0) std::memcpy(deref(h), text, len + 1);
    return h;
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
    if (name == nullptr || std::strcmp(name, name_of_row(r).text) != 0) return 0;
    if (row_is_value(r)) return n->is_value == 1 && n->u.leaf.kind == r->type;
    return n->is_value == 0;
}

} // namespace vartab_detail

extern "C" {

int32_t vartab_init_structure_node(vartab_handle node, const char* name, int32_t dim_code,
                                   vartab_handle parent) {
    var_node* n = node_of(node);
    if (n == nullptr) return -1;
    std::memset(n, 0, sizeof *n);
    n->is_value = 0;
    n->parent = parent;
    n->dim_code = dim_code;
    vartab_handle text = copy_text(name ? name : "");
    if (text == 0) return -1;
    node_of(node)->name = text;
    return 0;
}

vartab_handle vartab_new_node(vartab_handle row, vartab_handle parent, int32_t index) {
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
        std::snprintf(name, sizeof name, "%d", static_cast<int>(index));
        dim_code = VARTAB_ELEMENT_NODE;
    }

    vartab_handle node = hook_alloc(node_size);
    if (node == 0) return 0;
    if (type == VARTAB_TYPE_STRUCT || (index == -1 && dimension != VARTAB_DIM_SCALAR)) {
        if (vartab_init_structure_node(node, name, dim_code, parent) != 0) {
            hook_free(node, node_size);
            return 0;
        }
        return node;
    }

    var_node* n = node_of(node);
    std::memset(n, 0, sizeof *n);
    n->is_value = 1;
    n->parent = parent;
    n->dim_code = dim_code;
    n->u.leaf.kind = type;
    n->u.leaf.io = io;
    vartab_handle text = copy_text(name);
    if (text == 0) {
        hook_free(node, node_size);
        return 0;
    }
    node_of(node)->name = text;
    return node;
}

} // extern "C"
