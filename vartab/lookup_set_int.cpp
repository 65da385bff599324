// An Integer set that costs what it changes. The plain road stores the value, rebuilds the tree
// under the leaf's parent (asking the host the count of every host-counted array there) and
// synchronises. When the tree is exactly what a build from the rows gives (AS_BUILT in
// lookup_index.h) and the new value changes no count (it is the value the leaf holds, or no row
// is dimensioned by a row of the leaf's name), that rebuild would change nothing but what the
// host answers: so the host is asked the same questions in the same order, and only when an
// answer differs from the array's count does the rebuild run, replaying the answers already
// given so that the host hears every question once, as on the plain road.
//
// A new count of an Integer at the top of the tree whose arrays are at the top too, of values
// or of Structs of plain members, changes nothing in that build but those arrays: then only
// they are rebuilt, and the synchronisation runs as on the plain road.
#include "vartab/lookup_index.h"
#include "vartab/lookup_internal.h"

using namespace vartab_detail;

namespace {

// The most host questions one set asks before its rebuild; a parent with more host-counted
// arrays below it takes the plain road.
constexpr int32_t max_asked = 64;

// The answers a rebuild replays while it runs (only then is the size query replaced).
struct replay_state {
    int32_t codes[max_asked];
    int32_t answers[max_asked];
    int32_t n, used;
    vartab_size_query_fn host;
};
replay_state replay;

int32_t replaying_query(int32_t table_id, int32_t code) {
    if (replay.used < replay.n && replay.codes[replay.used] == code)
        return replay.answers[replay.used++];
    replay.used = replay.n; // a question asked otherwise than before: the host answers from now
    return replay.host(table_id, code);
}

// The first of the host-counted arrays (in pre-order) whose entry lies at or after pre.
int32_t first_host_at(const lookup_index* ix, int32_t pre) {
    const vartab_handle* hosts = index_host_arrays(ix);
    int32_t lo = 0, hi = ix->n_hosts;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (index_entry(ix, hosts[mid])->pre < pre)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The most arrays one Integer may dimension for its set to rebuild only them.
constexpr int32_t max_dependents = 16;

// The arrays a build from the root changes when the Integer leaf at the top of the tree takes
// a new count: the nodes of the rows after the leaf's row that its row dimensions.
struct dependents {
    vartab_handle arrays[max_dependents];
    int32_t positions[max_dependents];
    int32_t n;
};

// A member of a Struct array whose elements a build makes and makes again without any other
// effect: a Real or Char scalar, which records no count and asks the host nothing.
bool plain_member(const var_row* r) {
    return r->depth == 1 && r->dimension == VARTAB_DIM_SCALAR &&
           (r->type == VARTAB_TYPE_REAL || r->type == VARTAB_TYPE_CHAR);
}

// Finds them for a leaf whose parent is the root, in a tree as the rows build it: the k-th row
// of depth 0 then owns the root's k-th child. They are arrays at the top, of values or of
// Structs whose members are all plain. False when that build could change more (another row
// that the leaf's row dimensions, a Struct array with other members, too many arrays) or the
// tree does not pair with the rows.
bool find_dependents(vartab_handle table, vartab_handle leaf, dependents* d) {
    const var_table* t = table_of(table);
    d->n = 0;
    vartab_handle child = node_of(t->root)->first_child;
    bool found = false, members_checked = false;
    int32_t id = 0;
    for (int32_t pos = 0; pos < t->row_count; ++pos) {
        const var_row* r = row_of(row_at(t, pos));
        const bool counted = found && r->dimension == id;
        if (r->depth != 0) {
            if (counted || (members_checked && !plain_member(r))) return false;
            continue;
        }
        members_checked = false;
        if (child == 0) return false;
        if (child == leaf) {
            if (r->type != VARTAB_TYPE_INTEGER || r->dimension != VARTAB_DIM_SCALAR) return false;
            found = true;
            id = r->id;
        } else if (counted) {
            if (node_of(child)->is_value || d->n == max_dependents) return false;
            members_checked = r->type == VARTAB_TYPE_STRUCT;
            d->arrays[d->n] = child;
            d->positions[d->n++] = pos;
        }
        child = node_of(child)->next;
    }
    return found && child == 0;
}

// The rebuild of the plain road, with the answers the host already gave replayed.
int32_t rebuild_replaying(vartab_handle table, vartab_handle leaf) {
    replay.used = 0;
    replay.host = vartab_hooks()->size_query;
    replace_size_query(replaying_query);
    const int32_t built = vartab_build_tree(table, node_of(leaf)->parent, nullptr);
    replace_size_query(replay.host);
    replay.host = nullptr;
    replay.n = replay.used = 0;
    if (built == VARTAB_BUILD_REFUSED) return built; // the caller undoes it, as the plain road
    const int32_t synced = vartab_sync_slots(table);
    return built == 0 && synced == 0 ? 0 : -1;
}

} // namespace

namespace vartab_detail {

bool set_integer_without_rebuild(vartab_handle table, vartab_handle leaf, int32_t j, int32_t v,
                                 int32_t* result, bool* rebuilt) {
    *rebuilt = false;
    if (!indexed_mode() || replay.host != nullptr) return false;
    acknowledge_marks(table);
    if (!tree_as_built(table)) return false;
    const var_table* t = table_of(table);
    const lookup_index* ix = static_cast<const lookup_index*>(deref(t->index));
    if (!index_fresh(ix, t)) return false;
    const node_entry* e = index_entry(ix, leaf);
    const var_node* n = node_of(leaf);
    if (e == nullptr || !n->is_value || n->u.leaf.kind != VARTAB_TYPE_INTEGER) return false;
    const bool unchanged = n->u.leaf.has_value && n->u.leaf.value.i32 == v;
    const int32_t count = v < 0 ? 0 : v;
    dependents d;
    d.n = 0;
    if (!unchanged && e->counts) {
        if (n->parent != t->root || !find_dependents(table, leaf, &d)) return false;
        // Arrays that have that many elements already are left as they are.
        int32_t kept = 0;
        for (int32_t i = 0; i < d.n; ++i) {
            const node_entry* a = index_entry(ix, d.arrays[i]);
            if (a == nullptr) return false;
            if (a->elements_n != count) {
                d.arrays[kept] = d.arrays[i];
                d.positions[kept++] = d.positions[i];
            }
        }
        d.n = kept;
    }

    // The rebuild starts at the parent, or at the array of a parent that is an element.
    vartab_handle start = n->parent;
    if (start != 0 && node_of(start)->dim_code == VARTAB_ELEMENT_NODE)
        start = node_of(start)->parent;
    const node_entry* se = index_entry(ix, start);
    if (se == nullptr) return false;
    const int32_t first = first_host_at(ix, se->pre);
    int32_t end = first;
    while (end < ix->n_hosts && index_entry(ix, index_host_arrays(ix)[end])->pre <= se->last)
        ++end;
    if (end - first > max_asked) return false;

    var_node* w = node_of(leaf);
    w->u.leaf.value.i32 = v;
    w->u.leaf.has_value = 1;
    const int32_t table_id = t->table_id;
    const uint64_t shape = t->shape_gen;
    replay.n = 0;
    bool same = true;
    for (int32_t i = first; i < end && same; ++i) {
        // Re-read: the host's answer may have come through code that moved the blocks.
        ix = static_cast<const lookup_index*>(deref(table_of(table)->index));
        const vartab_handle array = index_host_arrays(ix)[i];
        const int32_t code = node_of(array)->dim_code;
        const int32_t answer = vartab_hooks()->size_query(table_id, code);
        replay.codes[replay.n] = code;
        replay.answers[replay.n++] = answer;
        t = table_of(table);
        ix = static_cast<const lookup_index*>(deref(t->index));
        if (t->shape_gen != shape || !index_fresh(ix, t)) { // the host's answer came with changes
            same = false;
            break;
        }
        const int32_t count = answer < 0 ? 0 : answer;
        if (count != index_entry(ix, array)->elements_n) same = false;
    }
    if (!same) {
        *result = rebuild_replaying(table, leaf);
        *rebuilt = true;
        return true;
    }
    replay.n = 0;
    if (d.n > 0) {
        // The arrays of the new count alone are rebuilt; then the synchronisation of the plain
        // road.
        *rebuilt = true;
        const int64_t nodes =
            static_cast<const lookup_index*>(deref(table_of(table)->index))->n_nodes;
        const int32_t built = resize_top_arrays(table, d.arrays, d.positions, d.n, count, nodes);
        if (built == VARTAB_BUILD_REFUSED) {
            *result = built; // the caller undoes it, as the plain road
            return true;
        }
        const int32_t synced = vartab_sync_slots(table);
        *result = built == 0 && synced == 0 ? 0 : -1;
        return true;
    }
    // Nothing to rebuild: the tree stays as built, and only the leaf's slot may differ.
    *result = push_after_set(table, leaf, j, nullptr);
    return true;
}

} // namespace vartab_detail
