// The nodes a build would leave, counted from the rows, the host's counts, the initial values
// and the nodes the build would reuse, without making any: a build whose counts multiply (Struct
// arrays whose elements hold arrays) is refused for the cost of reading its rows, not of
// building up to a limit first. Every build counts with this one counter: a new tree, a tree
// built again over its nodes (a commit, a refresh), the part under an Integer's parent that an
// Integer set rebuilds, and the arrays beside an Integer that its set alone resizes.
//
// The count walks the rows as build_children, build_variable and build_elements do
// (vartab/tree_build.cpp): the same rows reach the same places, a row takes the node the build
// would give it (the first of the old children that fits it, in chain order), an Integer scalar
// records its count by row position (its initial value, else the value its reused leaf holds),
// an array takes its count from the host or from that record (none recorded: the elements it
// has that fit stay), the cursor hands out the integers in slot order. What it does otherwise
// changes no count:
// - only the rows whose node matters are paired with the old children: structures (their
//   children are paired in turn) and Integers (their values count); a Real or text leaf is one
//   node however it is found, and only leaves of its own kind could have been its node;
// - the elements of a Struct array that are all alike (no Integer inside that any row counts by,
//   and, for the elements the build keeps, no array inside that keeps the elements it has) are
//   walked once and multiplied; when that one element asked the host anything, the others are
//   walked too, unless the product alone passes the limit, so that the host hears the
//   questions of the build in its order (host_answers.h).
// The host's answers are recorded on the caller's tape for the build to replay. Past the tape's
// room, the count takes the last answer of a code instead of asking (a host answers one code
// alike within one build) and leaves the questions to the build.
#include "vartab/host_answers.h"
#include "vartab/internal.h"
#include "vartab/row_positions.h"

using namespace vartab_detail;

namespace {

constexpr int32_t stack_rows = 128;
// The most old children the searches for rows' nodes may pass over in one count; past that
// the count gives up and the build decides alone, as it always did.
constexpr int64_t max_search_steps = int64_t{1} << 24;

struct counter {
    vartab_handle table;
    int32_t table_id;
    uint64_t shape, rows_gen; // the table's generations when the count began
    // The rows, as pointers are valid: until the host is asked (its answer may come through
    // code that moves blocks), when they are read again.
    const vartab_handle* handles;
    int32_t rows;
    const int64_t* ints; // the cursor's integers, or null
    int64_t int_pos;
    int32_t* counts; // one entry per row position, -1: no count recorded; null: none are kept
    // Per row position, the Integer scalars before it that some row counts by (prefix sums),
    // made when the first Struct array of more than one element is met; null before, and when
    // no row counts by an Integer.
    int32_t* counted;
    bool counted_made;
    row_positions* ids;
    host_tape* tape;
    int64_t questions; // the host questions met, asked or taken from the tape
    int64_t nodes;
    int64_t limit;
    int64_t steps;
    bool over; // passed the limit, or a row too deep
    bool lost; // no count: an answer it cannot know, a table changed under it, long searches
    bool short_of_memory;
};

bool stopped(const counter* c) {
    return c->over || c->lost || c->short_of_memory;
}

void read_rows(counter* c) {
    const var_table* t = table_of(c->table);
    c->handles = handles_of(t->rows);
    c->rows = t->row_count;
}

const var_row* row_at_pos(const counter* c, int32_t pos) {
    return row_of(c->handles[pos]);
}

bool take(counter* c, int64_t n) {
    if (n > c->limit - c->nodes) {
        c->over = true;
        return false;
    }
    c->nodes += n;
    return true;
}

// The host's answer for a code, asked and recorded while the tape has room, else the last one
// recorded for it.
int32_t host_count(counter* c, int32_t code) {
    ++c->questions;
    int32_t answer = 0;
    if (tape_ask(c->tape, c->table_id, code, &answer)) {
        const var_table* t = table_of(c->table);
        if (t == nullptr || t->shape_gen != c->shape || t->rows_gen != c->rows_gen) {
            c->lost = true; // the answer came with changes to the table
            return 0;
        }
        read_rows(c);
    } else if (!tape_last_answer(c->tape, code, &answer)) {
        c->lost = true;
        return 0;
    }
    return answer < 0 ? 0 : answer;
}

// As element_count of the build: -1 when no count is known.
int32_t element_count(counter* c, const var_row* r) {
    const int32_t dim = r->dimension;
    if (dim == VARTAB_DIM_SCALAR) return -1;
    if (dim < -1) return host_count(c, dim);
    const int32_t pos = row_position_by_id(c->ids, dim);
    if (pos < 0) return 0;
    return c->counts != nullptr ? c->counts[pos] : -1;
}

// Makes c->counted (left null when no row counts by an Integer scalar); false, marking the
// count short of memory, when its memory cannot be had.
bool mark_counted(counter* c) {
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

// ---- the old children a build hands out to rows, paired without taking any out

// The first old child that no row has taken yet and that a paired row could take (a structure
// or an Integer leaf), its place in the chain, and the children after it taken out of order.
struct pairing {
    vartab_handle at;
    int64_t index;
    uint64_t* taken; // bit i: the child at place i is taken; null before the first
    int64_t words;
};

bool paired_kind(const var_node* n) {
    return n->is_value == 0 || n->u.leaf.kind == VARTAB_TYPE_INTEGER;
}

bool is_taken(const pairing* p, int64_t i) {
    return i / 64 < p->words && ((p->taken[i / 64] >> (i % 64)) & 1u) != 0;
}

void pass_taken(pairing* p) {
    while (p->at != 0 && (is_taken(p, p->index) || !paired_kind(node_of(p->at)))) {
        p->at = node_of(p->at)->next;
        ++p->index;
    }
}

void pairing_open(pairing* p, vartab_handle head) {
    p->at = head;
    p->index = 0;
    p->taken = nullptr;
    p->words = 0;
}

void pairing_close(pairing* p) {
    work_free(p->taken);
}

bool mark_taken(counter* c, pairing* p, int64_t i) {
    if (i / 64 >= p->words) {
        int64_t words = p->words > 0 ? 2 * p->words : 4;
        while (i / 64 >= words)
            words *= 2;
        auto* grown = static_cast<uint64_t*>(
            work_realloc(p->taken, sizeof(uint64_t) * static_cast<size_t>(words)));
        if (grown == nullptr) {
            c->short_of_memory = true;
            return false;
        }
        for (int64_t w = p->words; w < words; ++w)
            grown[w] = 0;
        p->taken = grown;
        p->words = words;
    }
    p->taken[i / 64] |= uint64_t{1} << (i % 64);
    return true;
}

// The old child a build gives the row (a structure row, or an Integer scalar), or 0.
vartab_handle pair(counter* c, pairing* p, const var_row* r) {
    pass_taken(p);
    if (p->at == 0) return 0;
    if (node_fits_row(node_of(p->at), r)) {
        const vartab_handle h = p->at;
        p->at = node_of(h)->next;
        ++p->index;
        return h;
    }
    int64_t i = p->index + 1;
    for (vartab_handle h = node_of(p->at)->next; h != 0; h = node_of(h)->next, ++i) {
        if (++c->steps > max_search_steps) {
            c->lost = true;
            return 0;
        }
        const var_node* n = node_of(h);
        if (!paired_kind(n) || is_taken(p, i) || !node_fits_row(n, r)) continue;
        return mark_taken(c, p, i) ? h : 0;
    }
    return 0;
}

// ---- the walk

void count_children(counter* c, int32_t p, int32_t d, vartab_handle existing);
void count_variable(counter* c, int32_t pos, vartab_handle existing);

// The end of the member rows of the Struct array at pos: the first row not deeper than it.
int32_t members_end(const counter* c, int32_t pos) {
    const int32_t depth = row_at_pos(c, pos)->depth;
    int32_t end = pos + 1;
    while (end < c->rows && row_at_pos(c, end)->depth > depth)
        ++end;
    return end;
}

// Whether an array among the rows from first to end takes no count (one by a row that records
// none: the build keeps the elements it has).
bool keeps_elements(counter* c, int32_t first, int32_t end) {
    for (int32_t q = first; q < end; ++q) {
        const var_row* r = row_at_pos(c, q);
        if (r->dimension < 0) continue;
        const int32_t k = row_position_by_id(c->ids, r->dimension);
        if (k >= 0 && (c->counts == nullptr || c->counts[k] < 0)) return true;
    }
    return false;
}

// The elements of an array before the first that does not fit the row (the build releases that
// one and every one after it), at most limit of them (-1: no limit).
int64_t fitting_elements(vartab_handle array, const var_row* r, int64_t limit) {
    int64_t n = 0;
    if (array == 0) return 0;
    for (vartab_handle e = node_of(array)->first_child; e != 0 && n != limit;
         e = node_of(e)->next) {
        const var_node* x = node_of(e);
        if (x->dim_code != VARTAB_ELEMENT_NODE) break;
        if (r->type == VARTAB_TYPE_STRUCT ? x->is_value != 0
                                          : x->is_value != 1 || x->u.leaf.kind != r->type)
            break;
        ++n;
    }
    return n;
}

// The member rows of a Struct array's elements as the walk of each element needs them: the
// rows one level down that are paired (structures and Integers, in row order), and the leaves
// the others make, one each. Too many to list (n -1): each element walks the rows.
constexpr int32_t listed_members = 16;
struct member_rows {
    int32_t paired[listed_members];
    int32_t n;
    int64_t plain;
    bool too_deep;
};

member_rows members_of(const counter* c, int32_t pos, int32_t end) {
    member_rows m;
    m.n = 0;
    m.plain = 0;
    m.too_deep = false;
    const int32_t d = row_at_pos(c, pos)->depth;
    for (int32_t q = pos + 1; q < end; ++q) {
        const var_row* r = row_at_pos(c, q);
        if (r->depth > d + 1) continue;
        if (r->depth >= VARTAB_MAX_DEPTH) m.too_deep = true;
        if (row_is_value(r) && r->type != VARTAB_TYPE_INTEGER) {
            ++m.plain;
        } else if (m.n == listed_members) {
            m.n = -1;
            return m;
        } else {
            m.paired[m.n++] = q;
        }
    }
    return m;
}

// One element of the Struct array at pos (existing: its old element, or 0): its node and its
// members, as count_children counts them.
void count_element(counter* c, int32_t pos, int32_t depth, vartab_handle existing,
                   const member_rows& m) {
    if (!take(c, 1)) return;
    if (m.n < 0) {
        count_children(c, pos, depth, existing);
        return;
    }
    if (m.too_deep) {
        c->over = true;
        return;
    }
    if (!take(c, m.plain)) return;
    pairing pr;
    pairing_open(&pr, existing != 0 ? node_of(existing)->first_child : 0);
    for (int32_t k = 0; k < m.n && !stopped(c); ++k) {
        const vartab_handle node = pair(c, &pr, row_at_pos(c, m.paired[k]));
        if (!stopped(c)) count_variable(c, m.paired[k], node);
    }
    pairing_close(&pr);
}

// n new elements of the Struct array at pos, all alike: one is walked, the others multiplied
// (or walked too, when the one asked the host anything and the tape still records).
void count_alike(counter* c, int32_t pos, int32_t depth, int64_t n, const member_rows& m) {
    for (int64_t i = 0; i < n && !stopped(c); ++i) {
        const int64_t nodes = c->nodes, ints = c->int_pos, questions = c->questions;
        count_element(c, pos, depth, 0, m);
        if (stopped(c)) return;
        const int64_t per = c->nodes - nodes, rest = n - 1 - i;
        if (per > 0 && rest > (c->limit - c->nodes) / per) {
            c->over = true;
            return;
        }
        if (c->questions > questions && !c->tape->full) continue;
        c->nodes += per * rest;
        c->int_pos += (c->int_pos - ints) * rest;
        return;
    }
}

// The elements of the array row at pos that a build gives the node existing (0: a new node).
void count_elements(counter* c, int32_t pos, int32_t n, vartab_handle existing) {
    const var_row* r = row_at_pos(c, pos);
    const int32_t type = r->type, depth = r->depth;
    if (type != VARTAB_TYPE_STRUCT) {
        const int64_t k = n >= 0 ? n : fitting_elements(existing, r, -1);
        if (k <= 0 || !take(c, k)) return;
        if (type == VARTAB_TYPE_INTEGER && c->ints != nullptr) c->int_pos += k;
        return;
    }
    if (n == 0) return;
    const bool has_old = existing != 0 && node_of(existing)->first_child != 0;
    if ((has_old || n > 1) && !c->counted_made && !mark_counted(c)) return;
    const int32_t end = members_end(c, pos);
    const member_rows m = members_of(c, pos, end);
    const bool alike = c->counted == nullptr || c->counted[end] == c->counted[pos + 1];
    if (alike && (!has_old || !keeps_elements(c, pos + 1, end))) {
        // Every element, kept or new, is made as a new one would be.
        count_alike(c, pos, depth, n >= 0 ? n : fitting_elements(existing, r, -1), m);
        return;
    }
    const int64_t kept = fitting_elements(existing, r, n);
    const int64_t fresh = n < 0 ? 0 : n - kept;
    vartab_handle e = kept > 0 ? node_of(existing)->first_child : 0;
    for (int64_t i = 0; i < kept && !stopped(c); ++i, e = node_of(e)->next)
        count_element(c, pos, depth, e, m);
    if (alike) {
        count_alike(c, pos, depth, fresh, m);
        return;
    }
    for (int64_t i = 0; i < fresh && !stopped(c); ++i)
        count_element(c, pos, depth, 0, m);
}

// The row's own node (existing: the old node the build gives it, or 0) and everything below.
void count_variable(counter* c, int32_t pos, vartab_handle existing) {
    if (!take(c, 1)) return;
    const var_row* r = row_at_pos(c, pos);
    if (row_is_value(r)) {
        if (r->type != VARTAB_TYPE_INTEGER) return;
        bool has = false;
        int32_t v = 0;
        if (existing != 0) {
            const var_node* n = node_of(existing);
            has = n->u.leaf.has_value != 0;
            v = n->u.leaf.value.i32;
        }
        if (c->ints != nullptr) {
            const int64_t given = c->ints[c->int_pos++];
            if (vartab_int_fits(given)) {
                has = true;
                v = static_cast<int32_t>(given);
            }
        }
        if (has && c->counts != nullptr) c->counts[pos] = v < 0 ? 0 : v;
        return;
    }
    if (r->dimension == VARTAB_DIM_SCALAR) { // a Struct
        count_children(c, pos, r->depth, existing);
        return;
    }
    const int32_t n = element_count(c, r);
    if (!stopped(c)) count_elements(c, pos, n, existing);
}

// The rows below the row at p (p -1: the rows of depth 0), as build_children takes them, under
// the node existing (0: a new one).
void count_children(counter* c, int32_t p, int32_t d, vartab_handle existing) {
    pairing pr;
    const vartab_handle head = existing != 0 ? node_of(existing)->first_child : 0;
    pairing_open(&pr, head);
    for (int32_t pos = p + 1; pos < c->rows && !stopped(c); ++pos) {
        const var_row* r = row_at_pos(c, pos);
        if (r->depth > d + 1) continue;
        if (r->depth <= d) break;
        if (r->depth >= VARTAB_MAX_DEPTH) {
            c->over = true;
            break;
        }
        if (row_is_value(r) && r->type != VARTAB_TYPE_INTEGER) { // one leaf, found or new
            if (!take(c, 1)) break;
            continue;
        }
        const vartab_handle node = pair(c, &pr, r);
        if (!stopped(c)) count_variable(c, pos, node);
    }
    pairing_close(&pr);
}

int64_t answer_of(const counter* c) {
    if (c->short_of_memory) return -1;
    if (c->over) return VARTAB_BUILD_REFUSED;
    if (c->lost) return count_lost;
    return c->nodes;
}

counter counter_of(vartab_handle table, const value_cursor* cursor, int64_t limit,
                   host_tape* tape, row_positions* ids) {
    const var_table* t = table_of(table);
    counter c = {};
    c.table = table;
    c.table_id = t->table_id;
    c.shape = t->shape_gen;
    c.rows_gen = t->rows_gen;
    c.ints = cursor ? cursor->int_values : nullptr;
    c.ids = ids;
    c.tape = tape;
    c.limit = limit;
    read_rows(&c);
    return c;
}

} // namespace

namespace vartab_detail {

int64_t precount_build(vartab_handle table, vartab_handle node, int32_t own, bool fresh,
                       const value_cursor* cursor, int64_t limit, host_tape* tape,
                       row_positions* ids) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->rows == 0) return 1;
    const int32_t rows = t->row_count;
    int32_t stack_counts[stack_rows];
    int32_t* counts = stack_counts;
    if (rows > stack_rows)
        counts = static_cast<int32_t*>(work_malloc(sizeof(int32_t) * static_cast<size_t>(rows)));
    counter c = counter_of(table, cursor, limit, tape, ids);
    c.counts = counts;
    if (counts == nullptr) {
        c.short_of_memory = true;
    } else {
        for (int32_t i = 0; i < rows; ++i)
            counts[i] = -1;
        if (node == 0) {
            c.nodes = 1; // the root
            count_children(&c, -1, -1, fresh ? 0 : t->root);
        } else if (own >= 0) {
            count_variable(&c, own, fresh ? 0 : node);
        }
    }
    work_free(c.counted);
    if (counts != stack_counts) work_free(counts);
    return answer_of(&c);
}

int64_t precount_array(vartab_handle table, int32_t pos, int32_t n, vartab_handle array,
                       int64_t limit) {
    host_tape tape;
    row_positions ids = row_positions_of(table);
    counter c = counter_of(table, nullptr, limit, &tape, &ids);
    c.counted_made = true; // the caller's arrays hold no Integer that any row counts by
    if (take(&c, 1)) count_elements(&c, pos, n, array);
    work_free(c.counted);
    row_positions_release(&ids);
    tape_release(&tape);
    return answer_of(&c);
}

} // namespace vartab_detail
