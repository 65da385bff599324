// The leaf lists of a table (leaf_lists.h): one walk of the tree that checks every structure
// node's counters and files each leaf in its lists.
#include "vartab/leaf_lists.h"

#include "vartab/internal.h"
#include "vartab/lookup_index.h"

#include <cstring>

namespace vartab_detail {

namespace {

struct lists_header {
    int32_t block_size;
    int32_t exact;      // 1 when the counters matched the tree: the lists answer
    uint64_t built_at;  // tree generation
    vartab_handle root; // the root they were made for
    int32_t start[leaf_list_count];
    int32_t length[leaf_list_count];
};

// The counters of a structure node in list order.
void counters_of(const var_node* n, int32_t out[leaf_list_count]) {
    out[list_integer] = n->u.st.n_int;
    out[list_real] = n->u.st.n_real;
    out[list_char] = n->u.st.n_char;
    out[list_inputs] = n->u.st.n_inputs;
    out[list_outputs] = n->u.st.n_outputs;
}

// Which lists a leaf stands in (as the synchronisation counts it: none for a kind outside
// 0..2).
int32_t lists_of(const var_node* leaf, int32_t out[3]) {
    const int32_t k = leaf->u.leaf.kind;
    if (k < 0 || k >= VARTAB_KINDS) return 0;
    int32_t n = 0;
    out[n++] = k;
    const int32_t io = leaf->u.leaf.io;
    if (io == VARTAB_IO_INPUT || io == VARTAB_IO_BOTH) out[n++] = list_inputs;
    if (io == VARTAB_IO_OUTPUT || io == VARTAB_IO_BOTH) out[n++] = list_outputs;
    return n;
}

// One pre-order walk by the parent links. With fill null it checks every structure node's
// counters against the leaves below it (a work-heap stack of running counts per level) and
// answers 1 when all agree, 0 when one does not, -1 without memory; with fill it writes each
// leaf's handle at fill[start[list] + running position].
int32_t walk(vartab_handle root, vartab_handle* fill, const int32_t* start) {
    int32_t at[leaf_list_count] = {0, 0, 0, 0, 0};
    int32_t* stack = nullptr; // per open structure level: the counts at its entry
    int32_t depth = 0, cap = 0;
    int32_t result = 1;
    const auto open = [&]() -> bool {
        if (fill != nullptr) return true;
        if (depth == cap) {
            const int32_t grown = cap > 0 ? cap * 2 : 64;
            void* p =
                work_realloc(stack, sizeof(int32_t) * leaf_list_count * static_cast<size_t>(grown));
            if (p == nullptr) return false;
            stack = static_cast<int32_t*>(p);
            cap = grown;
        }
        std::memcpy(stack + leaf_list_count * depth++, at, sizeof at);
        return true;
    };
    const auto close = [&](const var_node* n) {
        if (fill != nullptr) return;
        const int32_t* entry = stack + leaf_list_count * --depth;
        int32_t c[leaf_list_count];
        counters_of(n, c);
        for (int32_t l = 0; l < leaf_list_count; ++l)
            if (c[l] != at[l] - entry[l]) result = 0;
    };
    if (!open()) return -1;
    vartab_handle cur = node_of(root)->first_child;
    while (cur != 0 && result >= 0) {
        const var_node* n = node_of(cur);
        if (n->is_value) {
            int32_t ls[3];
            const int32_t k = lists_of(n, ls);
            for (int32_t i = 0; i < k; ++i) {
                if (fill != nullptr) fill[start[ls[i]] + at[ls[i]]] = cur;
                ++at[ls[i]];
            }
        } else {
            if (!open()) {
                result = -1;
                break;
            }
            if (n->first_child != 0) {
                cur = n->first_child;
                continue;
            }
            close(n);
        }
        for (;;) {
            n = node_of(cur);
            if (n->next != 0) {
                cur = n->next;
                break;
            }
            cur = n->parent;
            if (cur == root) {
                cur = 0;
                break;
            }
            close(node_of(cur));
        }
    }
    if (result >= 0) close(node_of(root));
    work_free(stack);
    return result;
}

// New lists for the table's tree, or 0 without memory.
vartab_handle make_lists(vartab_handle table) {
    const vartab_handle root = table_of(table)->root;
    const int32_t exact = walk(root, nullptr, nullptr);
    if (exact < 0) return 0;
    lists_header h;
    std::memset(&h, 0, sizeof h);
    h.exact = exact;
    h.built_at = table_of(table)->shape_gen;
    h.root = root;
    int64_t total = 0;
    if (exact) {
        counters_of(node_of(root), h.length);
        for (int32_t l = 0; l < leaf_list_count; ++l) {
            h.start[l] = static_cast<int32_t>(total);
            total += h.length[l];
        }
    }
    const int64_t size = static_cast<int64_t>(sizeof h) + total * 8;
    if (size > INT32_MAX) return 0;
    h.block_size = static_cast<int32_t>(size);
    const vartab_handle block = hook_alloc(h.block_size);
    if (block == 0) return 0;
    auto* p = static_cast<unsigned char*>(deref(block));
    std::memcpy(p, &h, sizeof h);
    if (exact) walk(root, reinterpret_cast<vartab_handle*>(p + sizeof h), h.start);
    return block;
}

lists_header* header_of(vartab_handle block) {
    return static_cast<lists_header*>(deref(block));
}

} // namespace

vartab_handle leaf_lists_find(vartab_handle table, leaf_list list, int32_t n, bool* answered) {
    *answered = false;
    const var_table* t = table_of(table);
    if (t == nullptr || t->root == 0) return 0;
    acknowledge_marks(table); // a node operation without its table changed the tree
    t = table_of(table);
    const var_node* root = node_of(t->root); // (n_leaves may carry a mark: the kinds do not)
    if (root->u.st.n_int + root->u.st.n_real + root->u.st.n_char <= small_tree) return 0;
    const lists_header* h = t->walks != 0 ? header_of(t->walks) : nullptr;
    if (h == nullptr || h->built_at != t->shape_gen || h->root != t->root) {
        leaf_lists_release(table);
        const vartab_handle fresh = make_lists(table);
        if (fresh == 0) return 0;
        table_of(table)->walks = fresh;
        h = header_of(fresh);
    }
    if (!h->exact) return 0;
    *answered = true;
    if (n < 0 || n >= h->length[list]) return 0;
    const auto* handles = reinterpret_cast<const vartab_handle*>(
        reinterpret_cast<const unsigned char*>(h) + sizeof *h);
    return handles[h->start[list] + n];
}

void leaf_lists_release(vartab_handle table) {
    var_table* t = table_of(table);
    if (t == nullptr || t->walks == 0) return;
    const vartab_handle block = t->walks;
    t->walks = 0;
    hook_free(block, header_of(block)->block_size);
}

} // namespace vartab_detail
