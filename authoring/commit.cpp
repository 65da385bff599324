// Committing an edited table onto the live one, and the refresh and checked rebuild of a table.
#include "authoring/commit.h"
#include "authoring/authoring.h"
#include "vartab/detail.h"

#include <cstring>

using namespace vartab_detail;

namespace {

bool form_passes(vartab_handle table) {
    vartab_text check = vartab_check_form(table);
    const bool passes = check.text != nullptr && check.text[0] == '\0';
    vartab_release_text(&check);
    return passes;
}

// Gives a table without a tree a new root (after the count of its build).
bool give_root(void* context) {
    const vartab_handle table = *static_cast<const vartab_handle*>(context);
    if (table_of(table)->root != 0) return true;
    const vartab_handle root = new_root();
    if (root == 0) return false;
    table_of(table)->root = root;
    note_counted(table); // the new root's counters are the table's own
    return true;
}

void free_tree_of(vartab_handle table) {
    const vartab_handle root = table_of(table)->root;
    if (root == 0) return;
    table_of(table)->root = 0;
    table_shape_changed(table);
    release_tree(root);
}

// The table's old tree goes, for a new one.
bool replace_tree(void* context) {
    free_tree_of(*static_cast<const vartab_handle*>(context));
    return give_root(context);
}

// Builds the whole tree from the rows (over the nodes it has, or fresh: the old tree goes
// first; a new root when it has none) and synchronises the slots, which tells the host what
// changed. Answers 0, -1, or VARTAB_BUILD_REFUSED when the build would pass a limit of a table:
// then nothing changed and the host heard nothing.
int32_t build_and_sync(vartab_handle table, bool fresh) {
    vartab_handle t = table;
    counted_build b;
    b.fresh = fresh;
    b.between = fresh ? replace_tree : give_root;
    b.context = &t;
    const int32_t built = build_counted(table, &b);
    if (built == VARTAB_BUILD_REFUSED && b.untouched) return built;
    const int32_t synced = vartab_sync_slots(table);
    return built == 0 && synced == 0 ? 0 : -1;
}

int32_t commit_answer(int32_t built) {
    if (built == VARTAB_BUILD_REFUSED) return VARTAB_NOT_COMMITTED;
    return built == 0 ? VARTAB_COMMITTED : VARTAB_COMMIT_INCOMPLETE;
}

// The live record takes the edited one's rows and their description (id, version, function
// name, row numbering, the row array's capacity); it keeps its tree, slot arrays and derived state
// (index, generations, references handed out), which describe that tree. The edited record takes
// the live table's former rows, so that destroying it releases them.
void exchange_rows(var_table* live, var_table* edited) {
    const var_table former = *live;
    live->row_count = edited->row_count;
    live->table_id = edited->table_id;
    live->version = edited->version;
    std::memcpy(live->function_name, edited->function_name, sizeof live->function_name);
    live->rows = edited->rows;
    live->row_capacity = edited->row_capacity;
    live->next_row_id = edited->next_row_id;
    edited->row_count = former.row_count;
    edited->table_id = former.table_id;
    edited->version = former.version;
    std::memcpy(edited->function_name, former.function_name, sizeof edited->function_name);
    edited->rows = former.rows;
    edited->row_capacity = former.row_capacity;
    edited->next_row_id = former.next_row_id;
}

// The rest of a commit onto a live table once its tree has been counted: the live table keeps
// the edited rows, and the edited record goes with the former ones.
struct exchange {
    vartab_handle live, edited;
};

bool finish_exchange(void* context) {
    const exchange* x = static_cast<const exchange*>(context);
    free_tree_of(x->edited);
    rows_changed(x->live);
    vartab_destroy(x->edited);
    return true;
}

} // namespace

extern "C" int32_t vartab_commit(vartab_handle live, vartab_handle edited) {
    const var_table* e = table_of(edited);
    if (e == nullptr) return VARTAB_NOT_COMMITTED;
    vartab_hooks()->value_store(e->table_id, -1, 0, nullptr);
    if (!form_passes(edited)) return VARTAB_NOT_COMMITTED;

    // Committing a table onto itself keeps its nodes and values: a refresh.
    if (live == edited) return commit_answer(build_and_sync(edited, false));

    // A tree past a limit of a table is refused before anything changes.
    if (table_of(live) == nullptr) return commit_answer(build_and_sync(edited, true));

    // The live tree is counted against the edited rows; only then does the exchange stand.
    exchange_rows(table_of(live), table_of(edited));
    exchange x = {live, edited};
    counted_build b;
    b.released = table_of(edited)->root; // released with the edited record
    b.between = finish_exchange;
    b.context = &x;
    const int32_t built = build_counted(live, &b);
    if (built == VARTAB_BUILD_REFUSED && b.untouched) {
        exchange_rows(table_of(live), table_of(edited)); // each record has its own rows again
        return VARTAB_NOT_COMMITTED;
    }
    const int32_t synced = vartab_sync_slots(live);
    return built == 0 && synced == 0 ? VARTAB_COMMITTED : VARTAB_COMMIT_INCOMPLETE;
}

extern "C" int32_t vartab_refresh(vartab_handle table) {
    if (table_of(table) == nullptr) return -1;
    return build_and_sync(table, false) == 0 ? 0 : -1;
}

extern "C" int32_t vartab_validate_and_rebuild(vartab_handle table) {
    if (table_of(table) == nullptr || !form_passes(table)) return 1;
    return vartab_rebuild(table, nullptr) == 0 ? 0 : -1;
}
