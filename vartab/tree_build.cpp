// Building the variable tree from a table's rows: the whole tree, or the variable of one node,
// reusing the nodes that still belong to a row so that their values survive.
//
// A failed allocation never leaves a half-built node linked: a node made in this build is
// released again, a reused node stays in place with what it still has, and the operation
// answers its failure value. Element chains are walked in loops; recursion goes by depth only,
// and a row of depth VARTAB_MAX_DEPTH or more is refused before it is built.
#include "vartab/candidates.h"
#include "vartab/internal.h"
#include "vartab/lookup_index.h"
#include "vartab/row_positions.h"

#include <cstring>

using namespace vartab_detail;

namespace {

// What one build carries: the table, its count table and cursor, the row positions by id that
// the arrays dimensioned by Integer rows look up, and its budget: the nodes of the table's tree,
// counted when the build starts (before any chain is detached), against VARTAB_MAX_ELEMENTS,
// the nodes by which the process's live nodes may pass its budget meanwhile (those of a tree
// released once the build has succeeded), and whether a limit of a tree refused the build.
struct build_ctx {
    vartab_handle table;
    int32_t* count_table;
    value_cursor* cursor;
    row_positions ids;
    int64_t nodes;
    int64_t allowance;
    int32_t refused;
};

// nodes: the nodes of the table's tree, when the caller counted them already (else -1).
build_ctx ctx_of(vartab_handle table, int32_t* count_table, value_cursor* cursor,
                 int64_t allowance, int64_t nodes = -1) {
    const var_table* t = table_of(table);
    if (nodes < 0) nodes = t != nullptr ? vartab_node_count(t->root) : 0;
    return build_ctx{table, count_table, cursor, row_positions_of(table), nodes, allowance, 0};
}

// The nodes the build may still make: within the table's cap and the process's budget.
int64_t room(const build_ctx* c) {
    const int64_t in_table = VARTAB_MAX_ELEMENTS - c->nodes;
    const int64_t in_process = element_budget + c->allowance - live_nodes;
    return in_table < in_process ? in_table : in_process;
}

// Takes room for count new nodes; false, marking the build refused, when the tree would then
// hold more than VARTAB_MAX_ELEMENTS nodes or the process more than its budget.
bool budget_take(build_ctx* c, int64_t count) {
    if (count > room(c)) {
        c->refused = 1;
        return false;
    }
    c->nodes += count;
    return true;
}

// Releases a chain as release_tree does and gives its nodes back to the budget.
void budget_free(build_ctx* c, vartab_handle chain) {
    c->nodes -= release_tree(chain);
}

vartab_handle build_variable(build_ctx* c, vartab_handle row, vartab_handle parent,
                             vartab_handle existing, int32_t row_position);
int32_t build_children(build_ctx* c, vartab_handle node, vartab_handle row, int32_t p);
int32_t build_tree(vartab_handle table, vartab_handle start, value_cursor* cursor,
                   const build_start& from, int32_t* refused);

// Count tables up to this many rows live on the stack; larger ones on the work heap.
constexpr int32_t stack_count_entries = 128;

// Takes a value leaf's initial value from the cursor, in slot order.
void take_initial_value(var_node* n, value_cursor* c) {
    if (n->u.leaf.kind == VARTAB_TYPE_INTEGER && c->int_values != nullptr) {
        // A value the leaf cannot hold exactly is refused as no value, never cut to 32 bits.
        const int64_t v = c->int_values[c->int_pos++];
        if (vartab_int_fits(v)) {
            n->u.leaf.has_value = 1;
            n->u.leaf.value.i32 = static_cast<int32_t>(v);
        }
    } else if (n->u.leaf.kind == VARTAB_TYPE_REAL && c->real_values != nullptr) {
        n->u.leaf.has_value = 1;
        n->u.leaf.value.real = c->real_values[c->real_pos++];
    }
}

// The element count of a row's array: -1 when none is known (scalar, or an Integer row that
// recorded no value in this build), else 0 or more.
int32_t element_count(build_ctx* c, const var_row* r) {
    const int32_t dim = r->dimension;
    if (dim == VARTAB_DIM_SCALAR) return -1;
    if (dim < -1) {
        const int32_t n = vartab_hooks()->size_query(table_of(c->table)->table_id, dim);
        return n < 0 ? 0 : n;
    }
    const int32_t pos = row_position_by_id(&c->ids, dim);
    if (pos < 0) return 0;
    return c->count_table ? c->count_table[pos] : -1;
}

void set_link(vartab_handle parent, vartab_handle prev, vartab_handle node) {
    if (prev != 0)
        node_of(prev)->next = node;
    else
        node_of(parent)->first_child = node;
}

// 1 when an existing element can stay the element of the row: an element node of the kind the
// row's elements have. A chain left from another shape of the row is rebuilt from there.
int32_t element_fits_row(const var_node* e, const var_row* r) {
    if (e->dim_code != VARTAB_ELEMENT_NODE) return 0;
    if (r->type == VARTAB_TYPE_STRUCT) return e->is_value == 0;
    return e->is_value == 1 && e->u.leaf.kind == r->type;
}

// Makes the node's chain of elements hold n elements (n -1: keep the existing ones, add none),
// builds the members of Struct elements and takes initial values. Answers 0 or -1.
int32_t build_elements(build_ctx* c, vartab_handle node, vartab_handle row, int32_t n,
                       int32_t row_position) {
    // A count that the cap cannot hold is refused before a single element is made.
    if (n > 0) {
        int64_t have = 0;
        for (vartab_handle e = node_of(node)->first_child; e != 0 && have < n; e = node_of(e)->next)
            ++have;
        if (n - have > room(c)) {
            c->refused = 1;
            return -1;
        }
    }
    vartab_handle prev = 0;
    vartab_handle cur = node_of(node)->first_child;
    int32_t i = 0;
    for (;; ++i) {
        if (n != -1 && i == n) break;
        if (cur != 0 && !element_fits_row(node_of(cur), row_of(row))) {
            set_link(node, prev, 0);
            budget_free(c, cur);
            cur = 0;
        }
        if (cur == 0) {
            if (n == -1 || !budget_take(c, 1)) break;
            cur = new_node_of_row(row, node, i);
            if (cur == 0) return -1;
            set_link(node, prev, cur);
        }
        var_node* e = node_of(cur);
        if (e->is_value) {
            e->u.leaf.io = row_of(row)->io;
            if (c->cursor != nullptr) take_initial_value(e, c->cursor);
        } else if (row_of(row)->type == VARTAB_TYPE_STRUCT) {
            if (build_children(c, cur, row, row_position) != 0) return -1;
        }
        prev = cur;
        cur = node_of(cur)->next;
    }
    if (c->refused) return -1;
    if (cur != 0) {
        set_link(node, prev, 0);
        budget_free(c, cur);
    }
    return 0;
}

// Appends a node at the end of the chain whose last node is *tail.
void append_child(vartab_handle parent, vartab_handle* tail, vartab_handle child) {
    node_of(child)->next = 0;
    set_link(parent, *tail, child);
    *tail = child;
}

// The variable-level ancestor of a node, steps levels up: element nodes are passed over, as
// they share their array's row.
vartab_handle ancestor(vartab_handle node, int32_t steps) {
    vartab_handle cur = node;
    for (int32_t i = 0; i < steps; ++i) {
        cur = node_of(cur)->parent;
        if (node_of(cur)->dim_code == VARTAB_ELEMENT_NODE) cur = node_of(cur)->parent;
    }
    return cur;
}

// The number of variable levels between a (non-root) node and the root's children.
int32_t levels_below_top(vartab_handle node) {
    int32_t levels = 0;
    for (vartab_handle cur = node;; ++levels) {
        vartab_handle up = node_of(cur)->parent;
        if (up != 0 && node_of(up)->dim_code == VARTAB_ELEMENT_NODE) up = node_of(up)->parent;
        if (up == 0 || node_of(up)->parent == 0) return levels;
        cur = up;
    }
}

// The position of the row the node was built from, found down its own way from the root: at
// each level, among the child rows of the row above, the row of the node's name that takes it
// (the k-th such row for the node that is the k-th child of that name, as a build pairs them).
// -1 when the rows no longer hold that way. Unlike the first row of the name over the whole
// table, this never takes the row of a same-named variable elsewhere.
int32_t row_of_node(vartab_handle table, vartab_handle node) {
    int32_t p = -1;
    int32_t d = -1;
    for (int32_t level = levels_below_top(node); level >= 0; --level) {
        const vartab_handle h = ancestor(node, level);
        const char* name = static_cast<const char*>(deref(node_of(h)->name));
        if (name == nullptr) return -1;
        int32_t k = 0;
        for (vartab_handle c = node_of(node_of(h)->parent)->first_child; c != 0 && c != h;
             c = node_of(c)->next) {
            const char* other = static_cast<const char*>(deref(node_of(c)->name));
            if (other != nullptr && std::strcmp(other, name) == 0) ++k;
        }
        int32_t found = -1;
        for (int32_t pos = p + 1; pos < table_of(table)->row_count; ++pos) {
            const var_row* r = row_of(row_at(table_of(table), pos));
            if (r->depth > d + 1) continue;
            if (r->depth <= d) break;
            if (std::strcmp(name_of_row(r).text, name) != 0) continue;
            if (k-- == 0) {
                found = pos;
                break;
            }
        }
        if (found < 0) return -1;
        const var_row* r = row_of(row_at(table_of(table), found));
        if (!node_fits_row(node_of(h), r)) return -1;
        p = found;
        d = r->depth;
    }
    return p;
}

} // namespace

namespace vartab_detail {

int32_t start_row_of(vartab_handle table, vartab_handle node) {
    // The row found down its way from the root, else (rows edited since the tree was built)
    // the first row of its name, if it still fits the node.
    const int32_t own = row_of_node(table, node);
    if (own >= 0) return own;
    const char* name = static_cast<const char*>(deref(node_of(node)->name));
    const var_table* t = table_of(table);
    for (int32_t pos = 0; name != nullptr && pos < t->row_count; ++pos) {
        const var_row* r = row_of(row_at(t, pos));
        if (std::strcmp(name_of_row(r).text, name) != 0) continue;
        return node_fits_row(node_of(node), r) ? pos : -1;
    }
    return -1;
}

// Every build changes links, values and shapes: the table's shape generation moves on entry and
// again on the way out, so that nothing indexed in between (a host's size query may look a name
// up) is taken for the result. Only a complete build from the root leaves the tree as the rows
// build it.
int32_t build_tree_only(vartab_handle table, vartab_handle start, value_cursor* cursor,
                        const build_start& from) {
    table_shape_changed(table);
    int32_t refused = 0;
    const int32_t result = build_tree(table, start, cursor, from, &refused);
    table_shape_changed(table);
    const var_table* t = table_of(table);
    if (t == nullptr) return result;
    // A build from a node may leave arrays elsewhere behind the counts it met.
    if (result == 0 && t->root != 0 && (start == 0 || start == t->root))
        mark_as_built(table);
    else
        clear_as_built(table);
    return refused ? VARTAB_BUILD_REFUSED : result;
}

int32_t resize_counted_arrays(vartab_handle table, const vartab_handle* arrays,
                              const int32_t* positions, const int32_t* old_counts, int32_t n,
                              int32_t count, int64_t nodes, bool* untouched) {
    // The nodes the arrays gain (or lose), counted first: a count that would pass a limit
    // changes nothing.
    *untouched = false;
    int64_t gained = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t now =
            precount_array(table, positions[i], old_counts[i], arrays[i], VARTAB_MAX_ELEMENTS);
        const int64_t then =
            precount_array(table, positions[i], count, arrays[i], VARTAB_MAX_ELEMENTS);
        if (then == VARTAB_BUILD_REFUSED) {
            *untouched = true;
            return VARTAB_BUILD_REFUSED;
        }
        if (now < 0 || then < 0) { // no count: the build decides alone
            gained = 0;
            break;
        }
        gained += then - now;
    }
    if (nodes + gained > VARTAB_MAX_ELEMENTS || live_nodes + gained > element_budget) {
        *untouched = true;
        return VARTAB_BUILD_REFUSED;
    }
    table_shape_changed(table);
    build_ctx c = {table, nullptr, nullptr, row_positions{}, nodes, 0, 0};
    // Their elements ask no count: neither row positions nor a count table are needed.
    int32_t result = 0;
    for (int32_t i = 0; i < n && result == 0; ++i) {
        const vartab_handle row = row_at(table_of(table), positions[i]);
        node_of(arrays[i])->dim_code = row_of(row)->dimension;
        result = build_elements(&c, arrays[i], row, count, positions[i]);
    }
    table_shape_changed(table);
    if (result == 0)
        mark_as_built(table);
    else
        clear_as_built(table);
    return c.refused ? VARTAB_BUILD_REFUSED : result;
}

} // namespace vartab_detail

extern "C" {

vartab_handle vartab_build_variable(vartab_handle table, vartab_handle row, vartab_handle parent,
                                    vartab_handle existing, int32_t* count_table,
                                    value_cursor* cursor, int32_t row_position) {
    table_shape_changed(table);
    build_ctx c = ctx_of(table, count_table, cursor, 0);
    const vartab_handle node = build_variable(&c, row, parent, existing, row_position);
    row_positions_release(&c.ids);
    table_shape_changed(table);
    if (table_of(table) != nullptr) clear_as_built(table);
    return node;
}

int32_t vartab_build_children(vartab_handle table, vartab_handle node, vartab_handle row,
                              int32_t* count_table, value_cursor* cursor) {
    table_shape_changed(table);
    build_ctx c = ctx_of(table, count_table, cursor, 0);
    const int32_t p =
        row != 0 && row_of(row) != nullptr ? vartab_row_position(table, row_of(row)->id) : -1;
    const int32_t result = row != 0 && p < 0 ? 0 : build_children(&c, node, row, p);
    row_positions_release(&c.ids);
    table_shape_changed(table);
    if (table_of(table) != nullptr) clear_as_built(table);
    return c.refused ? VARTAB_BUILD_REFUSED : result;
}

} // extern "C"

namespace {

vartab_handle build_variable(build_ctx* c, vartab_handle row, vartab_handle parent,
                             vartab_handle existing, int32_t row_position) {
    const vartab_handle table = c->table;
    int32_t* count_table = c->count_table;
    value_cursor* cursor = c->cursor;
    if (table == 0 || row == 0) return 0;
    vartab_handle node = existing;
    if (node == 0) {
        if (!budget_take(c, 1)) return 0;
        node = new_node_of_row(row, parent, -1);
        if (node == 0) return 0;
    }
    const var_row* r = row_of(row);
    var_node* n = node_of(node);
    // A reused node takes the row's current shape and io (the row may have been edited).
    n->dim_code = r->dimension;
    if (n->is_value) {
        n->u.leaf.io = r->io;
        if (cursor != nullptr) take_initial_value(n, cursor);
        if (r->type == VARTAB_TYPE_INTEGER && n->u.leaf.has_value && count_table != nullptr &&
            row_position >= 0 && row_position < table_of(table)->row_count) {
            const int32_t v = n->u.leaf.value.i32;
            count_table[row_position] = v < 0 ? 0 : v;
        }
        return node;
    }

    int32_t failed;
    if (r->dimension == VARTAB_DIM_SCALAR) {
        failed = r->type == VARTAB_TYPE_STRUCT ? build_children(c, node, row, row_position) : 0;
    } else {
        const int32_t count = element_count(c, r);
        failed = build_elements(c, node, row, count, row_position);
    }
    if (failed == 0) return node;
    if (existing == 0) budget_free(c, node); // not linked anywhere yet
    return 0;
}

// The children of the node under the row at position p (row 0 and p -1: the root and the
// rows of depth 0).
int32_t build_children(build_ctx* c, vartab_handle node, vartab_handle row, int32_t p) {
    const vartab_handle table = c->table;
    const var_table* t = table_of(table);
    if (t == nullptr) return 0;
    if (node == 0 && row == 0) node = t->root;
    if (node == 0 || t->rows == 0 || node_of(node)->is_value) return 0;
    const int32_t d = row != 0 ? row_of(row)->depth : -1;
    if (row == 0) p = -1;

    // The old children become the candidates, in their old order.
    vartab_handle candidates = node_of(node)->first_child;
    node_of(node)->first_child = 0;
    vartab_handle tail = 0;
    int32_t failed = 0;
    candidate_index index;
    candidates_open(&index, candidates, table_of(table)->hash_seed);

    for (int32_t pos = p + 1; pos < table_of(table)->row_count; ++pos) {
        const vartab_handle child_row = row_at(table_of(table), pos);
        const var_row* cr = row_of(child_row);
        if (cr->depth > d + 1) continue;
        if (cr->depth <= d) break;
        // Nesting deeper than the limit is refused, so that no walk of the tree (this build's
        // recursion among them) goes deeper than VARTAB_MAX_DEPTH levels.
        if (cr->depth >= VARTAB_MAX_DEPTH) {
            c->refused = 1;
            failed = 1;
            break;
        }

        const vartab_handle cand = candidates_take(&index, &candidates, cr);
        const vartab_handle built = build_variable(c, child_row, node, cand, pos);
        if (built == 0) {
            // Keep what exists: the reused node (consistent, if incomplete) and the candidates
            // no row has claimed yet, in their old order.
            if (cand != 0) append_child(node, &tail, cand);
            failed = 1;
            break;
        }
        append_child(node, &tail, built);
    }

    candidates_close(&index);
    if (failed) {
        set_link(node, tail, candidates);
        return -1;
    }
    budget_free(c, candidates);
    return 0;
}

int32_t build_tree(vartab_handle table, vartab_handle start, value_cursor* cursor,
                   const build_start& from, int32_t* refused) {
    if (cursor != nullptr) {
        cursor->int_pos = 0;
        cursor->real_pos = 0;
    }
    const var_table* t = table_of(table);
    if (t == nullptr || t->rows == 0) return 0;

    // One count entry per row position, all -1 (no count recorded) at the start.
    int32_t stack_table[stack_count_entries];
    int32_t* count_table = stack_table;
    const int32_t rows = t->row_count;
    if (rows > stack_count_entries) {
        count_table =
            static_cast<int32_t*>(work_malloc(sizeof(int32_t) * static_cast<size_t>(rows)));
        if (count_table == nullptr) return -1;
    }
    for (int32_t i = 0; i < rows; ++i)
        count_table[i] = -1;

    int32_t result = 0;
    build_ctx c = ctx_of(table, count_table, cursor, from.allowance, from.nodes);
    if (from.ids != nullptr) { // the caller's, made for these rows already
        c.ids = *from.ids;
        *from.ids = row_positions{};
    }
    vartab_handle node = start;
    if (node != 0 && node_of(node)->dim_code == VARTAB_ELEMENT_NODE) node = node_of(node)->parent;
    if (node != 0 && node_of(node)->parent != 0) {
        // The variable of the start node, from the row that start_row_of finds for it.
        const int32_t own = from.own != unknown_start_row ? from.own : start_row_of(table, node);
        if (own >= 0) {
            const vartab_handle parent = node_of(node)->parent;
            if (build_variable(&c, row_at(table_of(table), own), parent, node, own) == 0)
                result = -1;
        }
    } else {
        result = build_children(&c, table_of(table)->root, 0, -1);
    }

    row_positions_release(&c.ids);
    if (count_table != stack_table) work_free(count_table);
    *refused = c.refused;
    return result;
}

} // namespace
