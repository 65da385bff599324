// An Integer set that costs what it changes. The plain road stores the value, rebuilds the tree
// under the leaf's parent (asking the host the count of every host-counted array there) and
// synchronises. When the tree is exactly what a build from the rows gives (AS_BUILT in
// lookup_index.h) and the new value changes no count (it is the value the leaf holds, or no row
// is dimensioned by a row of the leaf's name), that rebuild would change nothing but what the
// host answers: so the host is asked the same questions in the same order, and only when an
// answer differs from the array's count does the rebuild run, replaying the answers already
// given so that the host hears every question once, as on the plain road.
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
    if (!unchanged && e->counts) return false;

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
    // Nothing to rebuild: the tree stays as built, and only the leaf's slot may differ.
    *result = push_after_set(table, leaf, j, nullptr);
    return true;
}

} // namespace vartab_detail
