// Value slots: the table's mirror of the block's integer, real and string arrays, kept in step
// with the tree, and the rebuild operations that make a tree afresh and synchronise it.
#include "vartab/internal.h"
#include "vartab/lookup_index.h"

#include <cstdint>
#include <cstring>

using namespace vartab_detail;

namespace {

constexpr int32_t slot_size = static_cast<int32_t>(sizeof(value_slot));

// Makes kind k's array N slots long (from M) and fills the new slots from the list. Answers 0,
// or -1 when the array cannot be resized (it is then unchanged).
int32_t resize_slots(vartab_handle table, int32_t k, int32_t n, const slot_work_list* w) {
    var_table* t = table_of(table);
    const int32_t m = t->slots[k] != 0 ? t->slot_counts[k] : 0;
    vartab_handle array;
    if (n == 0) {
        hook_free(t->slots[k], m * slot_size);
        array = 0;
    } else {
        if (n > INT32_MAX / slot_size) return -1; // beyond what a 32-bit block size can hold
        array = m == 0 ? hook_alloc(n * slot_size)
                       : vartab_hooks()->realloc(t->slots[k], m * slot_size, n * slot_size);
        if (array == 0) return -1;
    }
    t = table_of(table);
    t->slots[k] = array;
    if (n > m) std::memcpy(slots_of(array) + m, w->new_slots, sizeof(value_slot) * (n - m));
    return 0;
}

// Trees of at most this many leaves are counted first and resized after, as always: their
// sequence of allocations stays as it is.
constexpr int64_t presize_leaves = 128;

// When no kind has a slot array (a rebuild has just released them) and the tree is larger than
// presize_leaves, gives each kind its array at the length the count will reach, in kind order and
// at the sizes a resize after the count would ask, so that the count fills the new slots in place
// rather than listing them on the work heap first. grown[k] is then that length, or -1 for a kind
// left to the resize after the count; a kind whose array cannot be had is marked failed, so that
// it lists nothing and keeps its empty array. Nothing runs between this and the count but the
// alloc hook, so the count meets exactly these leaves.
void presize_empty_kinds(vartab_handle table, slot_work* work, int32_t* grown) {
    for (int32_t k = 0; k < VARTAB_KINDS; ++k)
        grown[k] = -1;
    const var_table* t = table_of(table);
    for (int32_t k = 0; k < VARTAB_KINDS; ++k)
        if (t->slots[k] != 0) return;
    int32_t counts[VARTAB_KINDS];
    if (leaves_by_kind(t->root, counts) <= presize_leaves) return;
    for (int32_t k = 0; k < VARTAB_KINDS; ++k) {
        if (counts[k] == 0) continue;
        const vartab_handle array =
            counts[k] <= INT32_MAX / slot_size ? hook_alloc(counts[k] * slot_size) : 0;
        if (array == 0) {
            work->kinds[k].failed = 1;
            continue;
        }
        table_of(table)->slots[k] = array; // its count stays 0 until the host is told
        grown[k] = counts[k];
    }
}

// A grown array whose length the count did not reach (which only a tree changed between the
// two walks could cause) is given back, and its kind counts as failed: it keeps its empty array
// and tells the host nothing this time, like any kind that could not be resized.
void keep_grown_that_fit(vartab_handle table, slot_work* work, int32_t* grown) {
    for (int32_t k = 0; k < VARTAB_KINDS; ++k) {
        if (grown[k] < 0 || work->kinds[k].count == grown[k]) continue;
        hook_free(table_of(table)->slots[k], grown[k] * slot_size);
        table_of(table)->slots[k] = 0;
        grown[k] = -1;
        work->kinds[k].failed = 1;
    }
}

void store(int32_t table_id, int32_t k, int32_t j, const void* value) {
    vartab_hooks()->value_store(table_id, k, j, value);
}

} // namespace

extern "C" {

void vartab_free_slots(vartab_handle table) {
    var_table* t = table_of(table);
    if (t == nullptr) return;
    table_values_changed(table);
    t = table_of(table);
    for (int k = 0; k < VARTAB_KINDS; ++k) {
        if (t->slot_counts[k] != 0 && t->slots[k] != 0)
            hook_free(t->slots[k], t->slot_counts[k] * slot_size);
        t = table_of(table);
        t->slots[k] = 0;
        t->slot_counts[k] = 0;
    }
}

// A kind whose array cannot be resized (its list of new slots could not grow, or the resize
// failed) keeps its length and sends no count notice this time; its slots within that length
// are still pushed when changed, and the next synchronisation completes the resize.
int32_t vartab_sync_slots(vartab_handle table) {
    if (table_of(table) == nullptr) return 0;
    acknowledge_marks(table);    // a node operation without its table changed the tree
    table_values_changed(table); // changed flags and slot values are rewritten by the count
    slot_work work;
    std::memset(&work, 0, sizeof work);
    int32_t grown[VARTAB_KINDS];
    presize_empty_kinds(table, &work, grown);
    count_slots_grown(table_of(table)->root, table, &work, grown);
    note_counted(table);
    const uint64_t counted_at = table_of(table)->shape_gen;

    keep_grown_that_fit(table, &work, grown);

    int32_t result = 0;
    const int32_t id = table_of(table)->table_id;
    for (int32_t k = 0; k < VARTAB_KINDS; ++k) {
        const slot_work_list* w = &work.kinds[k];
        const int32_t n = w->count;
        int32_t m = table_of(table)->slots[k] != 0 ? table_of(table)->slot_counts[k] : 0;
        int32_t length = m;
        if (n != m) {
            // Resized before the notice, so that a failed resize tells the host nothing.
            // A kind grown before the count is already at n.
            if (grown[k] < 0 && (w->failed || resize_slots(table, k, n, w) != 0)) {
                result = -1;
            } else {
                table_of(table)->slot_counts[k] = n;
                vartab_hooks()->slot_count_notice(id, k, n);
                for (int32_t j = n; j < m; ++j)
                    store(id, k, j, nullptr);
                length = n;
            }
        }
        // Only slots compared in this count: a shrink that failed leaves stale ones beyond n.
        const int32_t pushed = n < length ? n : length;
        for (int32_t j = 0; j < pushed; ++j) {
            // Re-read at each slot: a host's store may call back into the memory hooks.
            const value_slot* s = slots_of(table_of(table)->slots[k]) + j;
            if (s->changed != 1) continue;
            const void* v = nullptr;
            if (s->has_value) v = k == VARTAB_TYPE_CHAR ? deref(s->value.text) : &s->value;
            store(id, k, j, v);
        }
    }
    for (int32_t k = 0; k < VARTAB_KINDS; ++k)
        work_free(work.kinds[k].new_slots);
    if (index_after_sync(table, result, counted_at) != 0) result = -1;
    return result;
}

// The new tree is built beside the old one, which is released only once the new one stands:
// a rebuild that fails (memory, a limit of a tree) leaves the table exactly as it was.
int32_t vartab_rebuild(vartab_handle table, value_cursor* cursor) {
    var_table* t = table_of(table);
    if (t == nullptr) return 0;
    const vartab_handle old = t->root;
    const int32_t stamp = t->root_stamp;
    const vartab_handle root = new_root();
    if (root == 0) return -1;
    table_of(table)->root = root;
    table_shape_changed(table);
    note_counted(table); // the new root's counters are the table's own
    // Counted first and refused before a node of it is made; the budget is read anew for every
    // tree built from a new root.
    read_element_budget();
    counted_build b;
    b.cursor = cursor;
    b.released = old;
    const int32_t built = build_counted(table, &b);
    if (built != 0) {
        // The old tree and slots stay as they were, untouched.
        var_table* tw = table_of(table);
        tw->root = old;
        tw->root_stamp = stamp;
        table_shape_changed(table);
        release_tree(root);
        return built;
    }
    release_tree(old);
    vartab_free_slots(table);
    return vartab_sync_slots(table);
}

int32_t vartab_rebuild_with_values(vartab_handle table, const int64_t* int_values,
                                   const double* real_values) {
    const vartab_value_store_fn kept = vartab_hooks()->value_store;
    vartab_replace_value_store(nullptr);
    value_cursor cursor = {int_values, real_values, 0, 0};
    const int32_t result = vartab_rebuild(table, &cursor);
    if (result == 0) settle_withheld_sync(table);
    vartab_replace_value_store(kept);
    return result;
}

} // extern "C"
