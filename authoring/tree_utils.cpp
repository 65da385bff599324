// Small tree, value and memory utilities of the authoring layer.
#include "authoring/commit.h"
#include "authoring/row_values.h"
#include "vartab/detail.h"

#include <cstring>

using namespace vartab_detail;

// Reads the counters kept in the root and walks nothing, so the answer is as of the last
// synchronisation. The root is read as a structure without a check.
extern "C" int32_t vartab_io_count(vartab_handle table, int32_t selector) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->root == 0) return 0;
    const var_node* root = node_of(t->root);
    return selector == 0 ? root->u.st.n_inputs : root->u.st.n_outputs;
}

// The tree build's own rule, so that the two can never disagree.
extern "C" int32_t vartab_row_matches_node(vartab_handle row, vartab_handle node) {
    const var_row* r = row_of(row);
    const var_node* n = node_of(node);
    if (r == nullptr || n == nullptr) return 0;
    return node_fits_row(n, r) ? 1 : 0;
}

// Unlinks the first node of a sibling chain that fits the row and hands it over detached. In a
// chain 5, 8, 9 where 8 fits, 5 is linked to 9 and 8 is answered. Without a match the chain, *head
// and *out stay untouched.
extern "C" vartab_handle vartab_take_matching_node(var_node** head, vartab_handle* head_handle,
                                                   vartab_handle row, var_node** out) {
    if (head_handle == nullptr) return 0;
    vartab_handle before = 0;
    for (vartab_handle h = *head_handle; h != 0; before = h, h = node_of(h)->next) {
        if (!vartab_row_matches_node(row, h)) continue;
        mark_tree(h); // a chain of some tree changes: its table takes note
        var_node* n = node_of(h);
        if (before != 0) {
            node_of(before)->next = n->next;
        } else {
            *head_handle = n->next;
            // Only taking the first node moves the head, so the pointer form has to follow the
            // handle here.
            if (head != nullptr) *head = static_cast<var_node*>(deref(n->next));
        }
        // Cleared last, since the relinking above still needs the old successor.
        n->next = 0;
        if (out != nullptr) *out = n;
        return h;
    }
    return 0;
}

extern "C" void vartab_snapshot_value(vartab_value_snapshot* snapshot, vartab_handle leaf) {
    if (snapshot == nullptr) return;
    // Zeroing first makes every early return below leave a snapshot that says "no value".
    std::memset(snapshot, 0, sizeof *snapshot);
    const var_node* n = node_of(leaf);
    if (n == nullptr || !n->is_value || !n->u.leaf.has_value) return;
    snapshot->present = 1;
    snapshot->kind = n->u.leaf.kind;
    snapshot->value = n->u.leaf.value;
}

extern "C" int32_t vartab_snapshot_equals(const vartab_value_snapshot* snapshot,
                                          vartab_handle leaf) {
    const var_node* n = node_of(leaf);
    if (snapshot == nullptr || n == nullptr || !n->is_value) return 0;
    // Two absent values are equal whatever the leaf's kind, as an empty snapshot records none.
    if (!n->u.leaf.has_value) return snapshot->present == 0 ? 1 : 0;
    if (!snapshot->present || snapshot->kind != n->u.leaf.kind) return 0;
    // A kind outside the range has no value comparison, so matching kinds alone count as equal.
    if (n->u.leaf.kind < 0 || n->u.leaf.kind >= VARTAB_KINDS) return 1;
    return same_value(n->u.leaf.kind, snapshot->value, n->u.leaf.value) ? 1 : 0;
}

extern "C" vartab_handle vartab_alloc_zeroed(int32_t count, int32_t size) {
    // Dividing keeps the test itself from overflowing: with size 8 the largest count accepted is
    // 268435455.
    if (count <= 0 || size <= 0 || count > INT32_MAX / size) return 0;
    const int32_t bytes = count * size;
    const vartab_handle h = hook_alloc(bytes);
    if (h == 0) return 0;
    std::memset(deref(h), 0, static_cast<size_t>(bytes));
    return h;
}

// Swaps inwards from both ends; with 5 handles the one at index 2 stays in place.
extern "C" void vartab_reverse_handles(vartab_handle* handles, int32_t count) {
    if (handles == nullptr || count < 2) return;
    for (int32_t i = 0, j = count - 1; i < j; ++i, --j) {
        const vartab_handle h = handles[i];
        handles[i] = handles[j];
        handles[j] = h;
    }
}

// Writes exactly four bytes, highest first, at any alignment: -2 becomes FF FF FF FE.
extern "C" unsigned char* vartab_put_int32_be(unsigned char* buffer, int32_t value) {
    if (buffer == nullptr) return nullptr;
    const uint32_t v = static_cast<uint32_t>(value);
    buffer[0] = static_cast<unsigned char>(v >> 24);
    buffer[1] = static_cast<unsigned char>(v >> 16);
    buffer[2] = static_cast<unsigned char>(v >> 8);
    buffer[3] = static_cast<unsigned char>(v);
    return buffer;
}
