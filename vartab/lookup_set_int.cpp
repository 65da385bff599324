// An Integer set that costs what it changes. The plain road stores the value, rebuilds the tree
// under the leaf's parent (asking the host the count of every host-counted array there) and
// synchronises. When the tree is exactly what a build from the rows gives (AS_BUILT in
// lookup_index.h) and the new value changes no count (it is the value the leaf holds, or no row
// is dimensioned by a row of the leaf's name), that rebuild would change nothing but what the
// host answers: so the host is asked the same questions in the same order, and only when an
// answer differs from the array's count does the rebuild run, replaying the answers already
// given so that the host hears every question once, as on the plain road.
//
// A new count of an Integer whose arrays are its siblings after it, of values or of Structs of
// plain members, under a way of Structs that are no arrays, changes nothing in that rebuild but
// those arrays, and leaves the tree as a build from the root would: then only they are
// rebuilt, and the synchronisation runs as on the plain road.
#include "vartab/host_answers.h"
#include "vartab/lookup_index.h"
#include "vartab/lookup_internal.h"

using namespace vartab_detail;

namespace {

// The most host questions one set asks before its rebuild; a parent with more host-counted
// arrays below it takes the plain road.
constexpr int32_t max_asked = 64;
static_assert(max_asked <= host_tape::local_entries, "a set's questions fit its tape's own room");

// The most arrays one Integer may dimension for its set to rebuild only them.
constexpr int32_t max_dependents = 16;

// The arrays a build from the root changes when an Integer leaf takes a new count: the nodes
// of the rows after the leaf's row that its row dimensions.
struct dependents {
    vartab_handle arrays[max_dependents];
    int32_t positions[max_dependents];
    int32_t n;
};

// A member of a Struct array (at that depth) whose elements a build makes and makes again
// without any other effect: a Real or Char scalar, which records no count and asks the host
// nothing.
bool plain_member(const var_row* r, int32_t depth) {
    return r->depth == depth && r->dimension == VARTAB_DIM_SCALAR &&
           (r->type == VARTAB_TYPE_REAL || r->type == VARTAB_TYPE_CHAR);
}

// The way from the top down to the leaf (the leaf last) when every structure on it is a Struct
// that is no array and no element, so that each node on it is the one node of its row: its
// length, or -1.
int32_t way_down(vartab_handle root, vartab_handle leaf, vartab_handle* way) {
    int32_t n = 0;
    for (vartab_handle h = leaf; h != root; h = node_of(h)->parent) {
        if (h == 0 || n > VARTAB_MAX_DEPTH) return -1;
        const var_node* x = node_of(h);
        if (x->dim_code != VARTAB_DIM_SCALAR || (h != leaf && x->is_value)) return -1;
        way[n++] = h;
    }
    for (int32_t a = 0, b = n - 1; a < b; ++a, --b) {
        const vartab_handle h = way[a];
        way[a] = way[b];
        way[b] = h;
    }
    return n;
}

// Finds them in a tree as the rows build it, where within a Struct that is no array the k-th
// row one level down owns the k-th child. They must all be the leaf's siblings after it: arrays
// of values, or of Structs whose members are all plain. Then a build from the leaf's parent,
// the plain road, changes those arrays alone, and leaves the tree as a build from the root
// would. False otherwise (another row that the leaf's row dimensions, a Struct array with
// other members, an array or element on the way, too many arrays), or when the tree does not
// pair with the rows.
bool find_dependents(vartab_handle table, vartab_handle leaf, dependents* d) {
    const var_table* t = table_of(table);
    d->n = 0;
    vartab_handle way[VARTAB_MAX_DEPTH + 2];
    const int32_t steps = way_down(t->root, leaf, way);
    if (steps < 1) return false;
    // Down the way: the rows of depth level in the range of the structure above pair with its
    // children, until the one of the way.
    int32_t level = 0, pos = 0;
    vartab_handle child = node_of(t->root)->first_child;
    for (;; ++pos) {
        if (pos == t->row_count) return false;
        const var_row* r = row_of(row_at(t, pos));
        if (r->depth < level) return false; // the structure ended first
        if (r->depth > level) continue;
        if (child == 0) return false;
        if (child != way[level]) {
            child = node_of(child)->next;
            continue;
        }
        if (level == steps - 1) break;
        if (r->type != VARTAB_TYPE_STRUCT || r->dimension != VARTAB_DIM_SCALAR) return false;
        child = node_of(child)->first_child;
        ++level;
    }
    const var_row* own = row_of(row_at(t, pos));
    if (own->type != VARTAB_TYPE_INTEGER || own->dimension != VARTAB_DIM_SCALAR) return false;
    const int32_t id = own->id;
    // After the leaf's row: the rest of its parent's rows, whose rows of the leaf's depth pair
    // with its later siblings, then the rows after them, which must not name it.
    child = node_of(child)->next;
    bool inside = true, members_checked = false;
    for (++pos; pos < t->row_count; ++pos) {
        const var_row* r = row_of(row_at(t, pos));
        const bool counted = r->dimension == id;
        if (inside && r->depth < level) {
            if (child != 0) return false;
            inside = false;
        }
        if (!inside || r->depth > level) {
            if (counted || (inside && members_checked && !plain_member(r, level + 1))) return false;
            continue;
        }
        members_checked = false;
        if (child == 0) return false;
        if (counted) {
            if (node_of(child)->is_value || d->n == max_dependents) return false;
            members_checked = r->type == VARTAB_TYPE_STRUCT;
            d->arrays[d->n] = child;
            d->positions[d->n++] = pos;
        }
        child = node_of(child)->next;
    }
    return !inside || child == 0;
}

// The rebuild of the plain road, with the answers the host already gave replayed.
int32_t rebuild_replaying(vartab_handle table, vartab_handle leaf, const host_tape* asked,
                          bool* untouched) {
    tape_replay replay;
    replay_begin(&replay, asked);
    counted_build b;
    b.start = node_of(leaf)->parent;
    const int32_t built = build_counted(table, &b);
    replay_end(&replay);
    *untouched = b.untouched;
    if (built == VARTAB_BUILD_REFUSED) return built; // the caller undoes it, as the plain road
    const int32_t synced = vartab_sync_slots(table);
    return built == 0 && synced == 0 ? 0 : -1;
}

} // namespace

namespace vartab_detail {

bool set_integer_without_rebuild(vartab_handle table, vartab_handle leaf, int32_t j, int32_t v,
                                 int32_t* result, bool* rebuilt, bool* untouched) {
    *rebuilt = false;
    *untouched = false;
    // A set that a replayed rebuild's host answer makes takes the plain road.
    if (!indexed_mode() || host_answers_replayed()) return false;
    acknowledge_marks(table);
    if (!tree_as_built(table)) return false;
    const var_table* t = table_of(table);
    const lookup_index* ix = static_cast<const lookup_index*>(deref(t->index));
    if (!index_fresh(ix, t)) return false;
    const var_node* n = node_of(leaf);
    if (!n->is_value || n->u.leaf.kind != VARTAB_TYPE_INTEGER) return false;
    const bool unchanged = n->u.leaf.has_value && n->u.leaf.value.i32 == v;
    const int32_t count = v < 0 ? 0 : v;
    dependents d;
    d.n = 0;
    int32_t old_counts[max_dependents];
    if (!unchanged && index_name_counts(ix, leaf)) {
        if (!find_dependents(table, leaf, &d)) return false;
        // Arrays that have that many elements already are left as they are.
        int32_t kept = 0;
        for (int32_t i = 0; i < d.n; ++i) {
            const int32_t have = index_array_count(ix, d.arrays[i]);
            if (have < 0 && node_of(d.arrays[i])->first_child != 0) return false;
            const int32_t elements = have < 0 ? 0 : have; // an empty array is no indexed array
            if (elements != count) {
                d.arrays[kept] = d.arrays[i];
                d.positions[kept] = d.positions[i];
                old_counts[kept++] = elements;
            }
        }
        d.n = kept;
    }

    // The rebuild starts at the parent, or at the array of a parent that is an element.
    vartab_handle start = n->parent;
    if (start != 0 && node_of(start)->dim_code == VARTAB_ELEMENT_NODE)
        start = node_of(start)->parent;
    int32_t first = 0, end = 0;
    if (!index_hosts_below(ix, start, &first, &end)) return false;
    if (end - first > max_asked) return false;

    var_node* w = node_of(leaf);
    w->u.leaf.value.i32 = v;
    w->u.leaf.has_value = 1;
    const int32_t table_id = t->table_id;
    const uint64_t shape = t->shape_gen;
    host_tape asked;
    bool same = true;
    for (int32_t i = first; i < end && same; ++i) {
        // Re-read: the host's answer may have come through code that moved the blocks.
        ix = static_cast<const lookup_index*>(deref(table_of(table)->index));
        const vartab_handle array = index_host_array(ix, i);
        const int32_t code = node_of(array)->dim_code;
        int32_t answer = 0;
        tape_ask(&asked, table_id, code, &answer); // within its own room: always asked
        t = table_of(table);
        ix = static_cast<const lookup_index*>(deref(t->index));
        if (t->shape_gen != shape || !index_fresh(ix, t)) { // the host's answer came with changes
            same = false;
            break;
        }
        const int32_t count = answer < 0 ? 0 : answer;
        const int32_t have = index_array_count(ix, array);
        if (count != (have < 0 ? 0 : have)) same = false;
    }
    if (!same) {
        *result = rebuild_replaying(table, leaf, &asked, untouched);
        *rebuilt = true;
        tape_release(&asked);
        return true;
    }
    tape_release(&asked);
    if (d.n > 0) {
        // The arrays of the new count alone are rebuilt; then the synchronisation of the plain
        // road.
        *rebuilt = true;
        const uint64_t fresh_at = table_of(table)->shape_gen;
        const int64_t nodes =
            static_cast<const lookup_index*>(deref(table_of(table)->index))->n_nodes;
        const int32_t built = resize_counted_arrays(table, d.arrays, d.positions, old_counts,
                                                    d.n, count, nodes, untouched);
        if (built == VARTAB_BUILD_REFUSED) {
            *result = built; // the caller undoes it, as the plain road
            return true;
        }
        // The arrays' new elements are patched into the index, which the synchronisation then
        // finds fresh: the next set pushes its one slot again.
        if (built == 0) index_patch_resized(table, d.arrays, d.n, old_counts, count, fresh_at);
        const int32_t synced = vartab_sync_slots(table);
        *result = built == 0 && synced == 0 ? 0 : -1;
        return true;
    }
    // Nothing to rebuild: the tree stays as built, and only the leaf's slot may differ.
    *result = push_after_set(table, leaf, j, nullptr);
    return true;
}

} // namespace vartab_detail
