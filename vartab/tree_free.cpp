// Walks of a subtree by the parent links, without recursion (a chain of a million elements
// costs no stack): its count, whether it holds a node, and the release of a node, its subtree
// and all its later siblings.
#include "vartab/internal.h"
#include "vartab/lookup_index.h"

using namespace vartab_detail;

namespace {

// Releases one node's own blocks: its name, its text (a kind-2 leaf owns it), the node.
void free_node(vartab_handle h) {
    var_node* n = node_of(h);
    vartab_handle name = n->name;
    vartab_handle text =
        (n->is_value && n->u.leaf.kind == VARTAB_TYPE_CHAR) ? n->u.leaf.value.text : 0;
    if (name) hook_free(name, text_block_size(name));
    if (text) hook_free(text, text_block_size(text));
    node_release(h);
}

// The node after cur in a pre-order walk of top's subtree, by the parent links; 0 past its
// end (never a sibling of top).
vartab_handle next_below(vartab_handle top, vartab_handle cur) {
    const var_node* n = node_of(cur);
    if (!n->is_value && n->first_child != 0) return n->first_child;
    for (; cur != top; cur = node_of(cur)->parent)
        if (node_of(cur)->next != 0) return node_of(cur)->next;
    return 0;
}

} // namespace

extern "C" int64_t vartab_node_count(vartab_handle node) {
    int64_t count = 0;
    for (vartab_handle cur = node; cur != 0; cur = next_below(node, cur))
        ++count;
    return count;
}

namespace vartab_detail {

bool subtree_holds(vartab_handle top, vartab_handle node) {
    for (vartab_handle cur = top; cur != 0; cur = next_below(top, cur))
        if (cur == node) return true;
    return false;
}

int64_t release_tree(vartab_handle start) {
    if (start == 0) return 0;
    int64_t freed = 0;
    const vartab_handle top = node_of(start)->parent;
    if (top != 0 && node_of(top)->first_child == start) node_of(top)->first_child = 0;

    // Post-order walk by the parent links: descend to a childless node, release it, go on with
    // its next sibling, or climb to its parent once the parent's chain is spent.
    vartab_handle cur = start;
    while (cur != 0) {
        var_node* n = node_of(cur);
        if (!n->is_value && n->first_child != 0) {
            cur = n->first_child;
            continue;
        }
        const vartab_handle next = n->next;
        const vartab_handle parent = n->parent;
        free_node(cur);
        ++freed;
        if (next != 0) {
            cur = next;
        } else if (parent != top && parent != 0) {
            node_of(parent)->first_child = 0;
            cur = parent;
        } else {
            cur = 0;
        }
    }
    return freed;
}

} // namespace vartab_detail

// The caller need not know the table: the tree the nodes hang in is marked first, so that its
// table takes note before it next uses its index or the record of its last synchronisation.
extern "C" void vartab_free_tree(vartab_handle start) {
    if (start == 0) return;
    mark_tree(start);
    release_tree(start);
}
