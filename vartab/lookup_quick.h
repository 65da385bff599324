// The steps that every road of the exported by-name routines takes through a table's name
// index without a walk: the index when it answers by itself, a name's entry, the value leaf an
// entry designates for element numbers counted from 1, and the push of one set slot as the
// synchronisation would make it. The general road's start (index_quick_leaf, lookup_index.cpp),
// the flat road (lookup_flat.cpp) and the one-slot push (lookup_index_sync.cpp) are made of
// them. All inline, and parametrised by how a handle becomes its record: through the deref hook
// in force, or (the default hooks) as the handle itself, decided once per call.
#ifndef ORCARUTL_VARTAB_LOOKUP_QUICK_H
#define ORCARUTL_VARTAB_LOOKUP_QUICK_H

#include "vartab/lookup_index.h"
#include "vartab/lookup_index_records.h"
#include "vartab/lookup_internal.h"

#include <cstring>

namespace vartab_detail {

struct hook_deref {
    void* operator()(vartab_handle h) const { return h ? hooks_in_force.deref(h) : nullptr; }
};
struct address_deref {
    void* operator()(vartab_handle h) const { return reinterpret_cast<void*>(h); }
};
// Either, decided at each handle (deref, detail.h): for the roads that make the choice no
// earlier.
struct each_deref {
    void* operator()(vartab_handle h) const { return deref(h); }
};

// The names' entry of a name of up to 8 characters, or null: its key is the name itself, so no
// record but the entries is read.
[[gnu::always_inline]] inline const name_slot* find_short_name(const lookup_index* ix,
                                                               const name_probe& p) {
    if (p.n > static_cast<size_t>(ix->max_name)) return nullptr; // longer than every name
    const name_slot* t = names_of(ix);
    for (uint32_t i = place_of(p.hash, ix->name_cap);; i = next_place(i, ix->name_cap)) {
        const name_slot& s = t[i];
        if (s.key == p.key && (s.info & (name_occupied | name_long)) == name_occupied) return &s;
        if (!(s.info & name_occupied)) return nullptr;
    }
}

// The names' entry of a name, or null.
template <class Deref>
[[gnu::always_inline]] inline const name_slot* find_name(const lookup_index* ix,
                                                         const name_probe& p, Deref d) {
    if (p.n <= static_cast<size_t>(short_name)) return find_short_name(ix, p);
    if (p.n > static_cast<size_t>(ix->max_name)) return nullptr; // longer than every name
    const name_slot* t = names_of(ix);
    const uint32_t wanted = name_occupied | name_long;
    for (uint32_t i = place_of(p.hash, ix->name_cap);; i = next_place(i, ix->name_cap)) {
        const name_slot& s = t[i];
        if (s.key != p.key || (s.info & wanted) != wanted) {
            if (!(s.info & name_occupied)) return nullptr;
            continue;
        }
        const var_node* node = static_cast<const var_node*>(d(node_of_ref(ix, s.ref)));
        const char* own = static_cast<const char*>(d(node->name));
        if (own != nullptr && std::memcmp(own, p.name, p.n) == 0 && own[p.n] == '\0') return &s;
    }
}

inline const name_slot* find_name(const lookup_index* ix, const name_probe& p) {
    return find_name(ix, p, each_deref{});
}

// The table's index when it answers by itself: fresh for the tree, its slots exact, and no
// mark on the root left by a node operation that did not know the table. Null otherwise: the
// general road then takes note of what changed and answers.
template <class Deref>
[[gnu::always_inline]] inline lookup_index* quick_index(Deref d, const var_table* t) {
    if (t == nullptr || t->root == 0 || !indexed_mode()) return nullptr;
    lookup_index* ix = static_cast<lookup_index*>(d(t->index));
    if (ix == nullptr || ix->built_at != t->shape_gen || ix->root != t->root || !ix->positions_ok)
        return nullptr;
    const var_node* root = static_cast<const var_node*>(d(t->root));
    return root->u.st.n_leaves == t->root_stamp ? ix : nullptr;
}

// A value leaf by its kind and slot; kind -1 when the entry does not designate one without a
// walk.
struct quick_hit {
    int32_t kind;
    int32_t slot;
};

// The value leaf that the entry of a name designates for element numbers counted from 1: the
// name's first node itself when the walk from the root reaches it and it is a value leaf; the
// element that the first number selects of an array of leaves of one kind so reached; the same
// member of the element that the first number selects, for a member of the first element of a
// Struct array whose elements are alike (k strides of its kind further on). Numbers below 1
// select the first element; one beyond the array designates nothing here.
[[gnu::always_inline]] inline quick_hit entry_leaf(const lookup_index* ix, const name_slot* e,
                                                   const int32_t* numbers, int32_t count) {
    const quick_hit none = {-1, -1};
    const uint32_t cls = ref_class(e->ref);
    if (e->info & name_direct) {
        if (cls != ref_other) return quick_hit{static_cast<int32_t>(cls), ref_position(e->ref)};
        if (!(e->info & name_array) || numbers == nullptr || count < 1) return none;
        const array_record* a = &arrays_of(ix)[e->info & name_array_mask];
        if (a->kind < 0) return none;
        int64_t k = static_cast<int64_t>(numbers[0]) - 1;
        if (k < 0) k = 0;
        if (k >= a->count) return none;
        return quick_hit{a->kind, a->first[a->kind] + static_cast<int32_t>(k)};
    }
    if (!(e->info & name_stride) || numbers == nullptr || count < 1) return none;
    const array_record* a = &arrays_of(ix)[e->info & name_array_mask];
    if (!a->alike) return none;
    int64_t k = static_cast<int64_t>(numbers[0]) - 1;
    if (k < 0) k = 0;
    if (k >= a->count) return none;
    return quick_hit{static_cast<int32_t>(cls),
                     ref_position(e->ref) + static_cast<int32_t>(k) * a->stride[cls]};
}

// Whether slot j of kind k, whose leaf alone a set has changed, may be pushed alone: the tree,
// the leaves and the slots are as the table's last full synchronisation left them, and no value
// references are out (the CLEAN state of lookup_index.h).
inline bool push_allowed(const var_table* t, const lookup_index* ix, int32_t k, int32_t j) {
    return ix->sync_clean && ix->synced_shape == t->shape_gen &&
           ix->synced_values == t->value_gen && !leaves_exposed(t) && is_value_kind(k) && j >= 0 &&
           t->slots[k] != 0 && j < t->slot_counts[k];
}

// The first step of the push of a set slot, once push_allowed: every slot but the set one
// equals its leaf, so the changed flags of the runs that the last push or synchronisation left
// go to 0, as the walk would set them. A call of its own: the push inlines only the common
// case, one run of one slot, and keeps its registers for it.
template <class Deref>
[[gnu::noinline]] void clear_dirty_runs(Deref d, const var_table* t, lookup_index* ix) {
    const int32_t runs = ix->n_dirty;
    ix->n_dirty = 0;
    for (int32_t r = 0; r < runs; ++r) {
        const dirty_run run = ix->dirty[r];
        value_slot* flags = static_cast<value_slot*>(d(t->slots[run.kind]));
        const int32_t to = run.to < t->slot_counts[run.kind] ? run.to : t->slot_counts[run.kind];
        if (flags == nullptr || run.from >= to) continue;
        flags[run.from].changed = 0; // a run of one slot, the common case, ends here
        for (int32_t i = run.from + 1; i < to; ++i)
            flags[i].changed = 0;
    }
}

// The push itself, once push_allowed: what the walk would do after the set of slot j of kind k,
// whose leaf now has has_value and value. Slot j takes them and its flag says whether it
// changed (then it is the one run left). Answers whether the slot goes to the host: when it
// changed, or all the same with deliver (a set's own delivery).
template <class Deref>
[[gnu::always_inline]] inline bool push_refresh(Deref d, const var_table* t, lookup_index* ix,
                                                int32_t k, int32_t j, int32_t has_value,
                                                const vartab_value& value, bool deliver) {
    value_slot* own = static_cast<value_slot*>(d(t->slots[k]));
    value_slot* s = own + j;
    // Every load before the first store: the set slot's test reads no changed flag, and the
    // processor then need not hold the loads behind stores whose addresses come late.
    const bool equal = slot_holds(s, k, has_value, value);
    const dirty_run last = ix->dirty[0];
    if (ix->n_dirty == 1 && last.kind == k && last.to == last.from + 1 &&
        last.from < t->slot_counts[k]) [[likely]] { // the one slot the last push left
        own[last.from].changed = 0;
    } else {
        clear_dirty_runs(d, t, ix);
    }
    if (!refresh_slot_to(s, equal, k, has_value, value)) [[unlikely]] {
        ix->n_dirty = 0;
        return deliver;
    }
    ix->dirty[0] = dirty_run{k, j, j + 1};
    ix->n_dirty = 1;
    return true;
}

// What the value store hook receives for a slot: null when it has no value, its integer or real,
// or its text.
template <class Deref> inline const void* slot_value(Deref d, const value_slot* s, int32_t k) {
    if (!s->has_value) return nullptr;
    return k == VARTAB_TYPE_CHAR ? d(s->value.text) : &s->value;
}

} // namespace vartab_detail

#endif
