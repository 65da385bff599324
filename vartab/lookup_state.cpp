// The generations, marks and build state of one table (the states are listed in lookup_index.h).
#include "vartab/lookup_index.h"

#include <climits>

using namespace vartab_detail;

int32_t vartab_detail::lookup_mode = VARTAB_LOOKUP_INDEXED;

namespace {

int32_t root_leaves(const var_table* t) {
    const var_node* root = node_of(t->root);
    return root != nullptr && !root->is_value ? root->u.st.n_leaves : 0;
}

} // namespace

namespace vartab_detail {

void table_shape_changed(vartab_handle table) {
    var_table* t = table_of(table);
    if (t == nullptr) return;
    ++t->shape_gen;
    ++t->value_gen;
}

void table_values_changed(vartab_handle table) {
    var_table* t = table_of(table);
    if (t != nullptr) ++t->value_gen;
}

// The mark is a new negative n_leaves in the root of the node's tree, different from any the
// root held before, so that no table can take it for its own last count.
void mark_tree(vartab_handle node) {
    vartab_handle top = node;
    for (vartab_handle up = top; up != 0; up = node_of(up)->parent)
        top = up;
    var_node* root = node_of(top);
    if (root == nullptr || root->is_value) return;
    const int32_t now = root->u.st.n_leaves;
    root->u.st.n_leaves = now < 0 && now > INT32_MIN ? now - 1 : -1;
}

bool acknowledge_marks(vartab_handle table) {
    var_table* t = table_of(table);
    if (t == nullptr || t->root == 0) return false;
    const int32_t now = root_leaves(t);
    if (now == t->root_stamp) return false;
    table_shape_changed(table);
    table_of(table)->root_stamp = now;
    return true;
}

void note_counted(vartab_handle table) {
    var_table* t = table_of(table);
    if (t != nullptr) t->root_stamp = root_leaves(t);
}

void expose_leaves(vartab_handle table) {
    var_table* t = table_of(table);
    if (t != nullptr) t->exposed_root = t->root;
}

void rows_changed(vartab_handle table) {
    var_table* t = table_of(table);
    if (t != nullptr) ++t->rows_gen;
}

void mark_as_built(vartab_handle table) {
    var_table* t = table_of(table);
    t->built_gen = t->shape_gen;
    t->built_rows_gen = t->rows_gen;
}

void clear_as_built(vartab_handle table) {
    table_of(table)->built_gen = 0;
}

bool tree_as_built(vartab_handle table) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->root == 0 || t->built_gen == 0 || t->built_gen != t->shape_gen ||
        root_leaves(t) != t->root_stamp || leaves_exposed(t))
        return false;
    return t->rows_gen == t->built_rows_gen;
}

} // namespace vartab_detail

extern "C" {

void vartab_set_lookup_mode(int32_t mode) {
    if (mode == VARTAB_LOOKUP_INDEXED || mode == VARTAB_LOOKUP_PLAIN) lookup_mode = mode;
}

int32_t vartab_lookup_mode(void) {
    return lookup_mode;
}

void vartab_note_node_change(vartab_handle node) {
    if (node != 0) mark_tree(node);
}

void vartab_note_table_change(vartab_handle table) {
    table_shape_changed(table);
    rows_changed(table);
}

} // extern "C"
