// The variable tree: shapes built from rows, element counts, initial values, and rebuilds that
// reuse nodes.
#include "tests/support/vartab_suite.h"
#include "vartab/internal.h"

#include <cmath>
#include <pthread.h>

using namespace table_builder;
using namespace vartab_detail;

namespace {

// Makes small tables from row lists, builds their trees and compares the text of dump_tree with
// what the rows should give. Later tests change a leaf or a row in place, build again from a
// chosen start node and look at what was kept, renewed or dropped. A dimension of zero or more is
// the position of the row holding the count, while codes put to the host are negative, such as
// -13. The host's answers come from hook_recorder, so they must be set before the build that asks
// for them.
constexpr int32_t I = VARTAB_TYPE_INTEGER, R = VARTAB_TYPE_REAL, C = VARTAB_TYPE_CHAR,
                  S = VARTAB_TYPE_STRUCT, SC = VARTAB_DIM_SCALAR;

// In the dump, "-" is a leaf without a value, brackets hold array elements and braces hold Struct
// members. An array that got no elements still shows as X[], whereas a row that was skipped does
// not appear at all.
struct shape_case {
    const char* what;
    // The place in this list is the row position that another row's dimension refers to, so
    // inserting a row means renumbering the dimensions after it.
    std::vector<row_spec> rows;
    // Handed to Integer leaves in tree order. VARTAB_NO_INT_VALUE uses up its place but leaves the
    // leaf empty: with that and -4, A stays "-" and K gets -4.
    std::vector<int64_t> ints;
    // Reals have no marker for "no value" here: a NaN in the list is stored and dumped as "nan".
    std::vector<double> reals;
    std::string tree;
};

// Built with the defaults of the recorder: every size query answers 1, except these codes.
void set_answers() {
    // The three answers differ from each other and from the default 1, so an array sized by the
    // wrong code shows a wrong length. The code -99 is not set here, which is why H gets one
    // element.
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 2);
    hook_recorder::answer(VARTAB_DIM_INLET, 3);
    hook_recorder::answer(VARTAB_DIM_MATERIAL_OUTLET, -1);
}

// Counts are learnt while the rows are walked in order: A=3 before X gives three elements, but the
// same rows swapped give X[], as A is not yet known. A row two levels deeper than its predecessor
// is skipped and the walk goes on to D, while a negative depth stops it, so D is missing too.
// Leaves with an invalid type take nothing off the lists, which leaves 6 for R.
const shape_case shape_cases[] = {
    {"integer dimension before its array",
     {{"A", I, SC, 0}, {"X", R, 0, 0}},
     {3},
     {1.5, 2.5, 3.5},
     "A=3,X[0=1.5,1=2.5,2=3.5]"},
    {"array before its integer dimension", {{"X", R, 1, 0}, {"A", I, SC, 0}}, {3}, {}, "X[],A=3"},
    {"dimension naming no row", {{"X", R, 7, 0}}, {}, {}, "X[]"},
    {"dimension row without a value",
     {{"A", I, SC, 0}, {"X", R, 0, 0}},
     {VARTAB_NO_INT_VALUE},
     {},
     "A=-,X[]"},
    {"struct members and a sibling",
     {{"S", S, SC, 0}, {"M1", R, SC, 1}, {"M2", I, SC, 1}, {"T", R, SC, 0}},
     {},
     {},
     "S{M1=-,M2=-},T=-"},
    {"row too deep for its place",
     {{"A", R, SC, 0}, {"B", R, SC, 2}, {"D", R, SC, 0}},
     {},
     {},
     "A=-,D=-"},
    {"member of a non-struct", {{"A", R, SC, 0}, {"B", R, SC, 1}}, {}, {}, "A=-"},
    {"negative depth ends the variables",
     {{"A", R, SC, 0}, {"B", R, SC, -1}, {"D", R, SC, 0}},
     {},
     {},
     "A=-"},
    {"struct array with a member",
     {{"S", S, VARTAB_DIM_COMPONENTS, 0}, {"M", R, SC, 1}},
     {},
     {4.0, 5.0},
     "S[0{M=4},1{M=5}]"},
    {"host-dimensioned arrays, a negative answer gives none",
     {{"P", C, VARTAB_DIM_INLET, 0}, {"Q", I, VARTAB_DIM_MATERIAL_OUTLET, 0}, {"H", R, -99, 0}},
     {},
     {},
     "P[0=-,1=-,2=-],Q[],H[0=-]"},
    {"initial values in slot order; 99999999 is no value; chars take none",
     {{"S", S, SC, 0},
      {"A", I, SC, 1},
      {"T", C, SC, 1},
      {"B", R, SC, 1},
      {"K", I, SC, 0},
      {"L", R, SC, 0}},
     {VARTAB_NO_INT_VALUE, -4},
     {NAN, 2.0},
     "S{A=-,T=-,B=nan},K=-4,L=2"},
    {"negative count becomes an empty array",
     {{"K", I, SC, 0}, {"X", R, 0, 0}},
     {-4},
     {},
     "K=-4,X[]"},
    {"invalid type code gives a leaf of that kind and takes no value",
     {{"Z", 9, SC, 0}, {"Y", -3, SC, 0}, {"R", R, SC, 0}},
     {1},
     {6.0},
     "Z=-,Y=-,R=6"},
};

} // namespace

class Tree : public vartab_suite {};
VARTAB_SUITE_MODES(Tree);

TEST_P(Tree, ShapesFromRows) {
    set_answers();
    for (const shape_case& c : shape_cases) {
        SCOPED_TRACE(c.what);
        table_guard g{make_table(7, c.rows)};
        ASSERT_NE(g.table, 0u);
        ASSERT_EQ(vartab_rebuild_with_values(g.table, c.ints.data(), c.reals.data()), 0);
        EXPECT_EQ(dump_tree(g.table), c.tree);
        EXPECT_EQ(check_tree(g.table), "");
    }
}

TEST_P(Tree, SizeQueriesAskTheTableIdAndTheCode) {
    set_answers();
    table_guard g{make_table(42, {{"P", R, VARTAB_DIM_INLET, 0}, {"X", R, 0, 0}})};
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    // Just one question is expected: X's dimension 0 is a row position, not a host code. That row,
    // P, is a Real and gives no count, but the host is not asked in its place.
    EXPECT_EQ(hook_recorder::text_lines(hook_recorder::hook::size_query),
              (hook_recorder::lines{"query 42 -13 -> 3"}));
}

TEST_P(Tree, CountsWorkAtRowPositionsBeyondAHundred) {
    std::vector<row_spec> rows;
    for (int i = 0; i < 120; ++i)
        rows.push_back({"F", R, SC, 0});
    rows.push_back({"K", I, SC, 0});  // position 120
    rows.push_back({"X", R, 120, 0}); // dimensioned by K
    for (int i = 0; i < 30; ++i)
        rows.push_back({"G", R, SC, 0});
    rows.push_back({"Y", R, 120, 0}); // position 152, also by K
    // Thirty G rows lie between X and Y, so the count learnt at position 120 must still be there
    // when Y is reached at position 152.
    table_guard g{make_table(1, rows)};
    std::vector<int64_t> ints{4};
    ASSERT_EQ(vartab_rebuild_with_values(g.table, ints.data(), nullptr), 0);
    const std::string tree = dump_tree(g.table);
    EXPECT_NE(tree.find("K=4,X[0=-,1=-,2=-,3=-]"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Y[0=-,1=-,2=-,3=-]"), std::string::npos) << tree;
}

// Counts that would pass the element cap, from an initial value, the host or a later Integer,
// are refused before a single element is made, and a refused rebuild keeps the old tree.
TEST_P(Tree, TheElementCapIsRefusedBeforeBuildingAndKeepsTheTree) {
    // Two arrays with separate sources of their count: S follows K and H follows the host. Each
    // can thus be made too large while the other keeps its two elements.
    table_guard g{make_table(
        7, {{"K", I, SC, 0}, {"S", S, 0, 0}, {"A", R, SC, 1}, {"H", R, VARTAB_DIM_COMPONENTS, 0}})};
    std::vector<int64_t> ints{2};
    std::vector<double> reals{1, 2, 3, 4, 5, 6};
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 2);
    ASSERT_EQ(vartab_rebuild_with_values(g.table, ints.data(), reals.data()), 0);
    const std::string tree = dump_tree(g.table);
    const int64_t live = checking_alloc::live_blocks();
    // With the other array's two elements added, even a count equal to the cap goes past it.
    // INT32_MAX also tries sums that no longer fit in 32 bits.
    for (int64_t huge : {int64_t{VARTAB_MAX_ELEMENTS}, int64_t{INT32_MAX}}) {
        std::vector<int64_t> big{huge};
        EXPECT_EQ(vartab_rebuild_with_values(g.table, big.data(), reals.data()),
                  VARTAB_BUILD_REFUSED);
        EXPECT_EQ(dump_tree(g.table), tree);
        // An equal block count shows that the refused build neither left new blocks behind nor
        // released part of the old tree.
        EXPECT_EQ(checking_alloc::live_blocks(), live);
        hook_recorder::answer(VARTAB_DIM_COMPONENTS, static_cast<int32_t>(huge));
        EXPECT_EQ(vartab_rebuild_with_values(g.table, ints.data(), reals.data()),
                  VARTAB_BUILD_REFUSED);
        EXPECT_EQ(dump_tree(g.table), tree);
        // Back to 2, so that the next refusal can come from K alone.
        hook_recorder::answer(VARTAB_DIM_COMPONENTS, 2);
        // Here the excessive count sits in the leaf itself instead of the initial values, and the
        // build gets no cursor. K keeps the large number after the refusal, so the saved dump
        // would not match; the node count of S is compared instead: 1 + 2 elements + 2 leaves = 5.
        set_int(node_at(g.table, "K"), static_cast<int32_t>(huge));
        EXPECT_EQ(vartab_build_tree(g.table, 0, nullptr), VARTAB_BUILD_REFUSED);
        EXPECT_EQ(vartab_node_count(node_at(g.table, "S")), 5); // S and its two elements of A
        // The next round compares with the saved dump again, which has K=2.
        set_int(node_at(g.table, "K"), 2);
    }
    EXPECT_EQ(check_tree(g.table), "");
}

TEST_P(Tree, BuildFromParentFollowsANewCountAndKeepsValues) {
    table_guard g{make_table(7, {{"K", I, SC, 0}, {"X", R, 0, 0}, {"T", C, SC, 0}})};
    std::vector<int64_t> ints{3};
    std::vector<double> reals{1, 2, 3};
    ASSERT_EQ(vartab_rebuild_with_values(g.table, ints.data(), reals.data()), 0);
    ASSERT_TRUE(set_text(node_at(g.table, "T"), "keep"));
    const vartab_handle x0 = node_at(g.table, "X.0");

    set_int(node_at(g.table, "K"), 2);
    // The build starts at K's parent, so K is passed before X and its new count is known in time.
    // Without a cursor the leaves keep the values they hold.
    ASSERT_EQ(vartab_build_tree(g.table, node_of(node_at(g.table, "K"))->parent, nullptr), 0);
    EXPECT_EQ(dump_tree(g.table), "K=2,X[0=1,1=2],T=\"keep\"");
    EXPECT_EQ(node_at(g.table, "X.0"), x0); // the same node, reused

    set_int(node_at(g.table, "K"), 4);
    ASSERT_EQ(vartab_build_tree(g.table, node_of(node_at(g.table, "K"))->parent, nullptr), 0);
    // Growing from 2 to 4 adds empty elements: the 3 that X.2 held went with its node when K
    // became 2.
    EXPECT_EQ(dump_tree(g.table), "K=4,X[0=1,1=2,2=-,3=-],T=\"keep\"");
    EXPECT_EQ(check_tree(g.table), "");
}

TEST_P(Tree, BuildOfOneVariableLeavesArraysCountedElsewhere) {
    table_guard g{make_table(7, {{"K", I, SC, 0}, {"X", R, 0, 0}})};
    std::vector<int64_t> ints{2};
    ASSERT_EQ(vartab_rebuild_with_values(g.table, ints.data(), nullptr), 0);
    set_int(node_at(g.table, "K"), 5);
    // From X itself no count for K is learnt: X keeps its elements.
    ASSERT_EQ(vartab_build_tree(g.table, node_at(g.table, "X"), nullptr), 0);
    // An unknown count differs from a count of zero: an existing array keeps its two elements,
    // although K now holds 5.
    EXPECT_EQ(dump_tree(g.table), "K=5,X[0=-,1=-]");
}

TEST_P(Tree, BuildFromAnElementRebuildsTheWholeArray) {
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 2);
    table_guard g{
        make_table(7, {{"S", S, VARTAB_DIM_COMPONENTS, 0}, {"N", I, SC, 1}, {"V", R, 1, 1}})};
    std::vector<int64_t> ints{1, 3};
    ASSERT_EQ(vartab_rebuild_with_values(g.table, ints.data(), nullptr), 0);
    EXPECT_EQ(dump_tree(g.table), "S[0{N=1,V[0=-]},1{N=3,V[0=-,1=-,2=-]}]");
    set_int(node_at(g.table, "S.0.N"), 2);
    set_int(node_at(g.table, "S.1.N"), 1);
    // The start is S.1, yet S.0 must follow its own N as well: its V grows from 1 to 2 elements
    // while V in S.1 shrinks from 3 to 1. N is one row with a value per element, so its count has
    // to be learnt anew in each element.
    ASSERT_EQ(vartab_build_tree(g.table, node_at(g.table, "S.1"), nullptr), 0);
    EXPECT_EQ(dump_tree(g.table), "S[0{N=2,V[0=-,1=-]},1{N=1,V[0=-]}]");
    EXPECT_EQ(check_tree(g.table), "");
}

// Two Structs of the same name in different places: a build from the second one follows its own
// rows, not those of the first row of that name, and the first keeps its members.
TEST_P(Tree, BuildFromAStructSharingItsNameUsesItsOwnRows) {
    // Positions matter here: K is row 2 and dimensions X, M is row 6 and dimensions Y. The rows
    // named P are 1, 5 and 8.
    table_guard g{make_table(7, {{"A", S, SC, 0},
                                 {"P", S, SC, 1},
                                 {"K", I, SC, 2},
                                 {"X", R, 2, 2},
                                 {"B", S, SC, 0},
                                 {"P", S, SC, 1},
                                 {"M", I, SC, 2},
                                 {"Y", R, 6, 2},
                                 {"P", S, SC, 0},
                                 {"Q", R, SC, 1}})};
    std::vector<int64_t> ints{1, 2};
    std::vector<double> reals{0.5, 1.5, 2.5, 9};
    ASSERT_EQ(vartab_rebuild_with_values(g.table, ints.data(), reals.data()), 0);
    ASSERT_EQ(dump_tree(g.table), "A{P{K=1,X[0=0.5]}},B{P{M=2,Y[0=1.5,1=2.5]}},P{Q=9}");
    set_int(node_at(g.table, "B.P.M"), 3);
    // The start node is B.P, whose rows begin at position 5. Taking the first row named P,
    // position 1, would bring K and X into B.
    ASSERT_EQ(vartab_build_tree(g.table, node_of(node_at(g.table, "B.P.M"))->parent, nullptr), 0);
    EXPECT_EQ(dump_tree(g.table), "A{P{K=1,X[0=0.5]}},B{P{M=3,Y[0=1.5,1=2.5,2=-]}},P{Q=9}");
    set_real(node_at(g.table, "P.Q"), 4.5);
    // The same check for a P at the top level, whose row is the last of the three.
    ASSERT_EQ(vartab_build_tree(g.table, node_at(g.table, "P"), nullptr), 0);
    EXPECT_EQ(dump_tree(g.table), "A{P{K=1,X[0=0.5]}},B{P{M=3,Y[0=1.5,1=2.5,2=-]}},P{Q=4.5}");
    EXPECT_EQ(check_tree(g.table), "");
}

TEST_P(Tree, StartNodeWithoutAFittingRowChangesNothing) {
    table_guard g{make_table(7, {{"S", S, SC, 0}, {"K", I, SC, 1}, {"X", R, 1, 1}})};
    std::vector<int64_t> ints{2};
    ASSERT_EQ(vartab_rebuild_with_values(g.table, ints.data(), nullptr), 0);
    set_int(node_at(g.table, "S.K"), 4);
    row_of(row_at(table_of(g.table), 0))->type = R; // S's row is no Struct any more
    // The answer is 0, not an error, and X keeps two elements although K holds 4.
    ASSERT_EQ(vartab_build_tree(g.table, node_at(g.table, "S"), nullptr), 0);
    EXPECT_EQ(dump_tree(g.table), "S{K=4,X[0=-,1=-]}");
    // Now the name does not fit either, so no row called S is left to start from.
    std::snprintf(row_of(row_at(table_of(g.table), 0))->name, VARTAB_ROW_NAME_SIZE, "U");
    ASSERT_EQ(vartab_build_tree(g.table, node_at(g.table, "S"), nullptr), 0);
    EXPECT_EQ(dump_tree(g.table), "S{K=4,X[0=-,1=-]}");
}

// A whole-tree build after rows were edited: nodes are reused by name and category only, and a
// reused node takes the row's current shape.
TEST_P(Tree, RebuildAfterRowEditsMatchesNodesByNameAndCategory) {
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 2);
    table_guard g{make_table(
        7,
        {{"A", R, SC, 0}, {"B", I, SC, 0}, {"X", R, VARTAB_DIM_COMPONENTS, 0}, {"M", R, SC, 0}})};
    std::vector<double> reals{1, 2, 3, 4};
    std::vector<int64_t> ints{5};
    ASSERT_EQ(vartab_rebuild_with_values(g.table, ints.data(), reals.data()), 0);
    EXPECT_EQ(dump_tree(g.table), "A=1,B=5,X[0=2,1=3],M=4");

    var_table* t = table_of(g.table);
    // The rows are written directly, so the tree still has its old shape until the build below.
    row_of(row_at(t, 1))->type = R; // B: a real now, its integer node goes
    row_of(row_at(t, 2))->type = S; // X: a Struct scalar with member M
    row_of(row_at(t, 2))->dimension = SC;
    row_of(row_at(t, 3))->depth = 1;
    row_of(row_at(t, 0))->io = VARTAB_IO_BOTH;
    ASSERT_EQ(vartab_build_tree(g.table, 0, nullptr), 0);
    // A keeps its 1 because name and category still fit. M loses its 4: it is now sought among the
    // members of X, and the old M stood beside X.
    EXPECT_EQ(dump_tree(g.table), "A=1,B=-,X{M=-}");
    EXPECT_EQ(node_of(node_at(g.table, "X"))->dim_code, SC);
    EXPECT_EQ(node_of(node_at(g.table, "A"))->u.leaf.io, VARTAB_IO_BOTH);

    // And back to an array: the members are not taken for elements.
    t = table_of(g.table);
    row_of(row_at(t, 2))->type = R;
    row_of(row_at(t, 2))->dimension = VARTAB_DIM_COMPONENTS;
    row_of(row_at(t, 3))->depth = 0;
    ASSERT_EQ(vartab_build_tree(g.table, 0, nullptr), 0);
    // M is empty again for the same reason, and X gets two new elements instead of its former
    // member.
    EXPECT_EQ(dump_tree(g.table), "A=1,B=-,X[0=-,1=-],M=-");
    EXPECT_EQ(node_of(node_at(g.table, "X"))->dim_code, VARTAB_DIM_COMPONENTS);
    EXPECT_EQ(check_tree(g.table), "");
}

TEST_P(Tree, NodesOfTheirOwnKind) {
    table_guard g{
        make_table(7, {{"A", I, SC, 0, VARTAB_IO_OUTPUT}, {"X", S, 0, 0}, {"M", R, SC, 1}})};
    const vartab_handle row_a = row_at(table_of(g.table), 0);
    const vartab_handle row_x = row_at(table_of(g.table), 1);

    // An index of -1 asks for the node of the variable itself, which takes its name and dimension
    // code from the row.
    const vartab_handle leaf = vartab_new_node(row_a, 0, -1);
    ASSERT_NE(leaf, 0u);
    EXPECT_EQ(node_of(leaf)->is_value, 1);
    EXPECT_EQ(node_of(leaf)->dim_code, SC);
    EXPECT_EQ(node_of(leaf)->u.leaf.kind, I);
    EXPECT_EQ(node_of(leaf)->u.leaf.io, VARTAB_IO_OUTPUT);
    EXPECT_EQ(node_of(leaf)->u.leaf.has_value, 0);
    EXPECT_STREQ(static_cast<const char*>(deref(node_of(leaf)->name)), "A");

    // With an index the node is an array element: it is named by the number and its dimension code
    // is VARTAB_ELEMENT_NODE, whatever the row says.
    const vartab_handle elem = vartab_new_node(row_a, leaf, 12);
    EXPECT_EQ(node_of(elem)->dim_code, VARTAB_ELEMENT_NODE);
    EXPECT_EQ(node_of(elem)->parent, leaf);
    EXPECT_STREQ(static_cast<const char*>(deref(node_of(elem)->name)), "12");

    const vartab_handle array = vartab_new_node(row_x, 0, -1);
    EXPECT_EQ(node_of(array)->is_value, 0);
    EXPECT_EQ(node_of(array)->dim_code, 0);
    EXPECT_EQ(dump_counters(array), "0/0/0/0/0/0");

    EXPECT_EQ(vartab_new_node(0, 0, -1), 0u);
    vartab_free_tree(elem); // before its parent, which it names
    vartab_free_tree(leaf);
    vartab_free_tree(array);
}

// Element names are the index in decimal, as "%d" writes it, across digit counts and signs.
TEST_P(Tree, ElementsAreNamedByTheirIndexInDecimal) {
    table_guard g{make_table(7, {{"A", R, SC, 0}})};
    const vartab_handle row_a = row_at(table_of(g.table), 0);
    // The list leaves out -1, which asks for the variable's own node and would give the name "A".
    // The pairs 9 and 10, 99 and 100, 999999999 and 1000000000 lie on either side of a new digit;
    // INT32_MIN has no positive counterpart in 32 bits.
    for (const int32_t index :
         {0, 7, 9, 10, 99, 100, 12345, 999999999, 1000000000, INT32_MAX, -2, -10, INT32_MIN}) {
        const vartab_handle elem = vartab_new_node(row_a, 0, index);
        ASSERT_NE(elem, 0u);
        EXPECT_EQ(static_cast<const char*>(deref(node_of(elem)->name)), std::to_string(index));
        vartab_free_tree(elem);
    }
}

TEST_P(Tree, FreeOfAMiddleNodeReleasesTheRestOfTheChain) {
    hook_recorder::answer(VARTAB_DIM_INLET, 4);
    table_guard g{make_table(7, {{"X", C, VARTAB_DIM_INLET, 0}})};
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    ASSERT_TRUE(set_text(node_at(g.table, "X.2"), "two"));
    const vartab_handle first = node_at(g.table, "X.0");
    const vartab_handle middle = node_of(first)->next;
    // Freeing follows the next links but does not unlink the node from its predecessor, so the
    // chain is cut first. Otherwise X.0 would still lead to released nodes when the tree is
    // dumped.
    node_of(first)->next = 0;
    const std::size_t before = checking_alloc::live_blocks();
    vartab_free_tree(middle); // elements 1, 2 (with its text) and 3: node and name each
    EXPECT_EQ(before - checking_alloc::live_blocks(), 7u);
    EXPECT_EQ(dump_tree(g.table), "X[0=-]");
}

TEST_P(Tree, NothingToBuildWithoutATableOrRows) {
    // The positions start at 5 and 6 so that the reset to 0 can be seen even when there is no
    // table to build.
    value_cursor c{nullptr, nullptr, 5, 6};
    EXPECT_EQ(vartab_build_tree(0, 0, &c), 0);
    EXPECT_EQ(c.int_pos, 0);
    EXPECT_EQ(c.real_pos, 0);
    table_guard g{vartab_create(1)};
    EXPECT_EQ(vartab_rebuild(g.table, nullptr), 0);
    EXPECT_EQ(dump_tree(g.table), "");
    // A table without rows still gets a root, so an empty tree is not the same as a tree never
    // built.
    EXPECT_NE(table_of(g.table)->root, 0u);
    EXPECT_EQ(hook_recorder::text_lines(), hook_recorder::lines{});
    EXPECT_EQ(vartab_rebuild(0, nullptr), 0);

    // A value leaf never gets children, whatever row it is handed with.
    table_guard h{make_table(1, {{"S", S, SC, 0}, {"M", R, SC, 1}})};
    ASSERT_EQ(vartab_rebuild(h.table, nullptr), 0);
    const vartab_handle leaf = node_at(h.table, "S.M");
    // One entry per row of the table, with -1 for a count not yet known.
    std::vector<int32_t> counts(2, -1);
    EXPECT_EQ(
        vartab_build_children(h.table, leaf, row_at(table_of(h.table), 0), counts.data(), nullptr),
        0);
    EXPECT_EQ(node_of(leaf)->first_child, 0u);
    EXPECT_EQ(dump_tree(h.table), "S{M=-}");
}

// Deep enough chains would overflow this stack if anything recursed along them.
namespace {

// Carries the input to the thread and the results back. The -1 values are ones a successful run
// does not leave, so a thread that stopped early would be noticed.
struct big_run {
    int32_t n;
    int32_t built = -1;
    int32_t leaves = -1;
};

void* run_big(void* arg) {
    auto* run = static_cast<big_run*>(arg);
    vartab_handle t = make_table(
        1, {{"N", I, SC, 0}, {"X", R, 0, 0}, {"L", I, SC, 0}, {"S", S, 2, 0}, {"M", R, SC, 1}});
    std::vector<int64_t> ints{run->n, run->n / 5};
    // The call takes no list length, so there must be a value for each Real leaf: 1,000,000 in X
    // and 200,000 of M, one in each element of S.
    std::vector<double> reals(static_cast<size_t>(run->n + run->n / 5), 0.5);
    run->built = vartab_rebuild_with_values(t, ints.data(), reals.data());
    // Read before the table is destroyed, since the counter lives in the root node.
    run->leaves = node_of(table_of(t)->root)->u.st.n_real;
    vartab_destroy(t);
    return nullptr;
}

} // namespace

TEST(TreeChains, MillionElementArraysBuildCountAndFreeWithoutDeepRecursion) {
    big_run run{1000000};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A million nested calls would need about 16 MB even at 16 bytes a frame, far beyond these 256
    // KB, so recursion along the siblings would crash. The size of a thread's stack can be set
    // through pthread attributes, which std::thread does not offer.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t th;
    ASSERT_EQ(pthread_create(&th, &attr, run_big, &run), 0);
    // run lives on this stack and is written by the thread, so it may be read only after the join.
    pthread_join(th, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(run.built, 0);
    EXPECT_EQ(run.leaves, 1200000);
}
