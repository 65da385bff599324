// The nodes a build of a whole new tree would make, counted from the rows, the host's counts and
// the initial values without making any: a configuration whose counts multiply (Struct arrays
// whose elements hold arrays) is refused for the cost of reading its rows, not of building up
// to the element cap first.
//
// The count walks the rows as build_children and build_variable do (vartab/tree_build.cpp): the
// same rows reach the same places, an Integer scalar with a value records its count by row
// position, an array takes its count from the host or from that record, the cursor hands out
// the integers in slot order. Two things it does otherwise, which change no count:
// - the host is asked each code once; the build then hears that first question answered from
//   the memo, so that the host hears every question the build asks, once (a host that answers
//   one code differently within one build may see the count differ from the build's, which
//   then stops at the limits as it always did);
// - a Struct array whose members hold no Integer that any row counts by is walked for one
//   element only: all its elements are alike.
#include "vartab/internal.h"
#include "vartab/row_positions.h"

using namespace vartab_detail;

namespace {

constexpr int32_t stack_rows = 128;

struct precount {
    vartab_handle table;
    // The rows, as pointers are valid: until the host is asked (its answer may come through
    // code that moves blocks), when they are read again.
    const vartab_handle* handles;
    int32_t rows;
    const int64_t* ints; // the cursor's integers, or null
    int64_t int_pos;
    int32_t* counts; // one entry per row position, -1: no count recorded
    // Per row position, the Integer scalars before it that some row counts by (prefix sums),
    // made when the first Struct array of more than one element is met; null before, and when
    // no row counts by an Integer.
    int32_t* counted;
    bool counted_made;
    row_positions* ids;
    host_memo* memo;
    int64_t nodes;
    int64_t limit;
    bool over; // passed the limit, or a row too deep
    bool short_of_memory;
};

void read_rows(precount* c) {
    const var_table* t = table_of(c->table);
    c->handles = handles_of(t->rows);
    c->rows = t->row_count;
}

const var_row* row_at_pos(const precount* c, int32_t pos) {
    return row_of(c->handles[pos]);
}

bool take(precount* c, int64_t n) {
    if (n > c->limit - c->nodes) {
        c->over = true;
        return false;
    }
    c->nodes += n;
    return true;
}

// The host's answer for a code: asked once, then taken from the memo.
int32_t host_count(precount* c, int32_t code) {
    host_memo* m = c->memo;
    const int32_t known = int_map_get(&m->index, code);
    if (known >= 0) return m->entries[known].count;
    const int32_t asked = vartab_hooks()->size_query(table_of(c->table)->table_id, code);
    read_rows(c);
    const int32_t count = asked < 0 ? 0 : asked;
    if (m->n == m->cap) {
        const int32_t cap = m->cap ? 2 * m->cap : 16;
        auto* grown = static_cast<host_memo::entry*>(
            work_realloc(m->entries, sizeof(host_memo::entry) * static_cast<size_t>(cap)));
        if (grown == nullptr) {
            c->short_of_memory = true;
            return count;
        }
        m->entries = grown;
        m->cap = cap;
    }
    if (!int_map_put(&m->index, code, m->n, true)) {
        c->short_of_memory = true;
        return count;
    }
    m->entries[m->n++] = host_memo::entry{code, count, false};
    return count;
}

// As element_count of the build: -1 when no count is known.
int32_t element_count(precount* c, const var_row* r) {
    const int32_t dim = r->dimension;
    if (dim == VARTAB_DIM_SCALAR) return -1;
    if (dim < -1) return host_count(c, dim);
    const int32_t pos = row_position_by_id(c->ids, dim);
    if (pos < 0) return 0;
    return c->counts[pos];
}

void count_children(precount* c, int32_t p, int32_t d);
bool mark_counted(precount* c);

// The row's own node and everything below it.
void count_variable(precount* c, int32_t pos) {
    if (!take(c, 1)) return;
    const var_row* r = row_at_pos(c, pos);
    const int32_t type = r->type;
    if (row_is_value(r)) {
        if (type != VARTAB_TYPE_INTEGER || c->ints == nullptr) return;
        const int64_t v = c->ints[c->int_pos++];
        if (vartab_int_fits(v)) c->counts[pos] = v < 0 ? 0 : static_cast<int32_t>(v);
        return;
    }
    if (r->dimension == VARTAB_DIM_SCALAR) { // a Struct
        count_children(c, pos, r->depth);
        return;
    }
    const int32_t depth = r->depth;
    const int32_t n = element_count(c, r);
    if (n <= 0 || !take(c, n)) return;
    if (type != VARTAB_TYPE_STRUCT) {
        if (type == VARTAB_TYPE_INTEGER && c->ints != nullptr) c->int_pos += n;
        return;
    }
    // The member rows end at the first row not deeper than the array's.
    int32_t end = pos + 1;
    while (end < c->rows && row_at_pos(c, end)->depth > depth)
        ++end;
    if (n > 1 && !c->counted_made && !mark_counted(c)) return;
    const bool alike = c->counted == nullptr || c->counted[end] == c->counted[pos + 1];
    for (int32_t i = 0; i < n && !c->over && !c->short_of_memory; ++i) {
        const int64_t nodes = c->nodes, ints = c->int_pos;
        count_children(c, pos, depth);
        if (!alike || c->over) continue;
        // The other n - 1 elements make what this one made.
        const int64_t per = c->nodes - nodes, rest = n - 1 - i;
        if (per > 0 && rest > (c->limit - c->nodes) / per) {
            c->over = true;
            return;
        }
        c->nodes += per * rest;
        c->int_pos += (c->int_pos - ints) * rest;
        return;
    }
}

// The rows below the row at p (p -1: the rows of depth 0), as build_children takes them.
void count_children(precount* c, int32_t p, int32_t d) {
    for (int32_t pos = p + 1; pos < c->rows && !c->over && !c->short_of_memory; ++pos) {
        const var_row* r = row_at_pos(c, pos);
        if (r->depth > d + 1) continue;
        if (r->depth <= d) break;
        if (r->depth >= VARTAB_MAX_DEPTH) {
            c->over = true;
            return;
        }
        count_variable(c, pos);
    }
}

// Makes c->counted (left null when no row counts by an Integer scalar); false, marking the
// count short of memory, when its memory cannot be had.
bool mark_counted(precount* c) {
    c->counted_made = true;
    const int32_t rows = c->rows;
    int32_t* s =
        static_cast<int32_t*>(work_malloc(sizeof(int32_t) * (static_cast<size_t>(rows) + 1)));
    if (s == nullptr) {
        c->short_of_memory = true;
        return false;
    }
    for (int32_t i = 0; i <= rows; ++i)
        s[i] = 0;
    bool any = false;
    for (int32_t i = 0; i < rows; ++i) {
        const var_row* r = row_at_pos(c, i);
        if (r->dimension < 0) continue;
        const int32_t q = row_position_by_id(c->ids, r->dimension);
        const var_row* k = q >= 0 ? row_at_pos(c, q) : nullptr;
        if (k != nullptr && k->type == VARTAB_TYPE_INTEGER && row_is_value(k)) {
            s[q + 1] = 1;
            any = true;
        }
    }
    if (!any) {
        work_free(s);
        return true;
    }
    for (int32_t i = 0; i < rows; ++i)
        s[i + 1] += s[i];
    c->counted = s;
    return true;
}

} // namespace

namespace vartab_detail {

int64_t precount_tree(vartab_handle table, const value_cursor* cursor, int64_t limit,
                      host_memo* memo, row_positions* ids) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->rows == 0) return 1;
    const int32_t rows = t->row_count;
    int32_t stack_counts[stack_rows];
    int32_t* counts = stack_counts;
    if (rows > stack_rows)
        counts = static_cast<int32_t*>(work_malloc(sizeof(int32_t) * static_cast<size_t>(rows)));
    precount c = {};
    c.table = table;
    c.ints = cursor ? cursor->int_values : nullptr;
    c.counts = counts;
    c.ids = ids;
    c.memo = memo;
    c.nodes = 1; // the new root
    c.limit = limit;
    read_rows(&c);
    if (counts == nullptr) {
        c.short_of_memory = true;
    } else {
        for (int32_t i = 0; i < rows; ++i)
            counts[i] = -1;
        count_children(&c, -1, -1);
    }
    work_free(c.counted);
    if (counts != stack_counts) work_free(counts);
    if (c.short_of_memory) return -1;
    return c.over ? VARTAB_BUILD_REFUSED : c.nodes;
}

void host_memo_release(host_memo* memo) {
    int_map_release(&memo->index);
    work_free(memo->entries);
    *memo = host_memo{};
}

} // namespace vartab_detail

namespace {

// The memo whose answers the size query in force gives while its build runs on this thread (a
// hook takes no context), and the query it stands in front of.
struct memo_replay {
    host_memo* memo;
    vartab_size_query_fn host;
};
thread_local memo_replay* replaying = nullptr;

int32_t replaying_query(int32_t table_id, int32_t code) {
    memo_replay* r = replaying;
    const int32_t k = int_map_get(&r->memo->index, code);
    if (k >= 0 && !r->memo->entries[k].served) {
        r->memo->entries[k].served = true;
        return r->memo->entries[k].count;
    }
    return r->host(table_id, code);
}

} // namespace

namespace vartab_detail {

int32_t count_and_build_tree(vartab_handle table, value_cursor* cursor, vartab_handle old) {
    read_element_budget();
    host_memo memo;
    row_positions ids = row_positions_of(table);
    const int64_t predicted = precount_tree(table, cursor, VARTAB_MAX_ELEMENTS, &memo, &ids);
    int64_t allowance = 0;
    if (predicted > 0) {
        // The new root is live already. Only near the budget is the old tree counted: its nodes
        // go once this build has succeeded.
        const int64_t after = live_nodes - 1 + predicted;
        if (after > element_budget) {
            allowance = vartab_node_count(old);
            if (after - allowance > element_budget) {
                host_memo_release(&memo);
                row_positions_release(&ids);
                return VARTAB_BUILD_REFUSED;
            }
        }
    }
    if (predicted < 0) { // refused, or out of work memory: nothing built
        host_memo_release(&memo);
        row_positions_release(&ids);
        return predicted == VARTAB_BUILD_REFUSED ? VARTAB_BUILD_REFUSED : -1;
    }
    memo_replay replay = {&memo, vartab_hooks()->size_query};
    memo_replay* outer = replaying;
    replaying = &replay;
    replace_size_query(replaying_query);
    const int32_t built = build_whole_tree(table, cursor, allowance, &ids);
    replace_size_query(replay.host);
    replaying = outer;
    host_memo_release(&memo);
    row_positions_release(&ids); // the build's, unless it had none to take
    return built;
}

} // namespace vartab_detail
