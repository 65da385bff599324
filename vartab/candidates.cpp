// Handing out the old children of a node to its rows (candidates.h).
#include "vartab/candidates.h"

#include "vartab/internal.h"
#include "vartab/name_hash.h"

#include <cstring>

namespace vartab_detail {

namespace {

constexpr int32_t structure_category = INT32_MIN; // value leaves: their kind

// The name's hash by the table's seed, the category mixed into the seed.
uint32_t hash_of(const candidate_index* x, const char* name, int32_t category) {
    const uint64_t seed = x->seed ^ mix_key(static_cast<uint32_t>(category));
    return static_cast<uint32_t>(name_hash(name, std::strlen(name), seed) >> 32);
}

int32_t category_of_node(const var_node* n) {
    return n->is_value ? n->u.leaf.kind : structure_category;
}

int32_t category_of_row(const var_row* r) {
    return row_is_value(r) ? r->type : structure_category;
}

const char* name_of_node(vartab_handle h) {
    return static_cast<const char*>(deref(node_of(h)->name));
}

// The entry for the name and category: its slot, found or empty.
candidate_index::entry* slot_for(candidate_index* x, const char* name, int32_t category,
                                 uint32_t hash) {
    for (uint32_t s = hash & x->mask;; s = (s + 1) & x->mask) {
        candidate_index::entry* e = &x->entries[s];
        if (e->key < 0) return e;
        if (e->hash != hash) continue;
        const vartab_handle h = x->handles[e->key];
        if (category_of_node(node_of(h)) == category && std::strcmp(name_of_node(h), name) == 0)
            return e;
    }
}

// The search from the head, as the build has always made it, over at most limit candidates:
// answers the first that fits (taken out of the chain), 0 for none, or sets *beyond when the
// limit was reached first.
vartab_handle take_searched(vartab_handle* head, const var_row* r, int32_t limit, bool* beyond) {
    vartab_handle before = 0;
    vartab_handle cand = *head;
    for (int32_t steps = 0; cand != 0 && !node_fits_row(node_of(cand), r); ++steps) {
        if (steps == limit) {
            *beyond = true;
            return 0;
        }
        before = cand;
        cand = node_of(cand)->next;
    }
    if (cand == 0) return 0;
    const vartab_handle after = node_of(cand)->next;
    if (before != 0)
        node_of(before)->next = after;
    else
        *head = after;
    return cand;
}

bool build(candidate_index* x, vartab_handle head, int32_t n) {
    uint32_t size = 16;
    while (size < 2u * static_cast<uint32_t>(n))
        size *= 2;
    const size_t ints = sizeof(int32_t) * static_cast<size_t>(n);
    x->handles = static_cast<vartab_handle*>(work_malloc(sizeof(vartab_handle) * n));
    x->prev = static_cast<int32_t*>(work_malloc(ints));
    x->next = static_cast<int32_t*>(work_malloc(ints));
    x->same = static_cast<int32_t*>(work_malloc(ints));
    x->entries =
        static_cast<candidate_index::entry*>(work_malloc(sizeof(candidate_index::entry) * size));
    if (!x->handles || !x->prev || !x->next || !x->same || !x->entries) return false;
    std::memset(x->entries, 0xff, sizeof(candidate_index::entry) * size);
    x->mask = size - 1;
    x->count = n;
    int32_t i = 0;
    for (vartab_handle h = head; h != 0; h = node_of(h)->next, ++i) {
        x->handles[i] = h;
        x->prev[i] = i - 1;
        x->next[i] = i + 1 < n ? i + 1 : -1;
        x->same[i] = -1;
    }
    // From the end, so that each name and category keeps its first candidate at the front.
    for (i = n - 1; i >= 0; --i) {
        const vartab_handle h = x->handles[i];
        const char* name = name_of_node(h);
        if (name == nullptr) continue; // a node without a name fits no row
        const int32_t category = category_of_node(node_of(h));
        const uint32_t hash = hash_of(x, name, category);
        candidate_index::entry* e = slot_for(x, name, category, hash);
        x->same[i] = e->first;
        e->hash = hash;
        e->key = i;
        e->first = i;
    }
    return true;
}

} // namespace

void candidates_open(candidate_index* x, vartab_handle, uint64_t seed) {
    *x = candidate_index{};
    x->seed = seed;
}

vartab_handle candidates_take(candidate_index* x, vartab_handle* head, const var_row* r) {
    if (x->count == 0) {
        bool beyond = false;
        const vartab_handle found =
            take_searched(head, r, x->given_up ? INT32_MAX : searched_candidates, &beyond);
        if (!beyond) return found;
        // A long search: the chain as it now stands gets its index, or is searched to its end.
        int64_t n = 0;
        for (vartab_handle h = *head; h != 0; h = node_of(h)->next)
            ++n;
        if (n > INT32_MAX / 16 || !build(x, *head, static_cast<int32_t>(n))) {
            candidates_close(x);
            x->given_up = true;
            return take_searched(head, r, INT32_MAX, &beyond);
        }
    }
    const row_name name = name_of_row(r);
    const int32_t category = category_of_row(r);
    candidate_index::entry* e = slot_for(x, name.text, category, hash_of(x, name.text, category));
    const int32_t i = e->key < 0 ? -1 : e->first;
    if (i < 0) return 0;
    e->first = x->same[i];
    const int32_t before = x->prev[i];
    const int32_t after = x->next[i];
    const vartab_handle after_handle = after >= 0 ? x->handles[after] : 0;
    if (before >= 0) {
        node_of(x->handles[before])->next = after_handle;
        x->next[before] = after;
    } else {
        *head = after_handle;
    }
    if (after >= 0) x->prev[after] = before;
    return x->handles[i];
}

void candidates_close(candidate_index* x) {
    work_free(x->handles);
    work_free(x->prev);
    work_free(x->next);
    work_free(x->same);
    work_free(x->entries);
    *x = candidate_index{};
}

} // namespace vartab_detail
