// The plain search for a member name: a pre-order walk from a start node. It is the reference
// that any faster index of names must agree with: a node is tested before its children, its
// children before its later siblings, and the first match in that order wins.
#include "vartab/internal.h"

#include <cstring>

using namespace vartab_detail;

namespace {

bool has_name(const var_node* n, const char* name) {
    const char* own = static_cast<const char*>(deref(n->name));
    return own != nullptr && std::strcmp(own, name) == 0;
}

} // namespace

// Walks by the parent links instead of recursing, so that a long chain of elements costs no
// stack. The walk covers the start node, its subtree and its later siblings with theirs, and
// never climbs above the start node's level.
extern "C" vartab_handle vartab_find_node(vartab_handle start, const char* name) {
    if (start == 0 || name == nullptr) return 0;
    const vartab_handle top = node_of(start)->parent;
    vartab_handle cur = start;
    while (cur != 0) {
        const var_node* n = node_of(cur);
        if (has_name(n, name)) return cur;
        if (!n->is_value && n->first_child != 0) {
            cur = n->first_child;
            continue;
        }
        // No children: the next sibling, or that of the nearest ancestor that has one.
        while (cur != 0) {
            n = node_of(cur);
            if (n->next != 0) {
                cur = n->next;
                break;
            }
            cur = n->parent == top ? 0 : n->parent;
        }
    }
    return 0;
}
