// Patching a table's name index after arrays of values got a new count (lookup_index.h): their
// elements are not in the names' table, so only their counts, the slots after them (in the
// entries, the arrays and the lists of leaves) and their leaves in the list change.
#include "vartab/lookup_index.h"
#include "vartab/lookup_index_records.h"
#include "vartab/lookup_internal.h"

#include <cstring>

using namespace vartab_detail;

namespace {

// One array's change in the old slots of its kind: the leaves from boundary on move by delta.
struct shift {
    int32_t kind;
    int32_t boundary;
    int32_t delta;
};

// The slot an old slot of a kind moves to.
int32_t moved(const shift* s, int32_t n, int32_t kind, int32_t slot) {
    int32_t to = slot;
    for (int32_t i = 0; i < n; ++i)
        if (s[i].kind == kind && slot >= s[i].boundary) to += s[i].delta;
    return to;
}

uint32_t moved_ref(const shift* s, int32_t n, uint32_t ref) {
    const uint32_t cls = ref_class(ref);
    if (cls == ref_other) return ref;
    return ref_of(cls, moved(s, n, static_cast<int32_t>(cls), ref_position(ref)));
}

// Moves a list's leaves from position from on by delta (the list holds n; its room checked).
void move_leaves(vartab_handle* list, int32_t n, int32_t from, int32_t delta) {
    if (delta != 0 && from < n)
        std::memmove(list + from + delta, list + from,
                     sizeof(vartab_handle) * static_cast<size_t>(n - from));
}

} // namespace

namespace vartab_detail {

bool index_patch_resized(vartab_handle table, const vartab_handle* arrays, int32_t n,
                         const int32_t* old_counts, int32_t count, uint64_t fresh_at) {
    const var_table* t = table_of(table);
    lookup_index* ix = index_of(table);
    if (ix == nullptr || !indexed_mode()) return false;
    constexpr int32_t most = 16;
    shift shifts[most];
    array_record* records[most];
    bool can = ix->built_at == fresh_at && ix->root == t->root && n <= most && count > 0;
    int32_t grown[VARTAB_KINDS] = {0, 0, 0};
    for (int32_t i = 0; i < n && can; ++i) {
        const int32_t place = place_of_node(ix, arrays[i]);
        const int32_t id = place >= 0 ? others_of(ix)[place].array : -1;
        // An array that was empty, or of Structs, is built into a new index instead.
        if (id < 0 || old_counts[i] <= 0 || arrays_of(ix)[id].kind < 0 ||
            arrays_of(ix)[id].count != old_counts[i]) {
            can = false;
            break;
        }
        records[i] = &arrays_of(ix)[id];
        const int32_t k = records[i]->kind;
        shifts[i] = shift{k, records[i]->first[k] + old_counts[i], count - old_counts[i]};
        grown[k] += count - old_counts[i];
    }
    for (int32_t k = 0; k < VARTAB_KINDS && can; ++k)
        if (static_cast<int64_t>(ix->n_leaves[k]) + grown[k] > ix->leaf_cap[k]) can = false;
    if (!can) {
        index_release(table);
        return false;
    }

    // The lists of leaves, array by array in pre-order (each move in the list as it then is),
    // with the new elements' handles from the chain after each array's old last element.
    int32_t done[VARTAB_KINDS] = {0, 0, 0}; // the moves made so far in each kind
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = shifts[i].kind;
        vartab_handle* list = leaves_of(ix, k);
        const int32_t first = records[i]->first[k] + done[k];
        const int32_t old_end = first + old_counts[i];
        move_leaves(list, ix->n_leaves[k], old_end, shifts[i].delta);
        ix->n_leaves[k] += shifts[i].delta;
        for (int32_t j = old_end; j < first + count; ++j)
            list[j] = node_of(list[j - 1])->next;
        done[k] += shifts[i].delta;
    }

    // The slots after each array, wherever they are named; the arrays' own counts.
    array_record* all = arrays_of(ix);
    for (int32_t a = 0; a < ix->n_arrays; ++a)
        for (int32_t k = 0; k < VARTAB_KINDS; ++k)
            all[a].first[k] = moved(shifts, n, k, all[a].first[k]);
    for (int32_t i = 0; i < n; ++i)
        records[i]->count = count; // its own first slot lies before its boundary: it stays
    name_slot* names = names_of(ix);
    for (uint32_t i = 0; i < ix->name_cap; ++i)
        if (names[i].info & name_occupied) names[i].ref = moved_ref(shifts, n, names[i].ref);
    if (ix->children != 0) {
        child_slot* c = static_cast<child_slot*>(deref(ix->children));
        for (int32_t i = 0; i < ix->child_cap; ++i)
            if (c[i].ref != child_empty) c[i].ref = moved_ref(shifts, n, c[i].ref);
    }
    for (int32_t i = 0; i < n; ++i)
        ix->n_nodes += shifts[i].delta;
    ix->built_at = table_of(table)->shape_gen;
    ix->positions_ok = 0; // the counters are the count's to make exact
    return true;
}

} // namespace vartab_detail
