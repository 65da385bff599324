// Querying a table's name index (lookup_index.h): names to nodes, the steps of a walk down by
// names, the road of the exported routines, and what an Integer set asks.
#include "vartab/lookup_quick.h"

#include <cstring>

using namespace vartab_detail;

namespace {

inline int32_t slot_of_ref(uint32_t ref) {
    return ref_class(ref) == ref_other ? -1 : ref_position(ref);
}

// Element k of an array record (k counted from 0, below 0 the first), or {0, -1}.
found_node element_of(const lookup_index* ix, const array_record* a, int64_t k) {
    if (k < 0) k = 0;
    if (k >= a->count) return found_node{0, -1};
    if (a->kind >= 0) {
        const int32_t slot = a->first[a->kind] + static_cast<int32_t>(k);
        return found_node{leaves_of(ix, a->kind)[slot], slot};
    }
    return found_node{elements_of(ix)[a->elements_at + k], -1};
}

const array_record* array_of_node(const lookup_index* ix, vartab_handle node) {
    const int32_t place = place_of_node(ix, node);
    if (place < 0) return nullptr;
    const int32_t a = others_of(ix)[place].array;
    return a >= 0 ? &arrays_of(ix)[a] : nullptr;
}

} // namespace

namespace vartab_detail {

name_probe probe_of(const lookup_index* ix, const char* name, size_t n) {
    return probe_by_seed(name, n, ix->seed);
}

int32_t place_of_node(const lookup_index* ix, vartab_handle node) {
    const map_slot* m = map_of(ix);
    for (uint32_t i = place_of(mix_key(node), ix->map_cap);; i = next_place(i, ix->map_cap)) {
        if (m[i].node == node) return m[i].place;
        if (m[i].node == 0) return -1;
    }
}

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
    bool out_of_memory = false;
    return build_index(table, &out_of_memory);
}

found_node index_child(const lookup_index* ix, vartab_handle parent, const char* name) {
    const found_node none = {0, -1};
    if (name == nullptr) return none;
    const name_probe p = probe_of(ix, name, std::strlen(name));
    const name_slot* e = find_name(ix, p);
    if (e == nullptr) return none; // no node bears the name
    const vartab_handle first = node_of_ref(ix, e->ref);
    if (node_of(first)->parent == parent) return found_node{first, slot_of_ref(e->ref)};
    if (ix->children == 0) return none;
    // Not the first of its name: the children's block has the first under each parent.
    const child_slot* t = static_cast<const child_slot*>(deref(ix->children));
    const uint64_t h = mix_key(parent ^ p.hash);
    const uint32_t tag = static_cast<uint32_t>(h);
    for (uint32_t i = place_of(h, static_cast<uint32_t>(ix->child_cap)); t[i].ref != child_empty;
         i = next_place(i, static_cast<uint32_t>(ix->child_cap))) {
        if (t[i].tag != tag) continue;
        const vartab_handle c = node_of_ref(ix, t[i].ref);
        const var_node* n = node_of(c);
        const char* own = static_cast<const char*>(deref(n->name));
        if (n->parent == parent && own != nullptr && std::strcmp(own, name) == 0)
            return found_node{c, slot_of_ref(t[i].ref)};
    }
    return none;
}

found_node index_element(const lookup_index* ix, vartab_handle array, int64_t k) {
    const array_record* a = array_of_node(ix, array);
    if (a == nullptr) return found_node{0, -1};
    return element_of(ix, a, k);
}

found_node index_resolve(const lookup_index* ix, const name_probe& p, const int32_t* elements,
                         int32_t count, int32_t keep_array, bool* answered) {
    *answered = true;
    const found_node none = {0, -1};
    const name_slot* e = find_name(ix, p);
    // No node but elements bears the name: a found element resolves to a member of its name
    // beside its array, and there is none.
    if (e == nullptr) return none;
    if (ix->digit_names && all_digits(p.name, p.n)) {
        *answered = false; // an element may come first in pre-order: the plain search answers
        return none;
    }
    const found_node found = {node_of_ref(ix, e->ref), slot_of_ref(e->ref)};
    if (!(e->info & name_direct))
        return resolve_found_indexed(found, elements, count, keep_array, ix);
    // The walk down by names reaches the node itself, with no array on the way.
    if (keep_array != 0 || elements == nullptr || ref_class(e->ref) != ref_other) return found;
    const array_record* a = &arrays_of(ix)[0];
    const int32_t place = ref_position(e->ref);
    const int32_t id = others_of(ix)[place].array;
    if (id < 0) return found;
    a += id;
    if (count < 1) return none;
    int64_t k = elements[0];
    if (vartab_one_based == 1) k -= 1;
    return element_of(ix, a, k);
}

} // namespace vartab_detail

namespace {

template <class Deref>
inline bool quick_leaf(Deref d, vartab_handle table, const char* name, size_t n,
                       const int32_t* numbers, int32_t count, bool with_leaf, quick_state* q) {
    q->missing = false;
    q->probed = false;
    const var_table* t = static_cast<const var_table*>(d(table));
    lookup_index* ix = quick_index(d, t);
    if (ix == nullptr) return false; // stale or marked: the general road takes note
    const name_probe p = probe_by_seed(name, n, ix->seed);
    const name_slot* e = find_name(ix, p, d);
    if (e == nullptr) {
        q->missing = true;
        return false;
    }
    // Whatever the general lookup needs of the name goes with q from here.
    q->probe = p;
    q->probed = true;
    if (ix->digit_names && all_digits(name, n)) return false; // an element may come first
    const quick_hit h = entry_leaf(ix, e, numbers, count);
    if (h.kind < 0) return false;
    q->t = t;
    q->ix = ix;
    q->kind = h.kind;
    q->slot = h.slot;
    q->leaf = with_leaf ? leaves_of(ix, h.kind)[h.slot] : 0;
    return true;
}

} // namespace

namespace vartab_detail {

bool index_quick_leaf(vartab_handle table, const char* name, size_t n, const int32_t* numbers,
                      int32_t count, bool with_leaf, quick_state* q) {
    if (hooks_in_force.deref == handle_address)
        return quick_leaf(address_deref{}, table, name, n, numbers, count, with_leaf, q);
    return quick_leaf(hook_deref{}, table, name, n, numbers, count, with_leaf, q);
}

bool index_name_counts(const lookup_index* ix, vartab_handle leaf) {
    const char* name = static_cast<const char*>(deref(node_of(leaf)->name));
    if (name == nullptr) return true;
    const name_slot* e = find_name(ix, probe_of(ix, name, std::strlen(name)));
    return e == nullptr || (e->info & name_counting) != 0;
}

int32_t index_array_count(const lookup_index* ix, vartab_handle array) {
    const array_record* a = array_of_node(ix, array);
    return a != nullptr ? a->count : -1;
}

bool index_hosts_below(const lookup_index* ix, vartab_handle node, int32_t* first, int32_t* end) {
    const int32_t place = place_of_node(ix, node);
    if (place < 0) return false;
    const int32_t last = others_of(ix)[place].last;
    const int32_t* hosts = hosts_of(ix);
    // The first host-counted array at or after the node, then those within its subtree.
    int32_t lo = 0, hi = ix->n_hosts;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (hosts[mid] < place)
            lo = mid + 1;
        else
            hi = mid;
    }
    int32_t e = lo;
    while (e < ix->n_hosts && hosts[e] <= last)
        ++e;
    *first = lo;
    *end = e;
    return true;
}

vartab_handle index_host_array(const lookup_index* ix, int32_t i) {
    return others_of(ix)[hosts_of(ix)[i]].node;
}

void index_release(vartab_handle table) {
    var_table* t = table_of(table);
    if (t == nullptr || t->index == 0) return;
    const vartab_handle block = t->index;
    t->index = 0;
    const lookup_index* ix = static_cast<const lookup_index*>(deref(block));
    const vartab_handle children = ix->children;
    const int32_t children_size = ix->children_size;
    const int32_t size = ix->block_size;
    hook_free(children, children_size);
    hook_free(block, size);
}

} // namespace vartab_detail
