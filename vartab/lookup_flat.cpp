// The flat road of the exported by-name routines (vartab.h): the common call answered from the
// table's name index in one pass, without the layers of the general road (its quick state, the
// one-based numbering it holds, the copy of the name, the lookup it falls back to). It decides
// exactly as the general road's quick start does (lookup_quick.h), and hands every case that
// start would not answer by itself back untouched, so the general road then runs as if this one
// did not exist.
#include "vartab/lookup_quick.h"

#include <cstring>

using namespace vartab_detail;

namespace {

// How a road finds a name: any name, its handles through the deref hook in force (hooked); or a
// name of up to 8 characters under the default memory hooks (plain), the common call, which
// then makes no call at all.
struct hooked {
    using deref = hook_deref;
    static constexpr bool short_only = false;
};
struct plain {
    using deref = address_deref;
    static constexpr bool short_only = true;
};

// The entry of the name in the table's index when it answers by itself: null with *outcome
// VARTAB_FLAT_GENERAL or VARTAB_FLAT_MISSING otherwise. An index built with another seed than
// the table's answers nothing here. The name is hashed by the table's own seed, so that the
// hash need not wait for the index (the seeds' test is a branch, which the processor predicts).
template <class Road>
[[gnu::always_inline]] inline const name_slot*
flat_entry(const var_table* t, const char* name, size_t n, lookup_index** index, int32_t* outcome) {
    const typename Road::deref d;
    *outcome = VARTAB_FLAT_GENERAL;
    if (name == nullptr || n > VARTAB_MAX_NAME_N) return nullptr;
    lookup_index* ix = quick_index(d, t);
    if (ix == nullptr || ix->seed != t->hash_seed) [[unlikely]]
        return nullptr;
    if (n > static_cast<size_t>(ix->max_name)) { // longer than every name: not worth a hash
        *outcome = VARTAB_FLAT_MISSING;
        return nullptr;
    }
    const name_probe p = probe_by_seed(name, n, t->hash_seed);
    const name_slot* e = Road::short_only ? find_short_name(ix, p) : find_name(ix, p, d);
    if (e == nullptr) [[unlikely]] {
        *outcome = VARTAB_FLAT_MISSING;
        return nullptr;
    }
    if (ix->digit_names && all_digits(name, n)) [[unlikely]]
        return nullptr; // an element may come first
    *index = ix;
    return e;
}

template <class Road>
[[gnu::always_inline]] inline vartab_flat_answer flat_slot(vartab_handle table, const char* name,
                                                           size_t n, int32_t element) {
    const var_table* t = static_cast<const var_table*>(typename Road::deref{}(table));
    lookup_index* ix = nullptr;
    int32_t outcome;
    const name_slot* e = flat_entry<Road>(t, name, n, &ix, &outcome);
    if (e == nullptr) return vartab_flat_answer{outcome, -1};
    const quick_hit h = entry_leaf(ix, e, &element, 1);
    if (h.kind < 0) return vartab_flat_answer{VARTAB_FLAT_GENERAL, -1};
    return vartab_flat_answer{h.kind, h.slot};
}

// The set's one push through a value store hook that the caller does not own: as on the
// general road, the hook runs while the set's numbers count from 1. A call of its own, so that
// the common set need keep nothing across it.
[[gnu::noinline]] vartab_flat_answer store_by_hook(int32_t table_id, int32_t slot,
                                                   const vartab_value* value) {
    vartab_one_based = 1;
    hooks_in_force.value_store(table_id, VARTAB_TYPE_REAL, slot, value);
    vartab_one_based = 0;
    return vartab_flat_answer{VARTAB_FLAT_PUSHED, slot};
}

template <class Road>
[[gnu::always_inline]] inline vartab_flat_answer
flat_set_real(vartab_handle table, const char* name, size_t n, int32_t element, double value,
              vartab_value_store_fn own_store) {
    const typename Road::deref d;
    const vartab_flat_answer general = {VARTAB_FLAT_GENERAL, -1};
    const var_table* t = static_cast<const var_table*>(d(table));
    lookup_index* ix = nullptr;
    int32_t outcome;
    const name_slot* e = flat_entry<Road>(t, name, n, &ix, &outcome);
    // A table without rows answers "Invalid table." before any name is looked at.
    if (e == nullptr) [[unlikely]]
        return outcome == VARTAB_FLAT_MISSING && t->rows != 0 ? vartab_flat_answer{outcome, -1}
                                                              : general;
    const quick_hit h = entry_leaf(ix, e, &element, 1);
    if (h.kind != VARTAB_TYPE_REAL || t->rows == 0 || !push_allowed(t, ix, h.kind, h.slot))
        [[unlikely]]
        return general;
    var_node* leaf = static_cast<var_node*>(d(leaves_of(ix, h.kind)[h.slot]));
    vartab_value v;
    std::memcpy(&v.real, &value, sizeof(double));
    // The slot first and the leaf last: the push reads the slot, and its loads then wait for no
    // store whose address comes late. Nothing between the two reads the leaf, and both are done
    // before the value store hook runs. The index holds the leaf among the Reals: its kind is
    // Real.
    push_refresh(d, t, ix, VARTAB_TYPE_REAL, h.slot, 1, v, true);
    std::memcpy(&leaf->u.leaf.value.real, &value, sizeof(double));
    leaf->u.leaf.has_value = 1;
    const value_slot* s = static_cast<const value_slot*>(d(t->slots[VARTAB_TYPE_REAL])) + h.slot;
    if (hooks_in_force.value_store == own_store) [[likely]]
        return vartab_flat_answer{VARTAB_FLAT_OWED, h.slot};
    return store_by_hook(t->table_id, h.slot, &s->value);
}

// Every other call: a longer name, or handles through a replaced deref hook. A call of its own,
// so that the common call keeps its registers.
[[gnu::noinline]] vartab_flat_answer flat_slot_hooked(vartab_handle table, const char* name,
                                                      size_t n, int32_t element) {
    return flat_slot<hooked>(table, name, n, element);
}

[[gnu::noinline]] vartab_flat_answer flat_set_real_hooked(vartab_handle table, const char* name,
                                                          size_t n, int32_t element, double value,
                                                          vartab_value_store_fn own_store) {
    return flat_set_real<hooked>(table, name, n, element, value, own_store);
}

inline bool plain_road(size_t n) {
    return hooks_in_force.deref == handle_address && n <= static_cast<size_t>(short_name);
}

} // namespace

extern "C" vartab_flat_answer vartab_flat_slot(vartab_handle table, const char* name, size_t n,
                                               int32_t element) {
    if (!plain_road(n)) return flat_slot_hooked(table, name, n, element);
    return flat_slot<plain>(table, name, n, element);
}

extern "C" vartab_flat_answer vartab_flat_set_real(vartab_handle table, const char* name, size_t n,
                                                   int32_t element, double value,
                                                   vartab_value_store_fn own_store) {
    if (!plain_road(n)) return flat_set_real_hooked(table, name, n, element, value, own_store);
    return flat_set_real<plain>(table, name, n, element, value, own_store);
}
