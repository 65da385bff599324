// Value slots and synchronisation: the exact calls a host sees from rebuilds and syncs.
#include "tests/support/vartab_suite.h"
#include "vartab/internal.h"

#include <cmath>

using namespace table_builder;
using namespace vartab_detail;
using lines = hook_recorder::lines;

namespace {

constexpr int32_t I = VARTAB_TYPE_INTEGER, R = VARTAB_TYPE_REAL, C = VARTAB_TYPE_CHAR,
                  S = VARTAB_TYPE_STRUCT, SC = VARTAB_DIM_SCALAR;

// Sets K by value and rebuilds from K's parent, then synchronises: what a by-name set of an
// integer does.
void set_count(vartab_handle table, const char* path, int32_t v) {
    const vartab_handle k = node_at(table, path);
    set_int(k, v);
    ASSERT_EQ(vartab_build_tree(table, node_of(k)->parent, nullptr), 0);
    ASSERT_EQ(vartab_sync_slots(table), 0);
}

} // namespace

class Slots : public vartab_suite {};
VARTAB_SUITE_MODES(Slots);

TEST_P(Slots, RebuildNotifiesEachKindAndPushesEverySlot) {
    table_guard g{make_table(
        7, {{"A", I, SC, 0}, {"S", S, SC, 0}, {"T", C, SC, 1}, {"X", R, SC, 1}, {"B", I, SC, 0}})};
    std::vector<int64_t> ints{4, VARTAB_NO_INT_VALUE};
    std::vector<double> reals{2.5};
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    hook_recorder::clear();
    value_cursor c{ints.data(), reals.data(), 0, 0};
    ASSERT_EQ(vartab_rebuild(g.table, &c), 0);
    EXPECT_EQ(hook_recorder::text_lines(),
              (lines{"notice 7 0 2", "store 7 0 0 4", "store 7 0 1 null", "notice 7 1 1",
                     "store 7 1 0 2.5", "notice 7 2 1", "store 7 2 0 null"}));
    EXPECT_EQ(dump_slots(g.table), "i[4*,-*] r[2.5*] c[-*]");
    EXPECT_EQ(dump_counters(table_of(g.table)->root), "4/4/0/2/1/1");
    EXPECT_EQ(dump_counters(node_at(g.table, "S")), "2/2/0/0/1/1");

    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(), lines{});
    EXPECT_EQ(dump_slots(g.table), "i[4,-] r[2.5] c[-]");
}

TEST_P(Slots, SyncPushesOnlyWhatChanged) {
    table_guard g{make_table(3, {{"X", R, SC, 0}, {"T", C, SC, 0}, {"N", R, SC, 0}})};
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    set_real(node_at(g.table, "X"), 1.25);
    ASSERT_TRUE(set_text(node_at(g.table, "T"), "abc"));
    set_real(node_at(g.table, "N"), NAN);
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(),
              (lines{"store 3 1 0 1.25", "store 3 1 1 nan", "store 3 2 0 \"abc\""}));

    // The same real again: nothing. The same text: a new block, pushed again. A NaN: always.
    set_real(node_at(g.table, "X"), 1.25);
    ASSERT_TRUE(set_text(node_at(g.table, "T"), "abc"));
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(), (lines{"store 3 1 1 nan", "store 3 2 0 \"abc\""}));
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(), (lines{"store 3 1 1 nan"}));

    // A value taken away is pushed as null.
    node_of(node_at(g.table, "X"))->u.leaf.has_value = 0;
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(), (lines{"store 3 1 0 null", "store 3 1 1 nan"}));
}

TEST_P(Slots, ANewCountShrinksAndGrowsTheArrayBehindIt) {
    table_guard g{make_table(7, {{"K", I, SC, 0}, {"X", R, 0, 0}, {"Y", R, SC, 0}})};
    std::vector<int64_t> ints{5};
    std::vector<double> reals{0, 1, 2, 3, 4, 9};
    ASSERT_EQ(vartab_rebuild_with_values(g.table, ints.data(), reals.data()), 0);
    hook_recorder::clear();

    set_count(g.table, "K", 3);
    EXPECT_EQ(hook_recorder::text_lines(),
              (lines{"store 7 0 0 3", "notice 7 1 4", "store 7 1 4 null", "store 7 1 5 null",
                     "store 7 1 3 9"}));
    EXPECT_EQ(dump_tree(g.table), "K=3,X[0=0,1=1,2=2],Y=9");

    hook_recorder::clear();
    set_count(g.table, "K", 4);
    EXPECT_EQ(hook_recorder::text_lines(),
              (lines{"store 7 0 0 4", "notice 7 1 5", "store 7 1 3 null", "store 7 1 4 9"}));
    EXPECT_EQ(dump_slots(g.table), "i[4*] r[0,1,2,-*,9*] c[]");
}

TEST_P(Slots, RebuildWithValuesHoldsTheStoreAtItsDefault) {
    table_guard g{make_table(5, {{"A", I, SC, 0}, {"X", R, SC, 0}})};
    std::vector<int64_t> ints{8};
    std::vector<double> reals{0.5};
    std::vector<bool> held;
    hook_recorder::on_call([&](const hook_recorder::call&) {
        held.push_back(vartab_hooks()->value_store == vartab_default_value_store());
    });
    ASSERT_EQ(vartab_rebuild_with_values(g.table, ints.data(), reals.data()), 0);
    hook_recorder::on_call(nullptr);
    EXPECT_EQ(hook_recorder::text_lines(), (lines{"notice 5 0 1", "notice 5 1 1"}));
    EXPECT_EQ(held, (std::vector<bool>{true, true}));
    EXPECT_EQ(vartab_hooks()->value_store, hook_recorder::store_function());
    EXPECT_EQ(dump_slots(g.table), "i[8*] r[0.5*] c[]");

    // Nothing was pushed, so the slots already agree with the tree.
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(), lines{});
}

TEST_P(Slots, ALaterRebuildNeitherClearsOldPositionsNorNotifiesEmptyKinds) {
    table_guard g{make_table(2, {{"A", I, SC, 0}, {"B", I, SC, 0}, {"T", C, SC, 0}})};
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    vartab_delete_row(g.table, 2);
    vartab_delete_row(g.table, 1);
    hook_recorder::clear();
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    EXPECT_EQ(hook_recorder::text_lines(), (lines{"notice 2 0 1", "store 2 0 0 null"}));
}

TEST_P(Slots, WithoutATreeASyncEmptiesTheArrays) {
    table_guard g{make_table(2, {{"A", I, SC, 0}, {"X", R, SC, 0}, {"Y", R, SC, 0}})};
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    const vartab_handle root = table_of(g.table)->root;
    table_of(g.table)->root = 0;
    vartab_free_tree(root);
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(),
              (lines{"notice 2 0 0", "store 2 0 0 null", "notice 2 1 0", "store 2 1 0 null",
                     "store 2 1 1 null"}));
    EXPECT_EQ(dump_slots(g.table), "i[] r[] c[]");
    EXPECT_EQ(table_of(g.table)->slots[1], 0u);
    EXPECT_EQ(vartab_sync_slots(0), 0);
}

TEST_P(Slots, LeavesOfAnInvalidKindGetNoSlot) {
    table_guard g{make_table(4, {{"Z", 7, SC, 0}, {"X", R, SC, 0}, {"W", -2, SC, 0}})};
    std::vector<double> reals{1.5};
    ASSERT_EQ(vartab_rebuild_with_values(g.table, nullptr, reals.data()), 0);
    EXPECT_EQ(hook_recorder::text_lines(), (lines{"notice 4 1 1"}));
    EXPECT_EQ(dump_counters(table_of(g.table)->root), "1/1/0/0/1/0");
}

TEST_P(Slots, CountersFollowIo) {
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 2);
    table_guard g{make_table(4, {{"S", S, VARTAB_DIM_COMPONENTS, 0},
                                 {"A", I, SC, 1, VARTAB_IO_OUTPUT},
                                 {"B", C, SC, 1, VARTAB_IO_BOTH},
                                 {"X", R, SC, 0, VARTAB_IO_INPUT},
                                 {"Q", R, SC, 0, 9}})};
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    EXPECT_EQ(dump_counters(table_of(g.table)->root), "6/3/4/2/2/2");
    EXPECT_EQ(dump_counters(node_at(g.table, "S")), "4/2/4/2/0/2");
    EXPECT_EQ(dump_counters(node_at(g.table, "S.1")), "2/1/2/1/0/1");
}
