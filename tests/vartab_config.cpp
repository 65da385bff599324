// Registration of a configuration function at the table level: the call protocol, the
// unpacking of name cells under both packings, initial values in slot order, and the hold of
// the value store while the table is built.
#include <gtest/gtest.h>

#include <string.h>

#include "tests/support/config_function.h"
#include "tests/support/named_hooks.h"
#include "vartab/internal.h"

namespace {

using vartab_detail::node_of;
using vartab_detail::row_of;
using vartab_detail::table_of;

// Goes from the table handle to the row's record, so that the tests read the stored cells
// themselves, with no exported routine in between.
const var_row* row(vartab_handle t, int32_t position) {
    return row_of(vartab_detail::row_at(table_of(t), position));
}

class Register : public NamedHooksTest {};

// A hook with an address of its own: had the refused registration installed it and left it there,
// the comparison of the hook blocks would differ.
int32_t never_called_size_query(int32_t, int32_t) {
    return 1;
}

TEST_P(Register, CallsFollowTheProtocolWithAndWithoutVersion) {
    const std::vector<config_row> rows = {{"A", 0, -1, 0, 1}, {"B", 1, -1, 0, 2}};
    for (bool with_version : {false, true}) {
        config_define(rows, 12345);
        const vartab_host_callbacks hooks = {recorder_size_query, nullptr, recorder_value_store};
        // A version of 0 asks for no check, so a function that declares 12345 is still accepted;
        // only the expected call sequence differs between the two rounds.
        const int64_t t = vartab_register_config(config_function, 7, with_version ? 12345 : 0,
                                                 &hooks, ints(2), reals(1));
        ASSERT_GT(t, 0);
        EXPECT_EQ(config_calls(), config_protocol(2, with_version));
        EXPECT_EQ(table_of(t)->table_id, 7);
        EXPECT_EQ(table_of(t)->row_count, 2);
        vartab_destroy(t);
    }
}

TEST_P(Register, VersionMismatchCreatesNothingAndKeepsTheHooks) {
    config_define({{"A", 1, -1, 0, 1}}, 41);
    // The hooks are one block for all tables, so a whole copy is taken before a call that brings
    // its own and must not leave them behind.
    const host_hooks before = *vartab_hooks();
    const int64_t live = live_blocks();
    const vartab_host_callbacks hooks = {never_called_size_query, nullptr, recorder_value_store};
    EXPECT_EQ(vartab_register_config(config_function, 1, 42, &hooks, ints(1), reals(1)), -1);
    // One recorded call is the whole exchange: the declared 41 does not match the 42 asked for,
    // and the registration ends before it fetches a single row.
    EXPECT_EQ(config_calls(), (std::vector<config_call>{{0, 0}}));
    EXPECT_EQ(memcmp(&before, vartab_hooks(), sizeof before), 0);
    EXPECT_EQ(live_blocks(), live);
}

// The function gets pointers and may write through them. The loop must count with values of its
// own, or the recorded calls would not match those of a plain registration of two rows.
TEST_P(Register, ACarelessFunctionCannotChangeTheLoop) {
    config_define({{"A", 1, -1, 0, 1}, {"B", 1, -1, 0, 1}});
    config_scribble(true);
    const int64_t t = vartab_register_config(config_function, 1, 0, nullptr, ints(0), reals(2));
    ASSERT_GT(t, 0);
    EXPECT_EQ(config_calls(), config_protocol(2, false));
    EXPECT_STREQ(row(t, 1)->name, "B");
    vartab_destroy(t);
}

TEST_P(Register, NamesUnpackUnderBothPackings) {
    for (int64_t packing : {int64_t{1}, int64_t{4}}) {
        // The host's answer and the packing the function uses must agree, or the characters of
        // each cell would come out reversed.
        set_size_answer(VARTAB_PACKING_QUERY, static_cast<int32_t>(packing));
        config_define({{"AB", 1, -1, 0, 1},
                       {"ABCDEFGHIJKLMNOP", 1, -1, 0, 1},
                       {"", 1, -1, 0, 1},
                       {"X Y", 1, -1, 0, 1}},
                      0, packing);
        const vartab_host_callbacks hooks = {recorder_size_query, nullptr, nullptr};
        const int64_t t = vartab_register_config(config_function, 1, 0, &hooks, ints(0), reals(4));
        ASSERT_GT(t, 0);
        EXPECT_STREQ(row(t, 0)->name, "AB");
        // Sixteen characters fill all four name cells, four to a cell, so the terminator has to
        // come from beyond the last cell.
        EXPECT_STREQ(row(t, 1)->name, "ABCDEFGHIJKLMNOP");
        EXPECT_STREQ(row(t, 2)->name, "");
        EXPECT_STREQ(row(t, 3)->name, "X Y"); // inner blanks stay
        EXPECT_EQ(row(t, 0)->parent_id, VARTAB_NO_PARENT);
        vartab_destroy(t);
    }
}

TEST_P(Register, ACellReadsByThePackingOfTheHost) {
    const vartab_handle t = vartab_create(1);
    vartab_insert_row(t, 0);
    const int32_t abcd = 0x41424344; // A, B, C, D from the most significant byte down
    set_size_answer(VARTAB_PACKING_QUERY, 4);
    vartab_set_config_cell(t, 0, 0, abcd);
    EXPECT_EQ(std::string(row(t, 0)->name, 4), "ABCD");
    set_size_answer(VARTAB_PACKING_QUERY, 1);
    // The same number gives the reverse order because the packing is asked for at each cell
    // written and not remembered with the table.
    vartab_set_config_cell(t, 0, 0, abcd);
    EXPECT_EQ(std::string(row(t, 0)->name, 4), "DCBA");
    vartab_destroy(t);
}

TEST_P(Register, CellsOutsideTheRowsChangeNothingButStillAskThePacking) {
    const vartab_handle t = vartab_create(1);
    vartab_insert_row(t, 0);
    const var_row before = *row(t, 0);
    const size_t asked = size_queries().size();
    // One row and the columns 0 to 7 exist. The five writes miss by a row past the end, a negative
    // row, a column past the end, a negative column and a null table.
    vartab_set_config_cell(t, 1, 4, 3);
    vartab_set_config_cell(t, -1, 4, 3);
    vartab_set_config_cell(t, 0, 8, 3);
    vartab_set_config_cell(t, 0, -1, 3);
    vartab_set_config_cell(0, 0, 4, 3);
    EXPECT_EQ(memcmp(&before, row(t, 0), sizeof before), 0);
    EXPECT_EQ(size_queries().size(), asked + 5);
    EXPECT_EQ(size_queries().back(), (size_query_call{0, VARTAB_PACKING_QUERY}));
    // Columns 4 to 7 are type, dimension, depth and io, after the four name cells; the numbers are
    // stored as they come, even a negative depth.
    vartab_set_config_cell(t, 0, 4, 0);
    vartab_set_config_cell(t, 0, 5, 77); // not validated
    vartab_set_config_cell(t, 0, 6, -3);
    vartab_set_config_cell(t, 0, 7, 9);
    EXPECT_EQ(row(t, 0)->type, 0);
    EXPECT_EQ(row(t, 0)->dimension, 77);
    EXPECT_EQ(row(t, 0)->depth, -3);
    EXPECT_EQ(row(t, 0)->io, 9);
    vartab_destroy(t);
}

// Slot order: K (Integer), X (Real array by K), S (Struct) with I (Integer) and R (Real).
const std::vector<config_row> shaped = {{"K", 0, -1, 0, 1}, {"X", 1, 0, 0, 1},  {"S", 3, -1, 0, 3},
                                        {"I", 0, -1, 1, 1}, {"R", 1, -1, 1, 2}, {"T", 2, -1, 0, 2}};

TEST_P(Register, InitialValuesAreTakenInSlotOrderAndNothingIsStored) {
    config_define(shaped);
    // K is the first integer slot, and its 3 gives X three elements. These take 1.5, 2.5 and 3.5,
    // which leaves -4.0 for R, the fourth real slot.
    const int64_t int_values[] = {3, VARTAB_NO_INT_VALUE};
    const double real_values[] = {1.5, 2.5, 3.5, -4.0};
    const vartab_host_callbacks hooks = {recorder_size_query, recorder_slot_count_notice,
                                         recorder_value_store};
    const int64_t t =
        vartab_register_config(config_function, 5, 0, &hooks, int_values, real_values);
    ASSERT_GT(t, 0);
    EXPECT_TRUE(value_stores().empty());
    EXPECT_EQ(vartab_hooks()->value_store, recorder_value_store); // put back after the build
    // Each notice holds the table id, the kind and its count: two Integers K and I, four Reals
    // from X's three elements and R, one Char T.
    EXPECT_EQ(slot_notices(), (std::vector<slot_notice_call>{{5, 0, 2}, {5, 1, 4}, {5, 2, 1}}));

    const int32_t none[] = {0};
    const void* v = nullptr;
    int32_t kind = -1;
    ASSERT_EQ(vartab_value_by_name(t, "K", none, 0, &v, &kind), nullptr);
    EXPECT_EQ(*static_cast<const int32_t*>(v), 3);
    ASSERT_EQ(vartab_value_by_name(t, "I", none, 0, &v, &kind), nullptr);
    EXPECT_EQ(v, nullptr); // 99999999: no value
    for (int32_t e = 0; e < 3; ++e) {
        ASSERT_EQ(vartab_value_by_name(t, "X", &e, 1, &v, &kind), nullptr);
        EXPECT_EQ(*static_cast<const double*>(v), 1.5 + e);
    }
    ASSERT_EQ(vartab_value_by_name(t, "R", none, 0, &v, &kind), nullptr);
    EXPECT_EQ(*static_cast<const double*>(v), -4.0);
    vartab_destroy(t);
}

TEST_P(Register, NoRowsGiveOnlyTheRootAndNoHookCall) {
    config_define({});
    const vartab_host_callbacks hooks = {recorder_size_query, recorder_slot_count_notice,
                                         recorder_value_store};
    const int64_t t = vartab_register_config(config_function, 1, 0, &hooks, ints(0), reals(0));
    ASSERT_GT(t, 0);
    EXPECT_EQ(table_of(t)->row_count, 0);
    ASSERT_NE(table_of(t)->root, 0u);
    EXPECT_EQ(node_of(table_of(t)->root)->first_child, 0u);
    for (int k = 0; k < VARTAB_KINDS; ++k)
        EXPECT_EQ(table_of(t)->slot_counts[k], 0);
    // With no rows there is no name cell to unpack and no array to size, so not even the packing
    // is asked for.
    EXPECT_TRUE(size_queries().empty());
    EXPECT_TRUE(slot_notices().empty());
    EXPECT_TRUE(value_stores().empty());
    vartab_destroy(t);
}

TEST_P(Register, NoInitialValuesLeaveLeavesEmpty) {
    config_define({{"A", 0, -1, 0, 1}, {"B", 1, -1, 0, 1}});
    const int64_t t = vartab_register_config(config_function, 1, 0, nullptr, nullptr, nullptr);
    ASSERT_GT(t, 0);
    // Starts as a non-null pointer, so a null afterwards shows that the call wrote it.
    const void* v = &v;
    int32_t kind = -1;
    ASSERT_EQ(vartab_value_by_name(t, "B", nullptr, 0, &v, &kind), nullptr);
    EXPECT_EQ(v, nullptr);
    vartab_destroy(t);
}

TEST_P(Register, TablesThatCannotBeMadeAnswerZero) {
    config_define({{"A", 1, -1, 0, 1}});
    EXPECT_EQ(vartab_register_config(nullptr, 1, 0, nullptr, ints(0), reals(1)), 0);
    fail_allocations_after(0);
    EXPECT_EQ(vartab_register_config(config_function, 1, 0, nullptr, ints(0), reals(1)), 0);
    // Each round lets one more allocation through before failing. Either answer is accepted; the
    // point is that the registration comes back from a failure at each place. Failing is switched
    // off before the table is destroyed.
    for (int64_t after = 1; after < 8; ++after) {
        fail_allocations_after(after);
        const int64_t t = vartab_register_config(config_function, 1, 0, nullptr, ints(0), reals(1));
        fail_allocations_after(-1);
        if (t != 0) vartab_destroy(t);
    }
    EXPECT_EQ(vartab_rebuild_config(0, ints(0), reals(0)), -1);
}

// A count of 2 to the power 40 does not fit the 32-bit positions that address rows.
int64_t too_many_rows(int64_t* nvars, int64_t*, int64_t*) {
    *nvars = int64_t{1} << 40;
    return 0;
}

TEST_P(Register, AFunctionDeclaringTooManyRowsIsRefused) {
    const int64_t live = live_blocks();
    EXPECT_EQ(vartab_register_config(too_many_rows, 1, 0, nullptr, ints(0), reals(0)),
              VARTAB_BUILD_REFUSED);
    EXPECT_EQ(live_blocks(), live);
}

NAMED_SUITE(Register);

} // namespace
