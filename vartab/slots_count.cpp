// Numbering the value leaves of a tree onto the slots of their kind, comparing each with its
// slot, and refreshing the counters of the structure nodes on the way.
//
// The walk is a loop over the parent links, so neither a long chain nor a deep nesting costs
// stack. It makes no alloc or realloc hook call, so slot array pointers stay valid throughout.
#include "vartab/internal.h"
#include "vartab/lookup_index.h"

#include <cstdint>
#include <cstring>

using namespace vartab_detail;

namespace {

void zero_counters(var_node* n) {
    std::memset(&n->u.st, 0, sizeof n->u.st);
}

void add_counters(var_node* to, const var_node* from) {
    to->u.st.n_leaves += from->u.st.n_leaves;
    to->u.st.n_inputs += from->u.st.n_inputs;
    to->u.st.n_outputs += from->u.st.n_outputs;
    to->u.st.n_int += from->u.st.n_int;
    to->u.st.n_real += from->u.st.n_real;
    to->u.st.n_char += from->u.st.n_char;
}

// A slot as a new leaf gives it: changed, with the leaf's kind and value.
void fill_new_slot(value_slot* s, const var_node* leaf) {
    s->changed = 1;
    s->kind = leaf->u.leaf.kind;
    s->has_value = leaf->u.leaf.has_value;
    s->value = leaf->u.leaf.value;
}

// Records a leaf that lies beyond its kind's array. A list that cannot grow marks the kind
// failed: the synchronisation then keeps that kind's length for this time.
void record_new_slot(slot_work_list* w, const var_node* leaf) {
    if (w->failed) return;
    if (w->n_new == w->cap_new) {
        if (w->cap_new > INT32_MAX / 2) {
            w->failed = 1;
            return;
        }
        const int32_t cap = w->cap_new > 0 ? w->cap_new * 2 : 16;
        void* grown = work_realloc(w->new_slots, sizeof(value_slot) * static_cast<size_t>(cap));
        if (grown == nullptr) {
            w->failed = 1;
            return;
        }
        w->new_slots = static_cast<value_slot*>(grown);
        w->cap_new = cap;
    }
    fill_new_slot(&w->new_slots[w->n_new++], leaf);
}

// What the count sees of each kind's array: its slots, its length, and where the slots begin
// that no leaf has had yet (those are filled, not compared).
struct slot_arrays {
    value_slot* slots[VARTAB_KINDS];
    int32_t lengths[VARTAB_KINDS];
    int32_t fresh_from[VARTAB_KINDS];
};

// Gives a leaf its slot and counts it in its parent. Leaves of an invalid kind get no slot.
void count_leaf(const var_node* leaf, var_node* parent, const slot_arrays* a, slot_work* work) {
    const int32_t k = leaf->u.leaf.kind;
    if (k < 0 || k >= VARTAB_KINDS) return;
    slot_work_list* w = &work->kinds[k];
    const int32_t j = w->count++;
    if (j >= a->lengths[k]) {
        record_new_slot(w, leaf);
    } else if (j >= a->fresh_from[k]) {
        fill_new_slot(&a->slots[k][j], leaf);
    } else {
        refresh_slot(leaf, &a->slots[k][j]);
    }
    parent->u.st.n_leaves += 1;
    if (k == VARTAB_TYPE_INTEGER) parent->u.st.n_int += 1;
    if (k == VARTAB_TYPE_REAL) parent->u.st.n_real += 1;
    if (k == VARTAB_TYPE_CHAR) parent->u.st.n_char += 1;
    const int32_t io = leaf->u.leaf.io;
    if (io == VARTAB_IO_INPUT || io == VARTAB_IO_BOTH) parent->u.st.n_inputs += 1;
    if (io == VARTAB_IO_OUTPUT || io == VARTAB_IO_BOTH) parent->u.st.n_outputs += 1;
}

} // namespace

namespace vartab_detail {

void count_slots_grown(vartab_handle node, vartab_handle table, slot_work* work,
                       const int32_t* grown) {
    var_node* top = node_of(node);
    const var_table* t = table_of(table);
    if (top == nullptr || top->is_value || t == nullptr || work == nullptr) return;
    slot_arrays a;
    for (int k = 0; k < VARTAB_KINDS; ++k) {
        a.lengths[k] = t->slots[k] != 0 ? t->slot_counts[k] : 0;
        a.fresh_from[k] = a.lengths[k];
        if (grown != nullptr && grown[k] >= 0) a.lengths[k] = grown[k];
        a.slots[k] = slots_of(t->slots[k]);
    }

    zero_counters(top);
    vartab_handle cur = top->first_child;
    while (cur != 0) {
        var_node* n = node_of(cur);
        if (n->is_value) {
            count_leaf(n, node_of(n->parent), &a, work);
        } else {
            zero_counters(n);
            if (n->first_child != 0) {
                cur = n->first_child;
                continue;
            }
        }
        // The node at cur is done: add a finished structure into its parent, then go on with
        // the next sibling, or climb to the parent, which is then done as well.
        for (;;) {
            n = node_of(cur);
            if (!n->is_value) add_counters(node_of(n->parent), n);
            if (n->next != 0) {
                cur = n->next;
                break;
            }
            cur = n->parent;
            if (cur == node) {
                cur = 0;
                break;
            }
        }
    }
}

void count_slots_below(vartab_handle node, vartab_handle table, slot_work* work) {
    count_slots_grown(node, table, work, nullptr);
}

int64_t leaves_by_kind(vartab_handle node, int32_t counts[VARTAB_KINDS]) {
    for (int k = 0; k < VARTAB_KINDS; ++k)
        counts[k] = 0;
    const var_node* top = node_of(node);
    if (top == nullptr || top->is_value) return 0;
    int64_t leaves = 0;
    vartab_handle cur = top->first_child;
    while (cur != 0) {
        const var_node* n = node_of(cur);
        if (n->is_value) {
            const int32_t k = n->u.leaf.kind;
            if (k >= 0 && k < VARTAB_KINDS) {
                ++counts[k];
                ++leaves;
            }
        } else if (n->first_child != 0) {
            cur = n->first_child;
            continue;
        }
        // Then the next sibling, or that of the nearest ancestor below node that has one.
        while (n->next == 0 && n->parent != node)
            n = node_of(n->parent);
        cur = n->next;
    }
    return leaves;
}

} // namespace vartab_detail

// A count from outside a synchronisation rewrites counters and changed flags the table's derived
// state rests on: it is a change of the table's shape.
extern "C" void vartab_count_slots(vartab_handle node, vartab_handle table, slot_work* work) {
    if (node_of(node) == nullptr || table_of(table) == nullptr || work == nullptr) return;
    table_shape_changed(table);
    count_slots_below(node, table, work);
    if (node == table_of(table)->root) note_counted(table);
}
