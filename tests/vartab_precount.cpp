// The count of a new tree before it is built: against the build itself on random rows (every
// type, host and row dimensions, counts by Integers inside Struct arrays, depths that jump or
// go below 0, initial values that the table cannot hold), and its refusals: a table whose
// counts multiply past the cap costs a few allocations and no element, and the process's budget
// over all live tables refuses the table that would pass it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/vartab_suite.h"
#include "vartab/internal.h"
#include "vartab/row_positions.h"

namespace {

using namespace vartab_detail;
using table_builder::make_table;
using table_builder::row_spec;

class Precount : public vartab_suite {};

struct random_table {
    std::vector<row_spec> rows;
    std::vector<int64_t> ints;
    std::vector<double> reals;
};

// Rows of 1 to 14 entries whose counts stay small, so that every tree can be built: mostly
// Structs, Struct arrays and Integers that later rows count by.
random_table random_rows(std::mt19937& rng) {
    static const char* names[] = {"A", "B", "C", "D", "E", "F", "G",
                                  "H", "I", "J", "K", "L", "M", "N"};
    auto pick = [&](int n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
    random_table t;
    const int32_t n = 1 + pick(14);
    std::vector<int32_t> integers; // positions of the Integer scalars so far
    int32_t depth = 0;
    for (int32_t i = 0; i < n; ++i) {
        static const int32_t types[] = {0, 0, 0, 1, 1, 2, 3, 3, 3, 5};
        const int32_t type = types[pick(10)];
        int32_t dim = VARTAB_DIM_SCALAR;
        const int32_t d = pick(10);
        if (d < 2)
            dim = pick(2) ? VARTAB_DIM_COMPONENTS : VARTAB_DIM_MATERIAL_INLET;
        else if (d < 5)
            dim = !integers.empty() && pick(5) ? integers[static_cast<size_t>(
                                                     pick(static_cast<int>(integers.size())))]
                                               : pick(n + 2); // any row, or none
        t.rows.push_back({names[i], type, dim, depth, 1});
        if (type == 0 && dim == VARTAB_DIM_SCALAR) integers.push_back(i);
        if (type == 3 && pick(5) < 3)
            ++depth;
        else if (depth > 0 && pick(4) == 0)
            depth -= 1 + pick(depth);
        if (pick(25) == 0) depth += 2;
        if (pick(40) == 0) depth = -1;
    }
    for (int32_t i = 0; i < 2000; ++i) {
        switch (pick(8)) {
        case 0:
            t.ints.push_back(VARTAB_NO_INT_VALUE);
            break;
        case 1:
            t.ints.push_back((int64_t{1} << 32) + pick(3)); // no value: beyond 32 bits
            break;
        case 2:
            t.ints.push_back(-pick(3));
            break;
        default:
            t.ints.push_back(pick(4));
        }
    }
    t.reals.assign(2000, 0.5);
    return t;
}

TEST_P(Precount, TheCountIsTheNodesTheBuildMakes) {
    if (GetParam() == checking_alloc::mode::relocating) GTEST_SKIP() << "one mode is enough";
    std::mt19937 rng(20240611);
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 3);
    hook_recorder::answer(VARTAB_DIM_MATERIAL_INLET, 2);
    for (int round = 0; round < 4000; ++round) {
        const random_table r = random_rows(rng);
        const vartab_handle t = make_table(1, r.rows);
        ASSERT_NE(t, 0u);
        SCOPED_TRACE(round);
        const value_cursor cursor = {r.ints.data(), r.reals.data(), 0, 0};
        host_memo memo;
        row_positions ids = row_positions_of(t);
        const int64_t counted =
            precount_tree(t, round % 5 ? &cursor : nullptr, 1 << 20, &memo, &ids);
        host_memo_release(&memo);
        row_positions_release(&ids);
        const int32_t built = round % 5 ? vartab_rebuild_with_values(t, r.ints.data(),
                                                                     r.reals.data())
                                        : vartab_rebuild(t, nullptr);
        if (built == VARTAB_BUILD_REFUSED) {
            EXPECT_EQ(counted, VARTAB_BUILD_REFUSED);
        } else {
            ASSERT_EQ(built, 0);
            EXPECT_EQ(counted, vartab_node_count(table_of(t)->root));
        }
        vartab_destroy(t);
    }
}

// S holds a Struct for each component, each holding X, a Real for each component: at 10^4
// components, 10^8 elements.
const std::vector<row_spec> multiplying = {{"S", VARTAB_TYPE_STRUCT, VARTAB_DIM_COMPONENTS, 0},
                                           {"X", VARTAB_TYPE_REAL, VARTAB_DIM_COMPONENTS, 1}};

TEST_P(Precount, CountsThatMultiplyPastTheCapAreRefusedBeforeAnElementIsMade) {
    const vartab_handle t = make_table(1, multiplying);
    table_guard guard{t};
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 10000);
    const std::size_t blocks = checking_alloc::live_blocks();
    const int64_t before = checking_alloc::allocations();
    hook_recorder::clear();
    EXPECT_EQ(vartab_rebuild(t, nullptr), VARTAB_BUILD_REFUSED);
    EXPECT_LT(checking_alloc::allocations() - before, 8); // a root, the count's work buffers
    EXPECT_EQ(checking_alloc::live_blocks(), blocks);
    EXPECT_EQ(hook_recorder::text_lines(), (hook_recorder::lines{"query 1 -2 -> 10000"}));

    // Within the cap the same rows are built, and the host hears each question once: the first
    // answered at the count and replayed to the build, the other elements' asked by the build.
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 20);
    hook_recorder::clear();
    ASSERT_EQ(vartab_rebuild(t, nullptr), 0);
    EXPECT_EQ(vartab_node_count(table_of(t)->root), 1 + 1 + 20 * (1 + 1 + 20));
    EXPECT_EQ(hook_recorder::text_lines(hook_recorder::hook::size_query).size(), 21u);
}

TEST_P(Precount, CountsHeldByIntegersInsideStructArraysAreCountedElementByElement) {
    // S(N) of Structs, each with its own K and an X of K Reals.
    const std::vector<row_spec> rows = {{"N", VARTAB_TYPE_INTEGER, VARTAB_DIM_SCALAR, 0},
                                        {"S", VARTAB_TYPE_STRUCT, 0, 0},
                                        {"K", VARTAB_TYPE_INTEGER, VARTAB_DIM_SCALAR, 1},
                                        {"X", VARTAB_TYPE_REAL, 2, 1}};
    const vartab_handle t = make_table(1, rows);
    table_guard guard{t};
    const int64_t small[] = {3, 1, 2, 3};
    const double reals[8] = {};
    ASSERT_EQ(vartab_rebuild_with_values(t, small, reals), 0);
    EXPECT_EQ(vartab_kind_count(t, VARTAB_TYPE_REAL), 6);
    const int64_t before = checking_alloc::allocations();
    std::vector<int64_t> huge(2001, 5000000); // 2000 elements, each K = 5 * 10^6
    huge[0] = 2000;
    EXPECT_EQ(vartab_rebuild_with_values(t, huge.data(), reals), VARTAB_BUILD_REFUSED);
    EXPECT_LT(checking_alloc::allocations() - before, 8);
    EXPECT_EQ(vartab_kind_count(t, VARTAB_TYPE_REAL), 6); // the table kept its tree
}

TEST_P(Precount, TheProcessBudgetRefusesTheTableThatWouldPassIt) {
    if (GetParam() == checking_alloc::mode::relocating) GTEST_SKIP() << "one mode is enough";
    const scoped_environment budget(VARTAB_ELEMENT_BUDGET_VARIABLE, "1000");
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 20); // 443 nodes a table
    const vartab_handle a = make_table(1, multiplying), b = make_table(2, multiplying);
    table_guard ga{a}, gb{b};
    ASSERT_EQ(vartab_rebuild(a, nullptr), 0);
    ASSERT_EQ(vartab_rebuild(b, nullptr), 0);
    const vartab_handle c = make_table(3, multiplying);
    table_guard gc{c};
    EXPECT_EQ(vartab_rebuild(c, nullptr), VARTAB_BUILD_REFUSED); // 3 * 443 nodes
    EXPECT_EQ(table_of(c)->root, 0u);
    // A rebuild replaces its table's tree: it needs room for the new one only.
    EXPECT_EQ(vartab_rebuild(a, nullptr), 0);
    // A count that grows a table past the budget is refused as past the cap.
    EXPECT_EQ(vartab_build_tree(a, 0, nullptr), 0);
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 30);
    EXPECT_EQ(vartab_build_tree(a, 0, nullptr), VARTAB_BUILD_REFUSED);
    vartab_destroy(b);
    gb.table = 0;
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 20);
    EXPECT_EQ(vartab_rebuild(a, nullptr), 0);
    EXPECT_EQ(vartab_rebuild(c, nullptr), 0);
}

VARTAB_SUITE_MODES(Precount);

} // namespace
