// The count of a new tree before it is built: against the build itself on random rows (every
// type, host and row dimensions, counts by Integers inside Struct arrays, depths that jump or
// go below 0, initial values that the table cannot hold), and its refusals: a table whose
// counts multiply past the cap costs a few allocations and no element, and the process's budget
// over all live tables refuses the table that would pass it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "authoring/commit.h"
#include "authoring/row_values.h"
#include "tests/support/environment.h"
#include "tests/support/vartab_suite.h"
#include "vartab/host_answers.h"
#include "vartab/internal.h"
#include "vartab/messages.h"
#include "vartab/row_positions.h"

namespace {

using namespace vartab_detail;
using table_builder::make_table;
using table_builder::dump_slots;
using table_builder::dump_tree;
using table_builder::row_spec;
using table_builder::set_int;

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

// The count of a new tree: precount_build before the build from a new root.
int64_t counted_fresh(vartab_handle t, const value_cursor* cursor) {
    host_tape tape;
    row_positions ids = row_positions_of(t);
    const int64_t counted = precount_build(t, 0, -1, true, cursor, 1 << 20, &tape, &ids);
    tape_release(&tape);
    row_positions_release(&ids);
    return counted;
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
        const int64_t counted = counted_fresh(t, round % 5 ? &cursor : nullptr);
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

// The k-th node of the tree in pre-order (0: the root), or the root when there are fewer.
vartab_handle nth_node(vartab_handle table, int32_t k) {
    const vartab_handle root = table_of(table)->root;
    vartab_handle cur = root;
    for (int32_t i = 0; i < k && cur != 0; ++i) {
        const var_node* n = node_of(cur);
        if (!n->is_value && n->first_child != 0) {
            cur = n->first_child;
            continue;
        }
        while (cur != 0 && node_of(cur)->next == 0)
            cur = node_of(cur)->parent;
        if (cur != 0) cur = node_of(cur)->next;
    }
    return cur != 0 ? cur : root;
}

// What one table of a twin set goes through between builds: a host whose counts change, Integer
// leaves given other values in place, rows edited (names, depths, types, dimensions).
void change_table(vartab_handle t, uint32_t seed, int32_t leaves) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
    static const char* names[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (int32_t i = 0, n = pick(4); i < n; ++i) {
        const vartab_handle h = nth_node(t, pick(leaves + 1));
        const var_node* x = node_of(h);
        if (x->is_value && x->u.leaf.kind == VARTAB_TYPE_INTEGER) set_int(h, pick(5) - 1);
    }
    if (pick(3) == 0) {
        var_row* r = row_of(row_at(table_of(t), pick(table_of(t)->row_count)));
        switch (pick(4)) {
        case 0:
            std::snprintf(r->name, sizeof r->name, "%s", names[pick(7)]);
            break;
        case 1:
            r->depth += pick(3) - 1;
            break;
        case 2:
            r->type = pick(2) ? VARTAB_TYPE_INTEGER : VARTAB_TYPE_STRUCT;
            break;
        default:
            r->dimension = pick(table_of(t)->row_count + 2) - 3;
        }
        rows_changed(t);
    }
}

// Twin tables, built alike and changed alike again and again, then built from the root or from
// a node of theirs: one by vartab_build_tree (counted, then built), one by the build alone, one
// only counted. The count is the nodes the build leaves, and the host hears the same questions
// of both.
TEST_P(Precount, TheCountOfABuildOverItsNodesIsWhatTheBuildLeaves) {
    if (GetParam() == checking_alloc::mode::relocating) GTEST_SKIP() << "one mode is enough";
    std::mt19937 rng(20240612);
    int32_t from_nodes = 0;
    for (int round = 0; round < 1500; ++round) {
        SCOPED_TRACE(round);
        const random_table r = random_rows(rng);
        vartab_handle twins[3];
        for (vartab_handle& t : twins) {
            t = make_table(1, r.rows);
            ASSERT_NE(t, 0u);
        }
        hook_recorder::answer(VARTAB_DIM_COMPONENTS, 3);
        hook_recorder::answer(VARTAB_DIM_MATERIAL_INLET, 2);
        bool built_all = true;
        for (vartab_handle t : twins)
            built_all = vartab_rebuild_with_values(t, r.ints.data(), r.reals.data()) == 0 &&
                        built_all;
        for (int step = 0; step < 4 && built_all; ++step) {
            const uint32_t seed = static_cast<uint32_t>(rng());
            const int32_t leaves = static_cast<int32_t>(vartab_node_count(table_of(twins[0])->root));
            hook_recorder::answer(VARTAB_DIM_COMPONENTS, static_cast<int32_t>(rng() % 4));
            hook_recorder::answer(VARTAB_DIM_MATERIAL_INLET, static_cast<int32_t>(rng() % 4));
            for (vartab_handle t : twins)
                change_table(t, seed, leaves);
            const int32_t k = rng() % 3 ? static_cast<int32_t>(rng() % (leaves + 1)) : 0;
            vartab_handle start[3];
            for (int i = 0; i < 3; ++i)
                start[i] = k == 0 ? 0 : nth_node(twins[i], k);

            // Counted alone: the nodes the tree holds after the build.
            const vartab_handle t2 = twins[2];
            vartab_handle node = start[2];
            if (node != 0 && node_of(node)->dim_code == VARTAB_ELEMENT_NODE)
                node = node_of(node)->parent;
            if (node != 0 && node_of(node)->parent == 0) node = 0;
            const int32_t own = node != 0 ? start_row_of(t2, node) : -1;
            int64_t predicted = vartab_node_count(table_of(t2)->root);
            if (node == 0 || own >= 0) {
                host_tape tape;
                row_positions ids = row_positions_of(t2);
                const int64_t sub = precount_build(t2, node, own, false, nullptr, 1 << 20, &tape,
                                                   &ids);
                tape_release(&tape);
                row_positions_release(&ids);
                ASSERT_NE(sub, count_lost);
                predicted = sub < 0 ? sub
                                    : predicted - vartab_node_count(node != 0 ? node
                                                                            : table_of(t2)->root) +
                                          sub;
                if (node != 0) ++from_nodes;
            }

            hook_recorder::clear();
            const int32_t counted_build = vartab_build_tree(twins[0], start[0], nullptr);
            const hook_recorder::lines heard_counted = hook_recorder::text_lines();
            hook_recorder::clear();
            const int32_t plain_build = build_tree_only(twins[1], start[1], nullptr, build_start{});
            const hook_recorder::lines heard_plain = hook_recorder::text_lines();
            build_tree_only(t2, start[2], nullptr, build_start{});

            EXPECT_EQ(counted_build, plain_build);
            EXPECT_EQ(heard_counted, heard_plain);
            EXPECT_EQ(dump_tree(twins[0]), dump_tree(twins[1]));
            if (plain_build == VARTAB_BUILD_REFUSED) {
                EXPECT_EQ(predicted, VARTAB_BUILD_REFUSED);
                built_all = false;
            } else {
                ASSERT_EQ(plain_build, 0);
                EXPECT_EQ(predicted, vartab_node_count(table_of(twins[1])->root));
            }
        }
        for (vartab_handle t : twins)
            vartab_destroy(t);
    }
    EXPECT_GT(from_nodes, 1000); // builds from a node inside the tree, not the root only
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
    // S's count and the first element's X: the product passes the cap.
    EXPECT_EQ(hook_recorder::text_lines(),
              (hook_recorder::lines{"query 1 -2 -> 10000", "query 1 -2 -> 10000"}));

    // Within the cap the same rows are built, and the host hears each question once: asked by
    // the count and replayed to the build.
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

// Integer sets whose counts multiply past the cap, through each road a set takes (by name in
// either lookup mode: the rebuild under the parent, or only the arrays beside the Integer; by
// row of the input list), and commits whose rows do: refused for a few allocations, with the
// tree, the slots and the host's arrays as they were. A value that fits is then set as always.
struct multiplying_set {
    const char* what;
    std::vector<row_spec> rows;
    std::vector<int64_t> ints;
    const char* name; // the Integer set
    int32_t input_row; // its row in the input list
    int32_t huge, fits;
};

const multiplying_set multiplying_sets[] = {
    {"K2 counts the X of every S(K1)",
     {{"K1", VARTAB_TYPE_INTEGER, VARTAB_DIM_SCALAR, 0},
      {"K2", VARTAB_TYPE_INTEGER, VARTAB_DIM_SCALAR, 0},
      {"S", VARTAB_TYPE_STRUCT, 0, 0},
      {"X", VARTAB_TYPE_REAL, 1, 1},
      {"Y", VARTAB_TYPE_REAL, VARTAB_DIM_SCALAR, 0}},
     {100, 1},
     "K2",
     1,
     1000000,
     3},
    {"K counts S beside it, Structs of plain members",
     {{"K", VARTAB_TYPE_INTEGER, VARTAB_DIM_SCALAR, 0},
      {"S", VARTAB_TYPE_STRUCT, 0, 0},
      {"R1", VARTAB_TYPE_REAL, VARTAB_DIM_SCALAR, 1},
      {"R2", VARTAB_TYPE_REAL, VARTAB_DIM_SCALAR, 1},
      {"R3", VARTAB_TYPE_REAL, VARTAB_DIM_SCALAR, 1},
      {"Y", VARTAB_TYPE_REAL, VARTAB_DIM_SCALAR, 0}},
     {2},
     "K",
     0,
     3000000,
     4},
    {"K counts S, each an X over the host's components",
     {{"K", VARTAB_TYPE_INTEGER, VARTAB_DIM_SCALAR, 0},
      {"S", VARTAB_TYPE_STRUCT, 0, 0},
      {"X", VARTAB_TYPE_REAL, VARTAB_DIM_COMPONENTS, 1},
      {"Y", VARTAB_TYPE_REAL, VARTAB_DIM_SCALAR, 0}},
     {2},
     "K",
     0,
     100000,
     3},
};

// What a refusal must leave: the tree, the slots, and every block made so far.
struct table_state {
    std::string tree, slots;
    std::size_t blocks;
    bool operator==(const table_state&) const = default;
};
table_state state_of(vartab_handle t) {
    return {dump_tree(t), dump_slots(t), checking_alloc::live_blocks()};
}

// The calls that reach the host's arrays (size questions aside).
hook_recorder::lines stores_and_notices() {
    hook_recorder::lines out = hook_recorder::text_lines(hook_recorder::hook::value_store);
    for (const std::string& l : hook_recorder::text_lines(hook_recorder::hook::slot_count_notice))
        out.push_back(l);
    return out;
}

TEST_P(Precount, IntegerSetsThatMultiplyPastTheCapAreRefusedBeforeTheTreeChanges) {
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 1000);
    const std::string refused = vartab_message(VARTAB_MSG_TOO_MANY_ELEMENTS);
    const int32_t none[1] = {0};
    for (const multiplying_set& c : multiplying_sets) {
        for (const int32_t mode : {VARTAB_LOOKUP_INDEXED, VARTAB_LOOKUP_PLAIN}) {
            for (const bool by_name : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (mode == VARTAB_LOOKUP_PLAIN ? ", plain" : "") +
                             (by_name ? ", by name" : ", by row"));
                vartab_set_lookup_mode(mode);
                const vartab_handle t = make_table(1, c.rows);
                table_guard guard{t};
                std::vector<int64_t> ints = c.ints;
                const std::vector<double> reals(4096, 0.5); // more than any case has
                ASSERT_EQ(vartab_rebuild_with_values(t, ints.data(), reals.data()), 0);
                ASSERT_EQ(vartab_sync_slots(t), 0);
                auto set = [&](int32_t v) -> std::string {
                    const char* m =
                        by_name ? vartab_set_kind_by_name_n_one_based(t, c.name, std::strlen(c.name),
                                                                      none, 0, VARTAB_TYPE_INTEGER,
                                                                      &v)
                                : vartab_io_set_value(t, c.input_row, &v, 0);
                    return m != nullptr ? m : "ok";
                };
                vartab_io_node(t, c.input_row, 0); // the lists of leaves the road looks in
                const table_state before = state_of(t);
                const int64_t allocations = checking_alloc::allocations();
                hook_recorder::clear();
                EXPECT_EQ(set(c.huge), refused);
                EXPECT_LT(checking_alloc::allocations() - allocations, 8);
                EXPECT_EQ(state_of(t), before); // the old value and shape
                EXPECT_EQ(stores_and_notices(), hook_recorder::lines{});
                EXPECT_EQ(set(c.fits), "ok");
                EXPECT_NE(dump_tree(t), before.tree);
            }
        }
    }
    vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
}

TEST_P(Precount, CommitsWhoseTreesWouldPassTheCapAreNotCommitted) {
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 100000);
    const std::vector<row_spec>& live_rows = multiplying_sets[0].rows;
    std::vector<row_spec> counted_by_host = live_rows;
    counted_by_host[3].dimension = VARTAB_DIM_COMPONENTS; // 100 S of 10^5 X each
    const vartab_handle live = make_table(1, live_rows);
    vartab_handle edited = make_table(1, counted_by_host);
    const vartab_handle alone = make_table(2, multiplying); // 10^5 S of 10^5 X each
    table_guard guards[] = {{live}, {alone}};
    const int64_t ints[] = {100, 1};
    const std::vector<double> reals(128, 0.0); // the 100 X and Y
    ASSERT_EQ(vartab_rebuild_with_values(live, ints, reals.data()), 0);
    const table_state before = state_of(live);
    const int64_t allocations = checking_alloc::allocations();
    EXPECT_EQ(vartab_commit(live, edited), VARTAB_NOT_COMMITTED);
    EXPECT_LT(checking_alloc::allocations() - allocations, 8);
    EXPECT_EQ(state_of(live), before);
    EXPECT_EQ(row_of(row_at(table_of(live), 3))->dimension, 1); // each keeps its own rows
    EXPECT_EQ(row_of(row_at(table_of(edited), 3))->dimension, VARTAB_DIM_COMPONENTS);
    // Onto no live table: the edited table stays without a tree.
    EXPECT_EQ(vartab_commit(0, alone), VARTAB_NOT_COMMITTED);
    EXPECT_EQ(table_of(alone)->root, 0u);
    EXPECT_EQ(checking_alloc::live_blocks(), before.blocks);
    // Counts that fit commit as always.
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 3);
    EXPECT_EQ(vartab_commit(live, edited), VARTAB_COMMITTED);
    EXPECT_EQ(vartab_node_count(table_of(live)->root), 1 + 2 + 1 + 100 * (1 + 1 + 3) + 1);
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
