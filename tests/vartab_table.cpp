// Tables and rows: creation, insertion, deletion, moves, destruction and the lookups by row id; and
// the rules of replacing hooks.
#include "tests/support/vartab_suite.h"
#include "vartab/internal.h"

#include <cstring>
#include <ctime>

using namespace table_builder;
using namespace vartab_detail;

namespace {

// Lists the row ids in position order, so a test can check order and identity in one comparison.
// The table handle must be valid: its row count is read without a null check.
std::vector<int32_t> ids(vartab_handle table) {
    std::vector<int32_t> out;
    const var_table* t = table_of(table);
    for (int32_t i = 0; i < t->row_count; ++i)
        out.push_back(row_of(row_at(t, i))->id);
    return out;
}

} // namespace

class Table : public vartab_suite {};
VARTAB_SUITE_MODES(Table);

TEST_P(Table, ANewTableIsEmptyButForItsIdAndVersion) {
    // Read before the table is created, so it is a lower bound for the version, which is compared
    // with the clock's seconds cut to 32 bits. The upper bound leaves five seconds for a slow run.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    table_guard g{vartab_create(-12)};
    ASSERT_NE(g.table, 0u);
    const var_table* t = table_of(g.table);
    EXPECT_EQ(t->table_id, -12);
    EXPECT_GE(t->version, static_cast<int32_t>(before));
    EXPECT_LE(t->version, static_cast<int32_t>(before) + 5);
    EXPECT_EQ(t->row_count, 0);
    EXPECT_EQ(t->function_name[0], '\0');
    EXPECT_EQ(t->rows, 0u);
    EXPECT_EQ(t->root, 0u);
    EXPECT_EQ(t->next_row_id, 0);
    for (int k = 0; k < VARTAB_KINDS; ++k) {
        EXPECT_EQ(t->slots[k], 0u);
        EXPECT_EQ(t->slot_counts[k], 0);
    }
}

TEST_P(Table, InsertClampsThePositionAndFillsTheDefaults) {
    table_guard g{vartab_create(1)};
    EXPECT_EQ(vartab_insert_row(g.table, 0), 0);
    // A depth other than the default 0 shows whether the appended row takes its depth from the row
    // before it.
    row_of(row_at(table_of(g.table), 0))->depth = 2;
    EXPECT_EQ(vartab_insert_row(g.table, 99), 1); // appended, after a row of depth 2
    EXPECT_EQ(vartab_insert_row(g.table, -5), 0); // at the front
    // Ids follow the order of insertion, not position: 0 came first, 1 was appended after it, and
    // 2 went in front of both.
    EXPECT_EQ(ids(g.table), (std::vector<int32_t>{2, 0, 1}));
    const var_row* back = row_of(row_at(table_of(g.table), 2));
    EXPECT_EQ(back->depth, 2);
    const var_row* front = row_of(row_at(table_of(g.table), 0));
    EXPECT_EQ(front->depth, 0);
    EXPECT_EQ(front->name[0], '\0');
    EXPECT_EQ(front->type, VARTAB_TYPE_REAL);
    EXPECT_EQ(front->dimension, VARTAB_DIM_SCALAR);
    EXPECT_EQ(front->io, VARTAB_IO_INPUT);
    EXPECT_EQ(front->parent_id, VARTAB_NO_PARENT);
    EXPECT_EQ(vartab_insert_row(0, 0), -1);
}

TEST_P(Table, DeletionClosesTheGapAndIdsAreNeverReused) {
    table_guard g{vartab_create(1)};
    vartab_insert_row(g.table, 0);
    vartab_insert_row(g.table, 1);
    // Leaves only id 1. The next insertion gets id 2, although id 0 is free again and the table
    // holds a single row.
    vartab_delete_row(g.table, 0);
    vartab_insert_row(g.table, 1);
    EXPECT_EQ(ids(g.table), (std::vector<int32_t>{1, 2}));
    const std::size_t live = checking_alloc::live_blocks();
    // With two rows left, 2 is the first position past the end. Unlike an insertion, a deletion
    // does not clamp: a bad position removes nothing and releases no block.
    for (int32_t bad : {-1, 2, 40})
        vartab_delete_row(g.table, bad);
    vartab_delete_row(0, 0);
    EXPECT_EQ(ids(g.table), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(checking_alloc::live_blocks(), live);

    // The last row gone, the one-handle array stays and the next insertion uses it.
    vartab_delete_row(g.table, 1);
    vartab_delete_row(g.table, 0);
    EXPECT_EQ(table_of(g.table)->row_count, 0);
    EXPECT_NE(table_of(g.table)->rows, 0u);
    // Position 3 is clamped to 0 in the empty table and the row gets id 3, as ids 0 to 2 are used
    // up. The next insertion at 0 puts id 4 before it.
    EXPECT_EQ(vartab_insert_row(g.table, 3), 0);
    EXPECT_EQ(vartab_insert_row(g.table, 0), 0);
    EXPECT_EQ(ids(g.table), (std::vector<int32_t>{4, 3}));
}

TEST_P(Table, MoveShiftsTheRowsBetweenAndKeepsEveryId) {
    table_guard g{vartab_create(1)};
    EXPECT_EQ(vartab_move_row(g.table, 0, 0), -1); // no rows
    for (int i = 0; i < 5; ++i)
        vartab_insert_row(g.table, i);
    // Taken once the rows exist: the moves below, refused ones included, must leave the number of
    // live blocks as it is.
    const std::size_t live = checking_alloc::live_blocks();
    struct move_case {
        int32_t from, to, answer;
        std::vector<int32_t> ids;
    };
    // The cases run in turn on the same table, so each starts from the order the one before it
    // left; adding or reordering a case changes the expected ids of those after it. A clamped move
    // answers the position actually reached, such as 4 for a target of 99.
    const move_case cases[] = {
        {1, 3, 3, {0, 2, 3, 1, 4}},  // down: the rows between move up
        {3, 0, 0, {1, 0, 2, 3, 4}},  // up: the rows between move down
        {2, 2, 2, {1, 0, 2, 3, 4}},  // in place
        {0, 99, 4, {0, 2, 3, 4, 1}}, // clamped to the last row
        {4, -3, 0, {1, 0, 2, 3, 4}}, // clamped to the first
        {5, 0, -1, {1, 0, 2, 3, 4}}, // from outside the rows: nothing moves
        {-1, 0, -1, {1, 0, 2, 3, 4}},
    };
    for (const move_case& c : cases) {
        EXPECT_EQ(vartab_move_row(g.table, c.from, c.to), c.answer) << c.from << "->" << c.to;
        EXPECT_EQ(ids(g.table), c.ids) << c.from << "->" << c.to;
    }
    EXPECT_EQ(vartab_move_row(0, 0, 1), -1);
    EXPECT_EQ(checking_alloc::live_blocks(), live);
}

TEST_P(Table, DestroyReleasesEverythingAndTellsTheHostNothing) {
    hook_recorder::answer(VARTAB_DIM_INLET, 2);
    // Held without a table_guard because the test destroys the table itself.
    vartab_handle t = make_table(1, {{"S", VARTAB_TYPE_STRUCT, VARTAB_DIM_INLET, 0},
                                     {"T", VARTAB_TYPE_CHAR, VARTAB_DIM_SCALAR, 1},
                                     {"K", VARTAB_TYPE_INTEGER, VARTAB_DIM_SCALAR, 0}});
    // Builds the tree and the slots, so that destruction has more to release than the table and
    // its rows; the text set next adds a block owned by a leaf.
    ASSERT_EQ(vartab_rebuild(t, nullptr), 0);
    ASSERT_TRUE(set_text(node_at(t, "S.1.T"), "text"));
    hook_recorder::clear();
    vartab_destroy(t);
    vartab_destroy(0);
    EXPECT_EQ(hook_recorder::text_lines(), hook_recorder::lines{});
    EXPECT_EQ(checking_alloc::live_blocks(), 0u);
}

TEST_P(Table, RowPositionAndParentRow) {
    table_guard g{vartab_create(1)};
    EXPECT_EQ(vartab_row_position(g.table, 0), -1); // no row array
    for (int i = 0; i < 4; ++i)
        vartab_insert_row(g.table, i);
    // Ids 0, 2 and 3 remain at positions 0, 1 and 2, so from here on an id and its position
    // differ.
    vartab_delete_row(g.table, 1);
    EXPECT_EQ(vartab_row_position(g.table, 3), 2);
    EXPECT_EQ(vartab_row_position(g.table, 1), -1);
    EXPECT_EQ(vartab_row_position(0, 0), -1);

    const vartab_handle child = row_at(table_of(g.table), 2);
    EXPECT_EQ(vartab_find_parent_row(g.table, child), 0u); // parent_id -50
    // The parent is given by row id, not by position: id 2 is found at position 1. Position 2
    // would be the child itself.
    row_of(child)->parent_id = 2;
    EXPECT_EQ(vartab_find_parent_row(g.table, child), row_at(table_of(g.table), 1));
    row_of(child)->parent_id = 1; // deleted
    EXPECT_EQ(vartab_find_parent_row(g.table, child), 0u);
    EXPECT_EQ(vartab_find_parent_row(0, child), 0u);
    EXPECT_EQ(vartab_find_parent_row(g.table, 0), 0u);
}

// The hook records: non-null entries replace, null ones and a null record keep.
TEST(Hooks, NullEntriesKeepTheHooksInForce) {
    // A copy, not the pointer, since the record behind vartab_hooks() changes as hooks are
    // replaced and would otherwise be compared with itself.
    const host_hooks before = *vartab_hooks();
    const vartab_memory_hooks none_m{};
    const vartab_host_callbacks none_h{};
    vartab_set_memory_hooks(&none_m);
    vartab_set_memory_hooks(nullptr);
    vartab_set_host_hooks(&none_h);
    vartab_set_host_hooks(nullptr);
    EXPECT_EQ(std::memcmp(&before, vartab_hooks(), sizeof before), 0);

    hook_recorder::install();
    EXPECT_EQ(vartab_hooks()->alloc, before.alloc);
    EXPECT_EQ(vartab_hooks()->value_store, hook_recorder::store_function());
    // Null means the default here, whereas a null entry in a hook record keeps the function in
    // force.
    vartab_replace_value_store(nullptr);
    EXPECT_EQ(vartab_hooks()->value_store, vartab_default_value_store());
    vartab_replace_value_store(hook_recorder::store_function());
    hook_recorder::uninstall();
    EXPECT_EQ(std::memcmp(&before, vartab_hooks(), sizeof before), 0);
}

TEST(Hooks, DefaultsCountOneAndReallocKeepsTheLeadingBytes) {
    const host_hooks* h = vartab_hooks();
    for (int32_t code : {-2, -13, -26, -50, -7, 0})
        EXPECT_EQ(h->size_query(3, code), 1);
    const vartab_handle b = h->alloc(8);
    ASSERT_NE(b, 0u);
    std::memcpy(h->deref(b), "abcdefgh", 8);
    // A successful realloc takes over the old block, so only the new handle is used afterwards.
    // The contents kept are those that fit both sizes: 3 bytes here, and again 3 when growing from
    // 3 to 64.
    const vartab_handle small = h->realloc(b, 8, 3);
    ASSERT_NE(small, 0u);
    EXPECT_EQ(std::memcmp(h->deref(small), "abc", 3), 0);
    const vartab_handle big = h->realloc(small, 3, 64);
    ASSERT_NE(big, 0u);
    EXPECT_EQ(std::memcmp(h->deref(big), "abc", 3), 0);
    h->free(big, 64);
    EXPECT_EQ(h->alloc(-1), 0u);
}

// The default realloc works through the alloc, deref and free in force: a failed allocation
// answers 0 and leaves the old block alive and unchanged.
TEST(Hooks, DefaultReallocKeepsTheOldBlockWhenAllocationFails) {
    // Must be read before the checking_alloc scope begins, to get the realloc in force outside it.
    const vartab_realloc_fn default_realloc = vartab_hooks()->realloc;
    checking_alloc::scope mem;
    // The other entries stay null and so keep the scope's functions; only realloc is replaced.
    vartab_memory_hooks with_default_realloc{};
    with_default_realloc.realloc = default_realloc;
    vartab_set_memory_hooks(&with_default_realloc);

    const host_hooks* h = vartab_hooks();
    const vartab_handle b = h->alloc(4);
    std::memcpy(h->deref(b), "wxyz", 4);
    // Counts from here, so the allocation that fails is the one realloc makes for the new block.
    checking_alloc::fail_nth(1);
    EXPECT_EQ(h->realloc(b, 4, 16), 0u);
    EXPECT_TRUE(checking_alloc::failure_fired());
    EXPECT_EQ(std::memcmp(h->deref(b), "wxyz", 4), 0);
    const vartab_handle moved = h->realloc(b, 4, 16); // the free inside checks the old size
    // The new block is allocated while the old one is still alive, so the two handles cannot be
    // equal.
    EXPECT_NE(moved, b);
    EXPECT_EQ(std::memcmp(h->deref(moved), "wxyz", 4), 0);
    h->free(moved, 16);
}
