// Building and querying the name index of a table (see lookup_index.h).
//
// The index is one block: a header, then four open-addressing tables (linear probing, at most
// half full): node entries keyed by node handle, names keyed by text, children keyed by parent
// handle and name, and the flat list of every array's elements. It is filled by one pre-order
// walk in the very order of the plain search, so "first in pre-order" is "first inserted".
#include "vartab/lookup_index.h"
#include "vartab/lookup_internal.h"

#include <cstring>

using namespace vartab_detail;

namespace {

int32_t lookup_mode = VARTAB_LOOKUP_INDEXED;
uint64_t tree_gen = 1;
uint64_t values_gen = 1;

} // namespace

namespace vartab_detail {

struct node_entry {
    vartab_handle node;
    int32_t slot;                // value leaf: its slot index; -1 otherwise
    int32_t elements_at;         // array: its first element in the element list
    int32_t elements_n;          // array: its number of elements
    int32_t start[VARTAB_KINDS]; // structure: leaves of each kind before it (during the build)
};

struct name_entry {
    vartab_handle node;
    uint32_t hash;
    int32_t unused;
};

struct child_entry {
    vartab_handle parent;
    vartab_handle child;
    uint32_t hash; // of the child's name
    int32_t unused;
};

void tree_changed() {
    ++tree_gen;
    ++values_gen;
}

void values_changed() {
    ++values_gen;
}

uint64_t tree_generation() {
    return tree_gen;
}

uint64_t values_generation() {
    return values_gen;
}

bool indexed_mode() {
    return lookup_mode == VARTAB_LOOKUP_INDEXED;
}

} // namespace vartab_detail

namespace {

uint64_t mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

uint32_t name_hash(const char* s) {
    uint32_t h = 2166136261u;
    for (; *s; ++s)
        h = (h ^ static_cast<unsigned char>(*s)) * 16777619u;
    return h;
}

uint32_t child_key(vartab_handle parent, uint32_t hash) {
    return static_cast<uint32_t>(mix(parent ^ (static_cast<uint64_t>(hash) << 32 | hash)));
}

const char* name_of_node(vartab_handle h) {
    return static_cast<const char*>(deref(node_of(h)->name));
}

bool named(vartab_handle h, const char* name) {
    const char* own = name_of_node(h);
    return own != nullptr && std::strcmp(own, name) == 0;
}

template <class T> T* table_at(const lookup_index* ix, int32_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(const_cast<lookup_index*>(ix)) + offset);
}

node_entry* nodes(const lookup_index* ix) {
    return table_at<node_entry>(ix, ix->nodes_at);
}
name_entry* names(const lookup_index* ix) {
    return table_at<name_entry>(ix, ix->names_at);
}
child_entry* children(const lookup_index* ix) {
    return table_at<child_entry>(ix, ix->children_at);
}
vartab_handle* elements(const lookup_index* ix) {
    return table_at<vartab_handle>(ix, ix->elements_at);
}

node_entry* node_entry_of(const lookup_index* ix, vartab_handle node) {
    node_entry* t = nodes(ix);
    for (uint32_t i = static_cast<uint32_t>(mix(node)) & ix->node_mask;;
         i = (i + 1) & ix->node_mask) {
        if (t[i].node == node) return &t[i];
        if (t[i].node == 0) return nullptr;
    }
}

bool is_array(const var_node* n) {
    return !n->is_value && n->first_child != 0 &&
           node_of(n->first_child)->dim_code == VARTAB_ELEMENT_NODE;
}

// The pre-order walk of the plain search over the tree under the root: a node before its
// children, its children before its later siblings; value leaves are not entered. leave is
// called for each structure node once its subtree is done.
struct walk_state;
typedef void (*visit_fn)(walk_state* w, vartab_handle h, const var_node* n);

struct walk_state {
    lookup_index* ix;
    int32_t n_nodes;
    int32_t n_elements;
    int32_t running[VARTAB_KINDS];
    int32_t counters_exact;
};

void walk(vartab_handle root, walk_state* w, visit_fn enter, visit_fn leave) {
    vartab_handle cur = root;
    while (cur != 0) {
        const var_node* n = node_of(cur);
        enter(w, cur, n);
        if (!n->is_value && n->first_child != 0) {
            cur = n->first_child;
            continue;
        }
        for (;;) {
            n = node_of(cur);
            if (!n->is_value && leave != nullptr) leave(w, cur, n);
            if (cur == root) return;
            if (n->next != 0) {
                cur = n->next;
                break;
            }
            cur = n->parent;
        }
    }
}

void survey(walk_state* w, vartab_handle, const var_node* n) {
    ++w->n_nodes;
    if (!is_array(n)) return;
    for (vartab_handle e = n->first_child; e != 0; e = node_of(e)->next)
        ++w->n_elements;
}

void insert_name(lookup_index* ix, vartab_handle node, uint32_t hash, const char* name) {
    name_entry* t = names(ix);
    uint32_t i = static_cast<uint32_t>(mix(hash)) & ix->name_mask;
    for (; t[i].node != 0; i = (i + 1) & ix->name_mask)
        if (t[i].hash == hash && named(t[i].node, name)) return; // an earlier node has it
    t[i].node = node;
    t[i].hash = hash;
}

void insert_child(lookup_index* ix, vartab_handle parent, vartab_handle child, uint32_t hash,
                  const char* name) {
    child_entry* t = children(ix);
    uint32_t i = child_key(parent, hash) & ix->child_mask;
    for (; t[i].child != 0; i = (i + 1) & ix->child_mask)
        if (t[i].parent == parent && t[i].hash == hash && named(t[i].child, name)) return;
    t[i].parent = parent;
    t[i].child = child;
    t[i].hash = hash;
}

node_entry* insert_node(lookup_index* ix, vartab_handle node) {
    node_entry* t = nodes(ix);
    uint32_t i = static_cast<uint32_t>(mix(node)) & ix->node_mask;
    while (t[i].node != 0 && t[i].node != node)
        i = (i + 1) & ix->node_mask;
    t[i].node = node;
    t[i].slot = -1;
    return &t[i];
}

void fill(walk_state* w, vartab_handle h, const var_node* n) {
    lookup_index* ix = w->ix;
    const char* name = static_cast<const char*>(deref(n->name));
    if (name != nullptr) {
        const uint32_t hash = name_hash(name);
        insert_name(ix, h, hash, name);
        if (n->parent != 0) insert_child(ix, n->parent, h, hash, name);
    }
    node_entry* e = insert_node(ix, h);
    if (n->is_value) {
        const int32_t k = n->u.leaf.kind;
        if (is_value_kind(k)) e->slot = w->running[k]++;
        return;
    }
    std::memcpy(e->start, w->running, sizeof e->start);
    if (!is_array(n)) return;
    e->elements_at = w->n_elements;
    vartab_handle* list = elements(ix);
    for (vartab_handle c = n->first_child; c != 0; c = node_of(c)->next)
        list[w->n_elements++] = c;
    e->elements_n = w->n_elements - e->elements_at;
}

// The counters that the plain slot count sums must be the leaves really below each node, or
// the slot indices of the index would answer otherwise.
void check_counters(walk_state* w, vartab_handle h, const var_node* n) {
    const node_entry* e = node_entry_of(w->ix, h);
    const int32_t below[VARTAB_KINDS] = {n->u.st.n_int, n->u.st.n_real, n->u.st.n_char};
    for (int32_t k = 0; k < VARTAB_KINDS; ++k)
        if (e == nullptr || below[k] != w->running[k] - e->start[k]) w->counters_exact = 0;
}

uint32_t capacity_for(int32_t entries) {
    uint32_t cap = 8;
    while (cap < 2u * static_cast<uint32_t>(entries))
        cap *= 2;
    return cap;
}

// Builds (or rebuilds in its own block, when that fits) the table's index; null when the tree
// cannot be indexed or the block cannot be had, with no index left behind.
lookup_index* build_index(vartab_handle table) {
    const vartab_handle root = table_of(table)->root;
    if (root == 0 || node_of(root)->parent != 0 || node_of(root)->next != 0) {
        index_release(table);
        return nullptr;
    }
    walk_state w;
    std::memset(&w, 0, sizeof w);
    walk(root, &w, survey, nullptr);
    if (w.n_nodes > (1 << 28)) {
        index_release(table);
        return nullptr;
    }
    const uint32_t node_cap = capacity_for(w.n_nodes);
    const int64_t header = static_cast<int64_t>((sizeof(lookup_index) + 7) / 8 * 8);
    const int64_t nodes_at = header;
    const int64_t names_at = nodes_at + static_cast<int64_t>(node_cap * sizeof(node_entry));
    const int64_t children_at = names_at + static_cast<int64_t>(node_cap * sizeof(name_entry));
    const int64_t elements_at = children_at + static_cast<int64_t>(node_cap * sizeof(child_entry));
    const int64_t size =
        elements_at + static_cast<int64_t>(sizeof(vartab_handle)) * (w.n_elements + 1);
    if (size > INT32_MAX) {
        index_release(table);
        return nullptr;
    }

    const vartab_handle old = table_of(table)->index;
    const lookup_index* held = static_cast<const lookup_index*>(deref(old));
    int32_t block_size = static_cast<int32_t>(size);
    vartab_handle block = old;
    if (held != nullptr && held->block_size >= size && held->block_size / 4 <= size) {
        block_size = held->block_size;
    } else {
        index_release(table);
        block = hook_alloc(block_size);
        if (block == 0) return nullptr;
        table_of(table)->index = block;
    }

    lookup_index* ix = static_cast<lookup_index*>(deref(block));
    std::memset(ix, 0, static_cast<size_t>(block_size));
    ix->block_size = block_size;
    ix->built_at = tree_gen;
    ix->root = root;
    ix->node_mask = ix->name_mask = ix->child_mask = node_cap - 1;
    ix->nodes_at = static_cast<int32_t>(nodes_at);
    ix->names_at = static_cast<int32_t>(names_at);
    ix->children_at = static_cast<int32_t>(children_at);
    ix->elements_at = static_cast<int32_t>(elements_at);

    std::memset(&w, 0, sizeof w);
    w.ix = ix;
    w.counters_exact = 1;
    walk(root, &w, fill, check_counters);
    ix->positions_ok = w.counters_exact;
    return ix;
}

} // namespace

namespace vartab_detail {

bool index_fresh(const lookup_index* ix, const var_table* t) {
    return ix != nullptr && ix->built_at == tree_gen && ix->root == t->root && t->root != 0;
}

lookup_index* index_of(vartab_handle table) {
    const var_table* t = table_of(table);
    return t != nullptr ? static_cast<lookup_index*>(deref(t->index)) : nullptr;
}

const lookup_index* index_for_lookup(vartab_handle table) {
    if (!indexed_mode()) return nullptr;
    const var_table* t = table_of(table);
    if (t == nullptr || t->root == 0) return nullptr;
    const lookup_index* ix = static_cast<const lookup_index*>(deref(t->index));
    if (index_fresh(ix, t)) return ix;
    return build_index(table);
}

vartab_handle index_find(const lookup_index* ix, const char* name) {
    const uint32_t hash = name_hash(name);
    const name_entry* t = names(ix);
    for (uint32_t i = static_cast<uint32_t>(mix(hash)) & ix->name_mask; t[i].node != 0;
         i = (i + 1) & ix->name_mask)
        if (t[i].hash == hash && named(t[i].node, name)) return t[i].node;
    return 0;
}

vartab_handle index_child(const lookup_index* ix, vartab_handle parent, const char* name) {
    const uint32_t hash = name_hash(name);
    const child_entry* t = children(ix);
    for (uint32_t i = child_key(parent, hash) & ix->child_mask; t[i].child != 0;
         i = (i + 1) & ix->child_mask)
        if (t[i].parent == parent && t[i].hash == hash && named(t[i].child, name))
            return t[i].child;
    return 0;
}

bool index_elements(const lookup_index* ix, vartab_handle array, const vartab_handle** list,
                    int32_t* count) {
    const node_entry* e = node_entry_of(ix, array);
    if (e == nullptr || e->elements_n == 0) return false;
    *list = elements(ix) + e->elements_at;
    *count = e->elements_n;
    return true;
}

int32_t index_slot(const lookup_index* ix, vartab_handle leaf) {
    if (!ix->positions_ok) return -1;
    const node_entry* e = node_entry_of(ix, leaf);
    return e != nullptr ? e->slot : -1;
}

lookup_index* index_refresh(vartab_handle table, uint64_t counted_at) {
    const var_table* t = table_of(table);
    lookup_index* ix = static_cast<lookup_index*>(deref(t->index));
    if (!index_fresh(ix, t)) return build_index(table);
    // The count just made every counter exact for this very tree.
    if (counted_at == tree_gen) ix->positions_ok = 1;
    return ix;
}

void index_release(vartab_handle table) {
    var_table* t = table_of(table);
    if (t == nullptr || t->index == 0) return;
    const vartab_handle block = t->index;
    t->index = 0;
    hook_free(block, static_cast<const lookup_index*>(deref(block))->block_size);
}

} // namespace vartab_detail

extern "C" {

void vartab_set_lookup_mode(int32_t mode) {
    if (mode == VARTAB_LOOKUP_INDEXED || mode == VARTAB_LOOKUP_PLAIN) lookup_mode = mode;
}

int32_t vartab_lookup_mode(void) {
    return lookup_mode;
}

void vartab_note_tree_change(void) {
    tree_changed();
}

} // extern "C"
