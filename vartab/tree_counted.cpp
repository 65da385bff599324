// Every build of a tree counted before it is made (tree_precount.cpp): a registration, a
// rebuild by USRUTL_SETCONFIG, a commit, a refresh, an Integer set's rebuild under its parent.
// A build that would pass a limit is refused for the cost of its count, with the table exactly
// as it was; one within the limits is built with the count's row positions and the host's
// answers to the count's questions replayed.
#include "vartab/host_answers.h"
#include "vartab/internal.h"
#include "vartab/row_positions.h"

namespace vartab_detail {

namespace {

// Whether a build that leaves counted nodes under node (0: the whole tree) stays within the
// table's cap and the process's budget, where released is a tree that goes once the build has
// succeeded. The nodes it replaces are counted only near a limit. *allowance: the nodes by which
// the build may pass the budget meanwhile; *tree: the tree's nodes, when they were counted.
bool within_limits(vartab_handle table, vartab_handle node, int64_t counted, vartab_handle released,
                   int64_t* allowance, int64_t* tree) {
    const vartab_handle root = table_of(table)->root;
    int64_t old = -1; // the nodes under node now
    if (node != 0) {
        *tree = vartab_node_count(root);
        if (*tree + counted > VARTAB_MAX_ELEMENTS) {
            old = vartab_node_count(node);
            if (*tree - old + counted > VARTAB_MAX_ELEMENTS) return false;
        }
    }
    if (live_nodes + counted <= element_budget) return true;
    if (old < 0) old = vartab_node_count(node != 0 ? node : root);
    const int64_t aside = vartab_node_count(released);
    if (live_nodes - old - aside + counted > element_budget) return false;
    *allowance = aside;
    return true;
}

} // namespace

int32_t build_counted(vartab_handle table, counted_build* b) {
    b->untouched = false;
    const var_table* t = table_of(table);
    if (t == nullptr || t->rows == 0) {
        if (b->between != nullptr && !b->between(b->context)) return -1;
        return build_tree_only(table, b->start, b->cursor, build_start{});
    }
    // The node the build starts at, as build_tree takes it: an element's array; the root as the
    // whole tree.
    vartab_handle node = b->start;
    if (node != 0 && node_of(node)->dim_code == VARTAB_ELEMENT_NODE) node = node_of(node)->parent;
    if (node != 0 && node_of(node)->parent == 0) node = 0;
    build_start from;
    host_tape tape;
    row_positions ids = row_positions_of(table);
    int64_t counted = count_lost;
    if (node == 0) {
        counted = precount_build(table, 0, -1, b->fresh, b->cursor, VARTAB_MAX_ELEMENTS, &tape,
                                 &ids);
    } else {
        from.own = start_row_of(table, node);
        if (from.own >= 0)
            counted = precount_build(table, node, from.own, b->fresh, b->cursor,
                                     VARTAB_MAX_ELEMENTS, &tape, &ids);
    }
    int64_t tree = -1;
    if (counted == VARTAB_BUILD_REFUSED || counted == -1 ||
        (counted >= 0 &&
         !within_limits(table, node, counted, b->released, &from.allowance, &tree))) {
        row_positions_release(&ids);
        tape_release(&tape);
        b->untouched = true;
        return counted == -1 ? -1 : VARTAB_BUILD_REFUSED;
    }
    if (b->between != nullptr) {
        tree = -1; // between may change the tree
        if (!b->between(b->context)) {
            row_positions_release(&ids);
            tape_release(&tape);
            return -1;
        }
    }
    from.nodes = tree;
    from.ids = &ids;
    tape_replay replay;
    const bool replays = tape.n > 0;
    if (replays) replay_begin(&replay, &tape);
    const int32_t built = build_tree_only(table, b->start, b->cursor, from);
    if (replays) replay_end(&replay);
    row_positions_release(&ids); // the build's, unless it had none to take
    tape_release(&tape);
    return built;
}

void undo_refused_integer(vartab_handle table, vartab_handle integer, int32_t old_value,
                          int32_t old_has, bool untouched) {
    if (integer != 0) {
        var_node* n = node_of(integer);
        n->u.leaf.value.i32 = old_value;
        n->u.leaf.has_value = old_has;
        if (!untouched) vartab_build_tree(table, n->parent, nullptr);
    }
    vartab_sync_slots(table);
}

} // namespace vartab_detail

extern "C" int32_t vartab_build_tree(vartab_handle table, vartab_handle start,
                                     value_cursor* cursor) {
    vartab_detail::counted_build b;
    b.start = start;
    b.cursor = cursor;
    return vartab_detail::build_counted(table, &b);
}
