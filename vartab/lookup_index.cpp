// Building and querying the name index of a table (see lookup_index.h).
//
// The index is one block: a header, then three open-addressing tables (linear probing, at most
// half full; the nodes' and children's of twice as many entries as the tree has nodes, the
// names' of the next power of two): node entries keyed by node handle, names keyed by text,
// children keyed by parent handle and name; then the flat list of every array's elements and
// the list of the arrays whose count the host answers. It is filled by one pre-order walk in
// the very order of the plain search, so "first in pre-order" is "first inserted".
#include "vartab/lookup_index.h"
#include "vartab/lookup_internal.h"

#include <algorithm>
#include <cstring>

using namespace vartab_detail;

namespace {

// A name and the entry of the first node that bears it. Names of up to name_inline characters
// (every name a row can give) are kept here, so a lookup compares them without a deref.
constexpr int32_t name_inline = VARTAB_ROW_NAME_SIZE;

// What a by-name read or write of the node needs when its way needs no walk, kept beside its
// name so that one probe answers it.
struct name_entry {
    int32_t entry; // position of the node's entry in the node table, -1 for a free place
    uint32_t hash;
    int32_t length; // of the name; above name_inline it is compared through the node
    char text[name_inline];
    int32_t direct, slot, kind, first_slot, elements_at, elements_n;
    vartab_handle node;
};

struct child_entry {
    vartab_handle parent;
    vartab_handle child;
    uint32_t hash; // of the child's name
    int32_t unused;
};

uint64_t mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// A hash as a place in a table of cap entries (any cap, not only powers of two: each table is
// sized to its load), and the place after one, round the end.
inline uint32_t place(uint32_t hash, uint32_t cap) {
    return static_cast<uint32_t>((static_cast<uint64_t>(hash) * cap) >> 32);
}
inline uint32_t next_place(uint32_t i, uint32_t cap) {
    return i + 1 == cap ? 0 : i + 1;
}

uint32_t child_key(vartab_handle parent, uint32_t hash) {
    return static_cast<uint32_t>(mix(parent ^ (static_cast<uint64_t>(hash) << 32 | hash)));
}

const char* name_of_node(vartab_handle h) {
    return static_cast<const char*>(deref(node_of(h)->name));
}

bool named(vartab_handle h, const char* name, size_t n) {
    const char* own = name_of_node(h);
    return own != nullptr && std::strncmp(own, name, n) == 0 && own[n] == '\0';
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
vartab_handle* hosts(const lookup_index* ix) {
    return table_at<vartab_handle>(ix, ix->hosts_at);
}

node_entry* node_entry_of(const lookup_index* ix, vartab_handle node) {
    node_entry* t = nodes(ix);
    for (uint32_t i = place(static_cast<uint32_t>(mix(node)), ix->node_cap);;
         i = next_place(i, ix->node_cap)) {
        if (t[i].node == node) return &t[i];
        if (t[i].node == 0) return nullptr;
    }
}

bool is_array(const var_node* n) {
    return !n->is_value && n->first_child != 0 &&
           node_of(n->first_child)->dim_code == VARTAB_ELEMENT_NODE;
}

// An array whose element count the host's size query gives.
bool counted_by_host(const var_node* n) {
    return !n->is_value && n->dim_code < VARTAB_DIM_SCALAR && n->dim_code != VARTAB_ELEMENT_NODE;
}

// The names of the rows whose value some row's dimension reads, sorted; a leaf of another name
// dimensions nothing. all_count: the list could not be made.
struct counting_names {
    row_name* names;
    int32_t n;
    bool all_count;
};

bool name_less(const row_name& a, const row_name& b) {
    return std::strcmp(a.text, b.text) < 0;
}

counting_names find_counting_names(const var_table* t) {
    counting_names c = {nullptr, 0, false};
    const int32_t rows = t->row_count;
    if (rows <= 0 || t->rows == 0) return c;
    int32_t* ids = static_cast<int32_t*>(work_malloc(sizeof(int32_t) * static_cast<size_t>(rows)));
    c.names = static_cast<row_name*>(work_malloc(sizeof(row_name) * static_cast<size_t>(rows)));
    if (ids == nullptr || c.names == nullptr) {
        work_free(ids);
        work_free(c.names);
        c.names = nullptr;
        c.all_count = true;
        return c;
    }
    int32_t n_ids = 0;
    for (int32_t i = 0; i < rows; ++i) {
        const var_row* r = row_of(row_at(t, i));
        if (r != nullptr && r->dimension >= 0) ids[n_ids++] = r->dimension;
    }
    std::sort(ids, ids + n_ids);
    for (int32_t i = 0; i < rows && n_ids > 0; ++i) {
        const var_row* r = row_of(row_at(t, i));
        if (r != nullptr && std::binary_search(ids, ids + n_ids, r->id))
            c.names[c.n++] = name_of_row(r);
    }
    std::sort(c.names, c.names + c.n, name_less);
    work_free(ids);
    return c;
}

bool may_count(const counting_names* c, const char* name) {
    row_name key;
    std::memset(key.text, 0, sizeof key.text);
    std::strncpy(key.text, name, VARTAB_ROW_NAME_SIZE);
    return std::binary_search(c->names, c->names + c->n, key, name_less);
}

// The pre-order walk of the plain search over the tree under the root: a node before its
// children, its children before its later siblings; value leaves are not entered. leave is
// called for each structure node once its subtree is done.
struct walk_state;
typedef void (*visit_fn)(walk_state* w, vartab_handle h, const var_node* n);

// A structure whose subtree the fill has entered and not yet left: its entry, and the leaves
// of each kind before it.
struct open_structure {
    node_entry* e;
    int32_t start[VARTAB_KINDS];
};

// The deepest nesting of structures the fill keeps open; a deeper subtree (only node
// operations make one) is closed by a lookup of its entry, and its slots are not answered.
constexpr int32_t max_open = 128;

struct walk_state {
    lookup_index* ix;
    int32_t n_nodes;
    int32_t n_elements;
    int32_t n_hosts;
    int32_t n_pre;
    int32_t running[VARTAB_KINDS];
    int32_t counters_exact;
    const counting_names* counting;
    open_structure open[max_open];
    int32_t n_open;
    int32_t beyond; // structures open past max_open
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
    if (counted_by_host(n)) ++w->n_hosts;
    if (!is_array(n)) return;
    for (vartab_handle e = n->first_child; e != 0; e = node_of(e)->next)
        ++w->n_elements;
}

void insert_name(lookup_index* ix, const node_entry* e, uint32_t hash, const char* name) {
    name_entry* t = names(ix);
    const size_t n = std::strlen(name);
    uint32_t i = static_cast<uint32_t>(mix(hash)) & (ix->name_cap - 1);
    for (; t[i].entry >= 0; i = (i + 1) & (ix->name_cap - 1))
        if (t[i].hash == hash && named(t[i].node, name, n)) return; // an earlier node has it
    t[i].entry = static_cast<int32_t>(e - nodes(ix));
    t[i].node = e->node;
    t[i].direct = e->direct;
    t[i].slot = e->slot;
    t[i].kind = e->kind;
    t[i].first_slot = e->first_slot;
    t[i].elements_at = e->elements_at;
    t[i].elements_n = e->elements_n;
    t[i].hash = hash;
    t[i].length = n > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n);
    if (n <= static_cast<size_t>(name_inline)) std::memcpy(t[i].text, name, n);
}

// Answers whether the child is the first of its name under the parent.
bool insert_child(lookup_index* ix, vartab_handle parent, vartab_handle child, uint32_t hash,
                  const char* name) {
    child_entry* t = children(ix);
    const size_t n = std::strlen(name);
    uint32_t i = place(child_key(parent, hash), ix->child_cap);
    for (; t[i].child != 0; i = next_place(i, ix->child_cap))
        if (t[i].parent == parent && t[i].hash == hash && named(t[i].child, name, n)) return false;
    t[i].parent = parent;
    t[i].child = child;
    t[i].hash = hash;
    return true;
}

node_entry* insert_node(lookup_index* ix, vartab_handle node) {
    node_entry* t = nodes(ix);
    uint32_t i = place(static_cast<uint32_t>(mix(node)), ix->node_cap);
    while (t[i].node != 0 && t[i].node != node)
        i = next_place(i, ix->node_cap);
    std::memset(&t[i], 0, sizeof t[i]);
    t[i].node = node;
    t[i].slot = -1;
    t[i].kind = -1;
    return &t[i];
}

// Whether the walk down from the root by names reaches the node: its parent is reached, is no
// array and no element of one, and the node is the first child of its name there; and its way
// is no longer than a resolution takes. Also counts the names on its way.
void reached_directly(const var_node* n, const node_entry* pe, bool first_of_name, node_entry* e) {
    e->way = 1;
    e->direct = n->parent == 0 ? 1 : 0;
    if (n->parent == 0 || pe == nullptr) return;
    const bool element = n->dim_code == VARTAB_ELEMENT_NODE;
    const int32_t way = element ? pe->way : pe->way + 1;
    e->way = static_cast<int16_t>(way > VARTAB_MAX_WAY_NAMES ? VARTAB_MAX_WAY_NAMES + 1 : way);
    const var_node* p = node_of(n->parent);
    if (p->dim_code == VARTAB_ELEMENT_NODE || element || e->way > VARTAB_MAX_WAY_NAMES) return;
    e->direct = pe->direct && first_of_name ? 1 : 0;
}

// The entry of the node's parent: the innermost open structure, found without a probe, or
// (past max_open) the one a lookup finds; null for the root.
const node_entry* parent_entry(const walk_state* w, const var_node* n) {
    if (n->parent == 0) return nullptr;
    if (w->beyond == 0 && w->n_open > 0 && w->open[w->n_open - 1].e->node == n->parent)
        return w->open[w->n_open - 1].e;
    return node_entry_of(w->ix, n->parent);
}

void fill(walk_state* w, vartab_handle h, const var_node* n) {
    lookup_index* ix = w->ix;
    node_entry* e = insert_node(ix, h);
    e->pre = e->last = w->n_pre++;
    const char* name = static_cast<const char*>(deref(n->name));
    const uint32_t hash = name != nullptr ? index_name_hash(name, std::strlen(name)) : 0;
    const bool first_of_name =
        name != nullptr && n->parent != 0 && insert_child(ix, n->parent, h, hash, name);
    reached_directly(n, parent_entry(w, n), first_of_name, e);
    if (n->is_value) {
        const int32_t k = n->u.leaf.kind;
        if (is_value_kind(k)) {
            e->slot = w->running[k]++;
            e->kind = static_cast<int8_t>(k);
        }
        e->counts = k == VARTAB_TYPE_INTEGER && n->dim_code == VARTAB_DIM_SCALAR &&
                    (name == nullptr || may_count(w->counting, name));
    } else {
        if (w->n_open < max_open) {
            open_structure* o = &w->open[w->n_open++];
            o->e = e;
            std::memcpy(o->start, w->running, sizeof o->start);
        } else {
            ++w->beyond;
        }
        if (counted_by_host(n)) hosts(ix)[w->n_hosts++] = h;
        if (is_array(n)) {
            e->elements_at = w->n_elements;
            vartab_handle* list = elements(ix);
            const var_node* first = node_of(n->first_child);
            int32_t kind = first->is_value ? first->u.leaf.kind : -1;
            for (vartab_handle c = n->first_child; c != 0; c = node_of(c)->next) {
                list[w->n_elements++] = c;
                const var_node* el = node_of(c);
                if (!el->is_value || el->u.leaf.kind != kind) kind = -1;
            }
            e->elements_n = w->n_elements - e->elements_at;
            // Leaves of one kind in a row: element i has the slot of the first plus i.
            e->kind = static_cast<int8_t>(is_value_kind(kind) ? kind : -1);
            e->first_slot = is_value_kind(kind) ? w->running[kind] : -1;
        }
    }
    if (name != nullptr) insert_name(ix, e, hash, name);
}

// The counters that the plain slot count sums must be the leaves really below each node, or
// the slot indices of the index would answer otherwise. Also closes the node's subtree.
void check_counters(walk_state* w, vartab_handle h, const var_node* n) {
    if (w->beyond > 0) {
        --w->beyond;
        node_entry* e = node_entry_of(w->ix, h);
        if (e != nullptr) e->last = w->n_pre - 1;
        w->counters_exact = 0;
        return;
    }
    const open_structure* o = &w->open[--w->n_open];
    o->e->last = w->n_pre - 1;
    const int32_t below[VARTAB_KINDS] = {n->u.st.n_int, n->u.st.n_real, n->u.st.n_char};
    for (int32_t k = 0; k < VARTAB_KINDS; ++k)
        if (below[k] != w->running[k] - o->start[k]) w->counters_exact = 0;
}

// The entries of a table that holds n at most a given fraction full (num / den).
uint32_t capacity_for(int32_t n, uint32_t num, uint32_t den) {
    const uint64_t cap = static_cast<uint64_t>(n) * den / num + 1;
    return cap < 8 ? 8 : static_cast<uint32_t>(cap);
}

// The least power of two of entries that holds n at most half full.
uint32_t power_capacity_for(int32_t n) {
    uint32_t cap = 8;
    while (cap < 2u * static_cast<uint32_t>(n))
        cap *= 2;
    return cap;
}

// The sync record survives a rebuild of the index in a new block.
struct kept_record {
    int32_t sync_clean, n_dirty;
    uint64_t synced_shape, synced_values;
    dirty_slot dirty[max_dirty_slots];
};

kept_record keep_record(const lookup_index* ix) {
    kept_record k;
    std::memset(&k, 0, sizeof k);
    if (ix == nullptr) return k;
    k.sync_clean = ix->sync_clean;
    k.n_dirty = ix->n_dirty;
    k.synced_shape = ix->synced_shape;
    k.synced_values = ix->synced_values;
    std::memcpy(k.dirty, ix->dirty, sizeof k.dirty);
    return k;
}

void put_record(lookup_index* ix, const kept_record& k) {
    ix->sync_clean = k.sync_clean;
    ix->n_dirty = k.n_dirty;
    ix->synced_shape = k.synced_shape;
    ix->synced_values = k.synced_values;
    std::memcpy(ix->dirty, k.dirty, sizeof ix->dirty);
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
    if (w.n_nodes > (1 << 26)) {
        index_release(table);
        return nullptr;
    }
    // Every table at most half full; the names' table, which every by-name call probes, has a
    // power of two entries, so that a mask (not a multiply) places a hash in it.
    const uint32_t node_cap = capacity_for(w.n_nodes, 1, 2);
    const uint32_t name_cap = power_capacity_for(w.n_nodes);
    const uint32_t child_cap = capacity_for(w.n_nodes, 1, 2);
    const int64_t header = static_cast<int64_t>((sizeof(lookup_index) + 7) / 8 * 8);
    const int64_t nodes_at = header;
    const int64_t names_at = nodes_at + static_cast<int64_t>(node_cap) * sizeof(node_entry);
    const int64_t children_at = names_at + static_cast<int64_t>(name_cap) * sizeof(name_entry);
    const int64_t elements_at = children_at + static_cast<int64_t>(child_cap) * sizeof(child_entry);
    const int64_t hosts_at =
        elements_at + static_cast<int64_t>(sizeof(vartab_handle)) * (w.n_elements + 1);
    const int64_t size = hosts_at + static_cast<int64_t>(sizeof(vartab_handle)) * (w.n_hosts + 1);
    if (size > INT32_MAX) {
        index_release(table);
        return nullptr;
    }

    counting_names counting = find_counting_names(table_of(table));
    if (counting.all_count) { // its work buffers could not be had: no index rather than a guess
        index_release(table);
        return nullptr;
    }
    const vartab_handle old = table_of(table)->index;
    const lookup_index* held = static_cast<const lookup_index*>(deref(old));
    const kept_record record = keep_record(held);
    int32_t block_size = static_cast<int32_t>(size);
    vartab_handle block = old;
    if (held != nullptr && held->block_size >= size && held->block_size / 4 <= size) {
        block_size = held->block_size;
    } else {
        index_release(table);
        block = hook_alloc(block_size);
        if (block == 0) {
            work_free(counting.names);
            return nullptr;
        }
        table_of(table)->index = block;
    }
    lookup_index* ix = static_cast<lookup_index*>(deref(block));
    std::memset(ix, 0, static_cast<size_t>(block_size));
    ix->block_size = block_size;
    ix->built_at = table_of(table)->shape_gen;
    ix->root = root;
    ix->node_cap = node_cap;
    ix->name_cap = name_cap;
    ix->child_cap = child_cap;
    ix->nodes_at = static_cast<int32_t>(nodes_at);
    ix->names_at = static_cast<int32_t>(names_at);
    ix->children_at = static_cast<int32_t>(children_at);
    ix->elements_at = static_cast<int32_t>(elements_at);
    ix->hosts_at = static_cast<int32_t>(hosts_at);
    put_record(ix, record);
    name_entry* nt = names(ix);
    for (uint32_t i = 0; i < name_cap; ++i)
        nt[i].entry = -1;

    std::memset(&w, 0, sizeof w);
    w.ix = ix;
    w.counters_exact = 1;
    w.counting = &counting;
    walk(root, &w, fill, check_counters);
    ix->positions_ok = w.counters_exact;
    ix->n_hosts = w.n_hosts;
    ix->n_nodes = w.n_pre;
    work_free(counting.names);
    return ix;
}

} // namespace

namespace vartab_detail {

lookup_index* index_of(vartab_handle table) {
    const var_table* t = table_of(table);
    return t != nullptr ? static_cast<lookup_index*>(deref(t->index)) : nullptr;
}

const lookup_index* index_for_lookup(vartab_handle table) {
    if (!indexed_mode()) return nullptr;
    const var_table* t = table_of(table);
    if (t == nullptr || t->root == 0) return nullptr;
    acknowledge_marks(table);
    t = table_of(table);
    const lookup_index* ix = static_cast<const lookup_index*>(deref(t->index));
    if (index_fresh(ix, t)) return ix;
    return build_index(table);
}

uint32_t index_name_hash(const char* s, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
    return h;
}

namespace {

// A short compare, inline: names are a few characters.
bool same_chars(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Inline: every by-name read and write runs it once.
inline const name_entry* find_name(const lookup_index* ix, const char* name, size_t n,
                                   uint32_t hash) {
    const name_entry* t = names(ix);
    for (uint32_t i = static_cast<uint32_t>(mix(hash)) & (ix->name_cap - 1); t[i].entry >= 0;
         i = (i + 1) & (ix->name_cap - 1)) {
        if (t[i].hash != hash || static_cast<size_t>(t[i].length) != n) continue;
        if (n <= static_cast<size_t>(name_inline) ? same_chars(t[i].text, name, n)
                                                  : named(t[i].node, name, n))
            return &t[i];
    }
    return nullptr;
}

} // namespace

vartab_handle index_find(const lookup_index* ix, const char* name, size_t n) {
    const name_entry* e = find_name(ix, name, n, index_name_hash(name, n));
    return e != nullptr ? e->node : 0;
}

bool index_quick_leaf(vartab_handle table, const char* name, size_t n, const int32_t* numbers,
                      int32_t count, bool with_leaf, quick_state* q) {
    if (!indexed_mode()) return false;
    const var_table* t = table_of(table);
    if (t == nullptr || t->root == 0) return false;
    lookup_index* ix = static_cast<lookup_index*>(deref(t->index));
    if (!index_fresh(ix, t) || !ix->positions_ok) return false;
    const var_node* root = node_of(t->root);
    if (root->u.st.n_leaves != t->root_stamp) return false; // marked: the general path notes it
    const name_entry* e = find_name(ix, name, n, index_name_hash(name, n));
    if (e == nullptr || !e->direct) return false;
    q->t = t;
    q->ix = ix;
    q->kind = e->kind;
    if (e->slot >= 0) {
        q->leaf = e->node;
        q->slot = e->slot;
        return true;
    }
    if (e->elements_n == 0 || e->kind < 0 || numbers == nullptr || count < 1) return false;
    int64_t k = static_cast<int64_t>(numbers[0]) - 1;
    if (k < 0) k = 0;
    if (k >= e->elements_n) return false;
    q->leaf = with_leaf ? elements(ix)[e->elements_at + k] : 0;
    q->slot = e->first_slot + static_cast<int32_t>(k);
    return true;
}

const node_entry* index_entry(const lookup_index* ix, vartab_handle node) {
    return node_entry_of(ix, node);
}

vartab_handle index_child(const lookup_index* ix, vartab_handle parent, const char* name) {
    const size_t n = std::strlen(name);
    const uint32_t hash = index_name_hash(name, n);
    const child_entry* t = children(ix);
    for (uint32_t i = place(child_key(parent, hash), ix->child_cap); t[i].child != 0;
         i = next_place(i, ix->child_cap))
        if (t[i].parent == parent && t[i].hash == hash && named(t[i].child, name, n))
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

const vartab_handle* index_entry_elements(const lookup_index* ix, const node_entry* e) {
    return elements(ix) + e->elements_at;
}

int32_t index_slot(const lookup_index* ix, vartab_handle leaf) {
    if (!ix->positions_ok) return -1;
    const node_entry* e = node_entry_of(ix, leaf);
    return e != nullptr ? e->slot : -1;
}

const vartab_handle* index_host_arrays(const lookup_index* ix) {
    return hosts(ix);
}

lookup_index* index_refresh(vartab_handle table, uint64_t counted_at) {
    const var_table* t = table_of(table);
    lookup_index* ix = static_cast<lookup_index*>(deref(t->index));
    if (!index_fresh(ix, t)) return build_index(table);
    // The count just made every counter exact for this very tree.
    if (counted_at == t->shape_gen) ix->positions_ok = 1;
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
