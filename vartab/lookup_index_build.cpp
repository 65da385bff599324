// Building a table's name index (lookup_index.h): a survey of the tree sizes the block, one
// pre-order walk in the very order of the plain search fills it ("first in pre-order" is "first
// inserted"), the Struct arrays whose elements are alike are found, and the first children that
// are not the first of their name go into a block of their own.
#include "vartab/lookup_index.h"
#include "vartab/lookup_index_records.h"
#include "vartab/lookup_internal.h"

#include <algorithm>
#include <cstring>

using namespace vartab_detail;

namespace {

const char* name_text(const var_node* n) {
    return static_cast<const char*>(deref(n->name));
}

bool is_element(const var_node* n) {
    return n->dim_code == VARTAB_ELEMENT_NODE;
}

bool is_array(const var_node* n) {
    return !n->is_value && n->first_child != 0 && is_element(node_of(n->first_child));
}

// An array whose element count the host's size query gives.
bool counted_by_host(const var_node* n) {
    return !n->is_value && n->dim_code < VARTAB_DIM_SCALAR && n->dim_code != VARTAB_ELEMENT_NODE;
}

bool leaf_of_kind(const var_node* n) {
    return n->is_value && is_value_kind(n->u.leaf.kind);
}

// ---------------------------------------------------------------- the rows' counting names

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
    if (c->n == 0) return false;
    row_name key;
    std::memset(key.text, 0, sizeof key.text);
    std::strncpy(key.text, name, VARTAB_ROW_NAME_SIZE);
    return std::binary_search(c->names, c->names + c->n, key, name_less);
}

// ---------------------------------------------------------------- survey

// What the block must hold. form_ok is false for a tree of a form the index does not serve.
struct survey {
    int64_t nodes, named, others, arrays, hosts, elements;
    int64_t leaves[VARTAB_KINDS];
    bool form_ok;
};

survey survey_tree(vartab_handle root) {
    survey s;
    std::memset(&s, 0, sizeof s);
    s.form_ok = true;
    vartab_handle cur = root;
    while (cur != 0) {
        const var_node* n = node_of(cur);
        ++s.nodes;
        const bool element = is_element(n);
        if (!element) ++s.named;
        if (leaf_of_kind(n)) {
            ++s.leaves[n->u.leaf.kind];
        } else {
            ++s.others;
        }
        if (counted_by_host(n)) ++s.hosts;
        if (!n->is_value && n->first_child != 0) {
            if (is_array(n)) {
                ++s.arrays;
                if (!leaf_of_kind(node_of(n->first_child)))
                    for (vartab_handle e = n->first_child; e != 0; e = node_of(e)->next)
                        ++s.elements;
            }
            cur = n->first_child;
            continue;
        }
        for (;;) {
            n = node_of(cur);
            if (cur == root) return s;
            if (n->next != 0) {
                cur = n->next;
                break;
            }
            cur = n->parent;
        }
    }
    return s;
}

// ---------------------------------------------------------------- fill

// A structure the fill has entered and not yet left.
struct frame {
    vartab_handle node;
    int32_t place;   // in the others list
    int32_t array;   // its array record, or -1
    int32_t element; // its index as an element of a Struct array, or -1
    int32_t way;     // names on its way from the root (elements add none)
    int32_t stride;  // the array in whose first element it lies by first names, or -1
    int32_t seen;    // elements met so far (arrays)
    bool direct;
    int32_t start[VARTAB_KINDS];
};

// A node that is not the first of its name, for the children's block.
struct child_candidate {
    vartab_handle parent;
    uint64_t hash;
    uint32_t ref;
};

struct fill_state {
    lookup_index* ix;
    const counting_names* counting;
    int32_t running[VARTAB_KINDS];
    int32_t n_others, n_arrays, n_hosts, n_elements;
    frame* stack;
    int32_t depth, stack_cap;
    child_candidate* candidates;
    int32_t n_candidates, candidates_cap;
    bool counters_exact;
    bool failed;   // memory of the work heap
    bool form_bad; // a form the index does not serve
};

bool push_frame(fill_state* f, const frame& fr) {
    if (f->depth == f->stack_cap) {
        const int32_t cap = f->stack_cap > 0 ? f->stack_cap * 2 : 64;
        void* p = work_realloc(f->stack, sizeof(frame) * static_cast<size_t>(cap));
        if (p == nullptr) {
            f->failed = true;
            return false;
        }
        f->stack = static_cast<frame*>(p);
        f->stack_cap = cap;
    }
    f->stack[f->depth++] = fr;
    return true;
}

void add_candidate(fill_state* f, vartab_handle parent, uint64_t hash, uint32_t ref) {
    if (f->n_candidates == f->candidates_cap) {
        if (f->candidates_cap > INT32_MAX / 4) {
            f->failed = true;
            return;
        }
        const int32_t cap = f->candidates_cap > 0 ? f->candidates_cap * 2 : 64;
        void* p = work_realloc(f->candidates, sizeof(child_candidate) * static_cast<size_t>(cap));
        if (p == nullptr) {
            f->failed = true;
            return;
        }
        f->candidates = static_cast<child_candidate*>(p);
        f->candidates_cap = cap;
    }
    f->candidates[f->n_candidates++] = child_candidate{parent, hash, ref};
}

// Whether the node an entry names bears the name (n characters).
bool bears(const lookup_index* ix, uint32_t ref, const char* name, size_t n) {
    const char* own = name_text(node_of(node_of_ref(ix, ref)));
    return own != nullptr && std::memcmp(own, name, n) == 0 && own[n] == '\0';
}

// Files the name of a node (ref) unless an earlier node bears it; answers whether it did.
bool insert_name(lookup_index* ix, const name_probe& p, uint32_t info, uint32_t ref) {
    name_slot* t = names_of(ix);
    const bool is_long = p.n > static_cast<size_t>(short_name);
    for (uint32_t i = place_of(p.hash, ix->name_cap);; i = next_place(i, ix->name_cap)) {
        name_slot& s = t[i];
        if (!(s.info & name_occupied)) {
            s.key = p.key;
            s.info = info | name_occupied | (is_long ? name_long : 0);
            s.ref = ref;
            return true;
        }
        if (s.key != p.key || ((s.info & name_long) != 0) != is_long) continue;
        if (!is_long || bears(ix, s.ref, p.name, p.n)) return false;
    }
}

void map_insert(lookup_index* ix, vartab_handle node, int32_t place) {
    map_slot* m = map_of(ix);
    uint32_t i = place_of(mix_key(node), ix->map_cap);
    while (m[i].node != 0)
        i = next_place(i, ix->map_cap);
    m[i].node = node;
    m[i].place = place;
}

// A node of the others list: its place, filed in the map.
int32_t add_other(fill_state* f, vartab_handle h) {
    const int32_t place = f->n_others++;
    other_node* o = &others_of(f->ix)[place];
    o->node = h;
    o->last = place;
    o->array = -1;
    map_insert(f->ix, h, place);
    return place;
}

// A new array record for the structure node n at its place.
int32_t add_array(fill_state* f, const var_node* n, int32_t place, bool direct) {
    lookup_index* ix = f->ix;
    const int32_t id = f->n_arrays++;
    array_record* a = &arrays_of(ix)[id];
    std::memset(a, 0, sizeof *a);
    a->place = place;
    a->host = counted_by_host(n) ? 1 : 0;
    a->direct = direct ? 1 : 0;
    std::memcpy(a->first, f->running, sizeof a->first);
    const var_node* first = node_of(n->first_child);
    a->kind = leaf_of_kind(first) ? first->u.leaf.kind : -1;
    a->elements_at = -1;
    if (a->kind < 0) {
        a->elements_at = f->n_elements;
        for (vartab_handle e = n->first_child; e != 0; e = node_of(e)->next)
            ++f->n_elements;
    }
    others_of(ix)[place].array = id;
    return id;
}

// A structure entered: its frame, and an array record when it is an array.
void enter_structure(fill_state* f, vartab_handle h, const var_node* n, int32_t place,
                     const frame& fr) {
    frame own = fr;
    own.node = h;
    own.place = place;
    if (counted_by_host(n)) hosts_of(f->ix)[f->n_hosts++] = place;
    own.array = is_array(n) ? add_array(f, n, place, fr.direct) : -1;
    own.seen = 0;
    std::memcpy(own.start, f->running, sizeof own.start);
    push_frame(f, own);
}

// A structure left: the end of its subtree, its array's count, and a check of its counters.
void leave_structure(fill_state* f) {
    const frame fr = f->stack[--f->depth];
    lookup_index* ix = f->ix;
    others_of(ix)[fr.place].last = f->n_others - 1;
    const var_node* n = node_of(fr.node);
    const int32_t below[VARTAB_KINDS] = {n->u.st.n_int, n->u.st.n_real, n->u.st.n_char};
    for (int32_t k = 0; k < VARTAB_KINDS; ++k)
        if (below[k] != f->running[k] - fr.start[k]) f->counters_exact = false;
    if (fr.array < 0) return;
    array_record* a = &arrays_of(ix)[fr.array];
    a->count = fr.seen;
    for (int32_t k = 0; k < VARTAB_KINDS; ++k) {
        const int32_t leaves = f->running[k] - a->first[k];
        a->stride[k] = fr.seen > 0 && leaves % fr.seen == 0 ? leaves / fr.seen : -1;
    }
}

void visit_element(fill_state* f, vartab_handle h, const var_node* n, frame* parent) {
    lookup_index* ix = f->ix;
    if (parent->array < 0) {
        f->form_bad = true; // an element outside an array
        return;
    }
    const char* name = name_text(n);
    if (name == nullptr || !all_digits(name, std::strlen(name))) {
        f->form_bad = true; // only names of digits are left out of the names' table
        return;
    }
    array_record* a = &arrays_of(ix)[parent->array];
    const int32_t index = parent->seen++;
    if (a->kind >= 0) {
        if (!leaf_of_kind(n) || n->u.leaf.kind != a->kind) {
            f->form_bad = true; // elements of several kinds
            return;
        }
        const int32_t k = a->kind;
        leaves_of(ix, k)[f->running[k]++] = h;
        return;
    }
    if (leaf_of_kind(n)) {
        f->form_bad = true;
        return;
    }
    elements_of(ix)[a->elements_at + index] = h;
    const int32_t place = add_other(f, h);
    if (n->is_value) return;
    frame fr;
    std::memset(&fr, 0, sizeof fr);
    fr.element = index;
    fr.way = parent->way;
    fr.direct = false;
    fr.stride = index == 0 && a->direct ? parent->array : -1;
    enter_structure(f, h, n, place, fr);
}

void visit_named(fill_state* f, vartab_handle h, const var_node* n, frame* parent) {
    lookup_index* ix = f->ix;
    if (parent != nullptr && parent->array >= 0) {
        f->form_bad = true; // another node among an array's elements
        return;
    }
    uint32_t ref;
    int32_t place = -1;
    if (leaf_of_kind(n)) {
        const int32_t k = n->u.leaf.kind;
        const int32_t slot = f->running[k]++;
        leaves_of(ix, k)[slot] = h;
        ref = ref_of(static_cast<uint32_t>(k), slot);
    } else {
        place = add_other(f, h);
        ref = ref_of(ref_other, place);
    }
    const int32_t way = parent != nullptr ? parent->way + 1 : 1;
    bool first = false;
    const char* name = name_text(n);
    uint64_t hash = 0;
    if (name != nullptr) {
        const size_t len = std::strlen(name);
        if (len > static_cast<size_t>(ix->max_name))
            ix->max_name = len > INT32_MAX ? INT32_MAX : static_cast<int32_t>(len);
        if (all_digits(name, len)) ix->digit_names = 1;
        const name_probe p = probe_of(ix, name, len);
        hash = p.hash;
        const bool direct_way = parent == nullptr || (parent->direct && parent->element < 0);
        const bool in_limit = way <= VARTAB_MAX_WAY_NAMES;
        uint32_t info = 0;
        // Direct or in a first element: the name's first node is the first child of that name.
        if (in_limit && direct_way) info |= name_direct;
        const int32_t stride = parent != nullptr && in_limit ? parent->stride : -1;
        if (!(info & name_direct) && stride >= 0 && leaf_of_kind(n))
            info |= name_stride | static_cast<uint32_t>(stride);
        if (n->is_value && n->u.leaf.kind == VARTAB_TYPE_INTEGER &&
            n->dim_code == VARTAB_DIM_SCALAR && may_count(f->counting, name))
            info |= name_counting;
        // An array's record is made when it is entered, next: its number is known now.
        if (!(info & name_stride) && is_array(n))
            info |= name_array | static_cast<uint32_t>(f->n_arrays);
        first = insert_name(ix, p, info, ref);
        if (!first && parent != nullptr) add_candidate(f, parent->node, hash, ref);
    }
    if (n->is_value) return;
    frame fr;
    std::memset(&fr, 0, sizeof fr);
    fr.element = -1;
    fr.way = way;
    fr.direct = first && (parent == nullptr || (parent->direct && parent->element < 0)) &&
                way <= VARTAB_MAX_WAY_NAMES;
    fr.stride = first && parent != nullptr && way <= VARTAB_MAX_WAY_NAMES ? parent->stride : -1;
    enter_structure(f, h, n, place, fr);
}

// The pre-order walk of the plain search: a node before its children, its children before its
// later siblings.
void fill(fill_state* f, vartab_handle root) {
    vartab_handle cur = root;
    while (cur != 0 && !f->failed && !f->form_bad) {
        const var_node* n = node_of(cur);
        frame* parent = f->depth > 0 ? &f->stack[f->depth - 1] : nullptr;
        if (parent != nullptr && parent->node != n->parent) {
            f->form_bad = true; // a parent link that does not lead back
            return;
        }
        if (is_element(n))
            visit_element(f, cur, n, parent);
        else
            visit_named(f, cur, n, parent);
        if (f->failed || f->form_bad) return;
        if (!n->is_value && n->first_child != 0) {
            cur = n->first_child;
            continue;
        }
        for (;;) {
            n = node_of(cur);
            if (!n->is_value) leave_structure(f);
            if (cur == root) return;
            if (n->next != 0) {
                cur = n->next;
                break;
            }
            cur = n->parent;
        }
    }
}

// ---------------------------------------------------------------- alike elements

bool same_names(const var_node* a, const var_node* b) {
    const char* x = name_text(a);
    const char* y = name_text(b);
    if (x == nullptr || y == nullptr) return x == y;
    return std::strcmp(x, y) == 0;
}

bool same_node(const var_node* a, const var_node* b) {
    if (a->is_value != b->is_value || is_element(a) != is_element(b) || !same_names(a, b))
        return false;
    if (a->is_value) return a->u.leaf.kind == b->u.leaf.kind;
    return (a->first_child == 0) == (b->first_child == 0);
}

// Whether the subtree under y has the shape, names and kinds of the subtree under x.
bool subtree_alike(vartab_handle x, vartab_handle y) {
    vartab_handle a = node_of(x)->first_child, b = node_of(y)->first_child;
    if ((a == 0) != (b == 0)) return false;
    while (a != 0) {
        const var_node* na = node_of(a);
        const var_node* nb = node_of(b);
        if (!same_node(na, nb)) return false;
        if (!na->is_value && na->first_child != 0) {
            a = na->first_child;
            b = nb->first_child;
            continue;
        }
        for (;;) {
            na = node_of(a);
            nb = node_of(b);
            if ((na->next == 0) != (nb->next == 0)) return false;
            if (na->next != 0) {
                a = na->next;
                b = nb->next;
                break;
            }
            a = na->parent;
            b = nb->parent;
            if (a == x) return b == y;
        }
    }
    return true;
}

// Struct arrays reached directly whose elements all have the first one's shape: their members
// are found k strides of slots further on in element k.
void find_alike_arrays(lookup_index* ix) {
    array_record* arrays = arrays_of(ix);
    for (int32_t i = 0; i < ix->n_arrays; ++i) {
        array_record* a = &arrays[i];
        a->alike = a->kind >= 0 ? 1 : 0;
        if (a->kind >= 0 || !a->direct || a->count == 0) continue;
        bool alike = true;
        for (int32_t k = 0; k < VARTAB_KINDS; ++k)
            if (a->stride[k] < 0) alike = false;
        const vartab_handle* e = elements_of(ix) + a->elements_at;
        // Elements are named by their index: only what lies below them is compared.
        for (int32_t k = 1; k < a->count && alike; ++k)
            alike = node_of(e[0])->is_value == node_of(e[k])->is_value && subtree_alike(e[0], e[k]);
        a->alike = alike ? 1 : 0;
    }
}

// ---------------------------------------------------------------- the children's block

uint64_t child_hash(vartab_handle parent, uint64_t name_hash_value) {
    return mix_key(parent ^ name_hash_value);
}

// Files the candidates (in pre-order) in a block of their own, the first of each name under
// each parent kept. False when the block cannot be had.
bool fill_children(vartab_handle table, const child_candidate* c, int32_t n) {
    lookup_index* ix = index_of(table);
    if (n == 0) return true;
    const uint32_t cap = static_cast<uint32_t>(static_cast<int64_t>(n) * 10 / 7 + 8);
    const int64_t size = static_cast<int64_t>(cap) * static_cast<int64_t>(sizeof(child_slot));
    if (size > INT32_MAX) return false;
    const vartab_handle block = hook_alloc(static_cast<int32_t>(size));
    if (block == 0) return false;
    ix = index_of(table);
    ix->children = block;
    ix->child_cap = cap;
    ix->children_size = static_cast<int32_t>(size);
    child_slot* t = static_cast<child_slot*>(deref(block));
    std::memset(t, 0xff, static_cast<size_t>(size));
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t h = child_hash(c[i].parent, c[i].hash);
        const uint32_t tag = static_cast<uint32_t>(h);
        const char* name = name_text(node_of(node_of_ref(ix, c[i].ref)));
        uint32_t at = place_of(h, cap);
        for (;; at = next_place(at, cap)) {
            if (t[at].ref == child_empty) break;
            if (t[at].tag != tag) continue;
            const var_node* other = node_of(node_of_ref(ix, t[at].ref));
            if (other->parent == c[i].parent && std::strcmp(name_text(other), name) == 0) break;
        }
        if (t[at].ref != child_empty) continue; // an earlier child of that name
        t[at].tag = tag;
        t[at].ref = c[i].ref;
    }
    return true;
}

// ---------------------------------------------------------------- the block

// The sync record survives a rebuild of the index in a new block.
struct kept_record {
    int32_t sync_clean, n_dirty;
    uint64_t synced_shape, synced_values;
    dirty_run dirty[max_dirty_runs];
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

constexpr int64_t align8(int64_t n) {
    return (n + 7) / 8 * 8;
}

// Room of a list of leaves: its leaves and an eighth more, so that arrays that grow a little
// are patched in place.
int32_t leaf_room(int64_t n) {
    return static_cast<int32_t>(n + n / 8 + 16);
}

// The layout of a block for a survey; its size, or -1 when it would not fit.
int64_t lay_out(lookup_index* ix, const survey& s) {
    // The names' table at most 0.7 full, the map of other nodes at most half.
    ix->name_cap = static_cast<uint32_t>(s.named * 10 / 7 + 8);
    ix->map_cap = static_cast<uint32_t>(s.others * 2 + 8);
    int64_t at = align8(static_cast<int64_t>(sizeof(lookup_index)));
    ix->names_at = static_cast<int32_t>(at);
    at += static_cast<int64_t>(ix->name_cap) * static_cast<int64_t>(sizeof(name_slot));
    ix->map_at = static_cast<int32_t>(at);
    at += static_cast<int64_t>(ix->map_cap) * static_cast<int64_t>(sizeof(map_slot));
    ix->others_at = static_cast<int32_t>(at);
    at += (s.others + 1) * static_cast<int64_t>(sizeof(other_node));
    ix->arrays_at = static_cast<int32_t>(at);
    at += (s.arrays + 1) * static_cast<int64_t>(sizeof(array_record));
    ix->hosts_at = static_cast<int32_t>(at);
    at += align8((s.hosts + 1) * static_cast<int64_t>(sizeof(int32_t)));
    ix->elements_at = static_cast<int32_t>(at);
    at += (s.elements + 1) * static_cast<int64_t>(sizeof(vartab_handle));
    for (int32_t k = 0; k < VARTAB_KINDS; ++k) {
        ix->leaf_cap[k] = leaf_room(s.leaves[k]);
        ix->leaves_at[k] = static_cast<int32_t>(at);
        at += static_cast<int64_t>(ix->leaf_cap[k]) * static_cast<int64_t>(sizeof(vartab_handle));
        if (at > INT32_MAX) return -1;
    }
    return at;
}

void release_children(lookup_index* ix) {
    const vartab_handle block = ix->children;
    const int32_t size = ix->children_size;
    ix->children = 0;
    ix->children_size = 0;
    ix->child_cap = 0;
    hook_free(block, size);
}

} // namespace

namespace vartab_detail {

lookup_index* build_index(vartab_handle table, bool* out_of_memory) {
    *out_of_memory = false;
    const vartab_handle root = table_of(table)->root;
    if (root == 0 || node_of(root)->parent != 0 || node_of(root)->next != 0 ||
        node_of(root)->is_value || is_array(node_of(root)) || is_element(node_of(root))) {
        index_release(table);
        return nullptr;
    }
    const survey s = survey_tree(root);
    lookup_index layout;
    std::memset(&layout, 0, sizeof layout);
    const int64_t size = s.nodes > VARTAB_MAX_ELEMENTS + 1 || s.leaves[0] > max_ref_position ||
                                 s.leaves[1] > max_ref_position || s.leaves[2] > max_ref_position ||
                                 s.others > max_ref_position || s.arrays > name_array_mask
                             ? -1
                             : lay_out(&layout, s);
    if (size < 0) {
        index_release(table);
        return nullptr;
    }
    counting_names counting = find_counting_names(table_of(table));
    if (counting.all_count) { // its work buffers could not be had: no index rather than a guess
        index_release(table);
        *out_of_memory = true;
        return nullptr;
    }

    // The block: the one held when it fits and is not four times too large.
    const vartab_handle old = table_of(table)->index;
    lookup_index* held = static_cast<lookup_index*>(deref(old));
    const kept_record record = keep_record(held);
    if (held != nullptr) release_children(held);
    int32_t block_size = static_cast<int32_t>(size);
    vartab_handle block = old;
    if (held != nullptr && held->block_size >= size && held->block_size / 4 <= size) {
        block_size = held->block_size;
    } else {
        index_release(table);
        block = hook_alloc(block_size);
        if (block == 0) {
            work_free(counting.names);
            *out_of_memory = true;
            return nullptr;
        }
        table_of(table)->index = block;
    }
    lookup_index* ix = static_cast<lookup_index*>(deref(block));
    // Only the header and the tables read before they are written are cleared.
    std::memcpy(ix, &layout, sizeof layout);
    std::memset(at_offset<char>(ix, ix->names_at), 0,
                static_cast<size_t>(ix->others_at - ix->names_at));
    ix->block_size = block_size;
    ix->built_at = table_of(table)->shape_gen;
    ix->root = root;
    ix->seed = table_of(table)->hash_seed;
    ix->n_nodes = static_cast<int32_t>(s.nodes);
    put_record(ix, record);

    fill_state f;
    std::memset(&f, 0, sizeof f);
    f.ix = ix;
    f.counting = &counting;
    f.counters_exact = true;
    fill(&f, root);
    work_free(counting.names);
    work_free(f.stack);
    if (f.failed || f.form_bad) {
        work_free(f.candidates);
        index_release(table);
        *out_of_memory = f.failed;
        return nullptr;
    }
    ix->positions_ok = f.counters_exact ? 1 : 0;
    ix->n_others = f.n_others;
    ix->n_arrays = f.n_arrays;
    ix->n_hosts = f.n_hosts;
    ix->n_elements = f.n_elements;
    std::memcpy(ix->n_leaves, f.running, sizeof ix->n_leaves);
    find_alike_arrays(ix);
    const bool children = fill_children(table, f.candidates, f.n_candidates);
    work_free(f.candidates);
    if (!children) {
        index_release(table);
        *out_of_memory = true;
        return nullptr;
    }
    return index_of(table);
}

} // namespace vartab_detail
