// The state of a table's last full synchronisation, kept with its name index, and the push of
// one set value that needs no walk of the tree.
//
// After a full synchronisation every slot equals its leaf, and the only changed flags set are
// those of the slots it pushed. When nothing has touched the table's tree, leaves or slots since
// (its generations say so, and no value reference lets a caller write a leaf unseen), a full
// walk after setting one leaf would find every other slot equal, clear every other changed
// flag, and push that one slot if it differs: the same is done here directly. Reals compare bit
// for bit (same_value), so a NaN that stays a NaN is as unchanged as any other value.
#include "vartab/lookup_quick.h"

using namespace vartab_detail;

namespace {

// The slot arrays as the synchronisation left them: clean when their set changed flags make few
// enough runs to be listed.
void record_slots(lookup_index* ix, const var_table* t) {
    ix->n_dirty = 0;
    for (int32_t k = 0; k < VARTAB_KINDS; ++k) {
        const value_slot* s = slots_of(t->slots[k]);
        const int32_t n = s != nullptr ? t->slot_counts[k] : 0;
        for (int32_t j = 0; j < n; ++j) {
            if (s[j].changed != 1) continue;
            dirty_run* last = ix->n_dirty > 0 ? &ix->dirty[ix->n_dirty - 1] : nullptr;
            if (last != nullptr && last->kind == k && last->to == j) {
                last->to = j + 1;
                continue;
            }
            if (ix->n_dirty == max_dirty_runs) return;
            ix->dirty[ix->n_dirty++] = dirty_run{k, j, j + 1};
        }
    }
    ix->sync_clean = 1;
    ix->synced_shape = t->shape_gen;
    ix->synced_values = t->value_gen;
}

} // namespace

namespace vartab_detail {

int32_t index_after_sync(vartab_handle table, int32_t sync_result, uint64_t counted_at) {
    const var_table* t = table_of(table);
    if (!indexed_mode() || t == nullptr || t->root == 0) return 0;
    lookup_index* ix = index_of(table);
    if (!index_fresh(ix, t)) {
        // Built with the tree, so that the first call finds it; a stale block that cannot be
        // built again is released here, not kept.
        bool out_of_memory = false;
        ix = build_index(table, &out_of_memory);
        if (ix == nullptr) return out_of_memory ? -1 : 0;
    } else if (counted_at == t->shape_gen) {
        ix->positions_ok = 1; // the count just made every counter exact for this very tree
    }
    ix->sync_clean = 0;
    ix->n_dirty = 0;
    t = table_of(table);
    if (sync_result == 0 && counted_at == t->shape_gen && ix->positions_ok) record_slots(ix, t);
    return 0;
}

void settle_withheld_sync(vartab_handle table) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->root == 0) return;
    for (int32_t k = 0; k < VARTAB_KINDS; ++k) {
        value_slot* s = slots_of(t->slots[k]);
        const int32_t n = s != nullptr ? t->slot_counts[k] : 0;
        for (int32_t j = 0; j < n; ++j)
            s[j].changed = 0;
    }
    lookup_index* ix = index_of(table);
    if (!indexed_mode() || !index_fresh(ix, t) || !ix->positions_ok) return;
    // The synchronisation just completed for this very tree: every slot equals its leaf.
    ix->sync_clean = 1;
    ix->n_dirty = 0;
    ix->synced_shape = t->shape_gen;
    ix->synced_values = t->value_gen;
}

// The push of one set slot (lookup_quick.h), t and ix dereferenced, n the leaf. With deliver,
// the slot goes to the host even when it held the leaf's value already (a set's own delivery,
// lookup_set.cpp): one value store either way.
static inline bool push_one(const var_table* t, lookup_index* ix, const var_node* n, int32_t j,
                            bool deliver) {
    const int32_t k = n->u.leaf.kind;
    if (!push_allowed(t, ix, k, j)) return false;
    if (push_refresh(each_deref{}, t, ix, k, j, n->u.leaf.has_value, n->u.leaf.value, deliver)) {
        const value_slot* s = slots_of(t->slots[k]) + j;
        hooks_in_force.value_store(t->table_id, k, j, slot_value(each_deref{}, s, k));
    }
    return true;
}

bool index_push_alone(vartab_handle table, vartab_handle leaf, int32_t j) {
    if (!indexed_mode()) return false;
    const var_table* t = table_of(table);
    if (t->root == 0) return false;
    if (node_of(t->root)->u.st.n_leaves != t->root_stamp) { // marked: the walk takes note
        acknowledge_marks(table);
        return false;
    }
    lookup_index* ix = static_cast<lookup_index*>(deref(t->index));
    if (!index_fresh(ix, t) || !ix->positions_ok || j < 0) return false;
    return push_one(t, ix, node_of(leaf), j, false);
}

bool index_push_alone_checked(const quick_state* q, const var_node* n, int32_t j, bool deliver) {
    return push_one(q->t, q->ix, n, j, deliver);
}

} // namespace vartab_detail
