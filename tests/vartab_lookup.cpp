// Finding and resolving variable references, and the slot, value and count operations by name.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include "tests/support/named_hooks.h"
#include "tests/support/named_tables.h"
#include "vartab/internal.h"

namespace {

using vartab_detail::node_of;
using vartab_detail::table_of;

// A node's name is held by handle and has to be dereferenced. A null node gives "(none)", so a
// search that failed shows as a plain mismatch.
std::string name_of(vartab_handle node) {
    return node ? static_cast<const char*>(vartab_detail::deref(node_of(node)->name)) : "(none)";
}

class Lookup : public NamedTablesTest {};

// A (Real), X (Real array over 3 components), S (Struct array over 3 components) holding
// M (Real) and N (Integer), then B (Integer).
const std::vector<config_row> shapes = {
    {"A", T_REAL, SCALAR, 0, 1}, {"X", T_REAL, COMPONENTS, 0, 1}, {"S", T_STRUCT, COMPONENTS, 0, 1},
    {"M", T_REAL, SCALAR, 1, 1}, {"N", T_INT, SCALAR, 1, 1},      {"B", T_INT, SCALAR, 0, 1}};

// Routines word the same outcome differently: for a tree not yet built the slot routine ends
// "Arrays not initialized" with a full stop, while set and value do not. The texts are therefore
// compared to the character, and the outcome apart from them. A null list of numbers is a missing
// argument for set, but is accepted by the other two.
TEST_P(Lookup, FailuresAnswerTheirMessagesInOrder) {
    const vartab_handle t = table(shapes);
    // Two ways of being unfinished: this table has a row but no tree, and the next has no rows
    // either, which set reports as an invalid table and not as one without a tree.
    const vartab_handle no_tree = vartab_create(1);
    vartab_insert_row(no_tree, 0);
    const vartab_handle no_rows = vartab_create(1);
    tables.insert(tables.end(), {no_tree, no_rows});
    // The calls below that take out-parameters share these variables, so one check at the end
    // covers every case.
    int32_t pos = 77, kind = 77;
    const int32_t one[] = {0};
    const double v = 1.0;
    const void* ref = &ref;

    // Every call runs while this array is being filled, before the first text is compared, so each
    // message must be a lasting text and not a buffer that the next call overwrites.
    struct row {
        const char* got;
        const char* want;
        int32_t outcome; // what code tells by, never by the text
    } cases[] = {
        {vartab_slot_by_name(0, "A", one, 1, &pos, &kind), "Invalid table or name.",
         VARTAB_OUTCOME_INVALID_TABLE},
        {vartab_slot_by_name(t, nullptr, one, 1, &pos, &kind), "Invalid table or name.",
         VARTAB_OUTCOME_INVALID_TABLE},
        {vartab_slot_by_name(t, "A", one, 1, nullptr, &kind), "Invalid table or name.",
         VARTAB_OUTCOME_INVALID_TABLE},
        {vartab_slot_by_name(t, "A", one, 1, &pos, nullptr), "Invalid table or name.",
         VARTAB_OUTCOME_INVALID_TABLE},
        {vartab_slot_by_name(no_tree, "A", one, 1, &pos, &kind), "Arrays not initialized.",
         VARTAB_OUTCOME_NOT_LAID_OUT},
        {vartab_slot_by_name(t, "Z", one, 1, &pos, &kind), "Variable not found",
         VARTAB_OUTCOME_NOT_FOUND},
        {vartab_slot_by_name(t, "S", nullptr, 0, &pos, &kind), "Variable is a structure",
         VARTAB_OUTCOME_STRUCTURE},
        {vartab_slot_by_name_one_based(t, "a", one, 1, &pos, &kind), "Variable not found",
         VARTAB_OUTCOME_NOT_FOUND},
        {vartab_set_by_name(0, "A", one, 1, &v), "Invalid table.", VARTAB_OUTCOME_INVALID_TABLE},
        {vartab_set_by_name(no_rows, "A", one, 1, &v), "Invalid table.",
         VARTAB_OUTCOME_INVALID_TABLE},
        {vartab_set_by_name(no_tree, "A", one, 1, &v), "Arrays not initialized",
         VARTAB_OUTCOME_NOT_LAID_OUT},
        {vartab_set_by_name(t, nullptr, one, 1, &v), "Missing information",
         VARTAB_OUTCOME_MISSING_ARGUMENT},
        {vartab_set_by_name(t, "A", nullptr, 0, &v), "Missing information",
         VARTAB_OUTCOME_MISSING_ARGUMENT},
        {vartab_set_by_name(t, "A", one, 1, nullptr), "Missing information",
         VARTAB_OUTCOME_MISSING_ARGUMENT},
        {vartab_set_by_name(t, "Z", one, 1, &v), "Name not found", VARTAB_OUTCOME_NOT_FOUND},
        {vartab_set_by_name(t, "S", one, 1, &v), "Cannot set value to structures",
         VARTAB_OUTCOME_STRUCTURE},
        {vartab_set_by_name_one_based(t, "A ", one, 1, &v), "Name not found",
         VARTAB_OUTCOME_NOT_FOUND},
        {vartab_value_by_name(0, "A", one, 1, &ref, &kind), "Invalid table or name.",
         VARTAB_OUTCOME_INVALID_TABLE},
        {vartab_value_by_name(t, nullptr, one, 1, &ref, &kind), "Invalid table or name.",
         VARTAB_OUTCOME_INVALID_TABLE},
        {vartab_value_by_name(no_tree, "A", one, 1, &ref, &kind), "Arrays not initialized",
         VARTAB_OUTCOME_NOT_LAID_OUT},
        {vartab_value_by_name(t, "Z", one, 1, &ref, &kind), "Variable Not Found.",
         VARTAB_OUTCOME_NOT_FOUND},
        {vartab_value_by_name(t, "X", nullptr, 0, &ref, &kind), "Variable is a structure.",
         VARTAB_OUTCOME_STRUCTURE},
        {vartab_value_by_name_one_based(t, "Z", one, 1, &ref, &kind), "Variable Not Found.",
         VARTAB_OUTCOME_NOT_FOUND},
    };
    for (const row& c : cases) {
        ASSERT_NE(c.got, nullptr) << c.want;
        EXPECT_STREQ(c.got, c.want);
        EXPECT_EQ(vartab_message_outcome(c.got), c.outcome) << c.want;
    }
    // The outcome is the table's, known by the text's address: a copy of a text is no message.
    char copy[32];
    strcpy(copy, cases[0].want);
    EXPECT_EQ(vartab_message_outcome(copy), VARTAB_OUTCOME_UNKNOWN);
    EXPECT_EQ(vartab_message_outcome(nullptr), VARTAB_OUTCOME_OK);
    EXPECT_EQ(pos, 77); // no out-parameter written on failure
    EXPECT_EQ(kind, 77);
    EXPECT_EQ(ref, &ref);
    EXPECT_EQ(vartab_one_based, 0);
}

TEST_P(Lookup, NumbersCountFromZeroOrOneAndClampBelow) {
    set_size_answer(COMPONENTS, 3);
    const vartab_handle t = table(shapes);
    struct row {
        int32_t number;
        bool one_based;
        // An answer reads kind:slot. A holds real slot 0, so X's three elements are slots 1 to 3;
        // a one-based 3 becomes index 2 and so slot 3. Numbers below the first element give the
        // first, numbers past the last give nothing. Taking 1 from INT_MIN would overflow, so a
        // one-based number cannot simply be reduced before it is clamped.
        const char* want;
    } cases[] = {
        {0, false, "1:1"},
        {-1, false, "1:1"},
        {INT_MIN, false, "1:1"},
        {2, false, "1:3"},
        {3, false, "Variable not found"},
        {INT_MAX, false, "Variable not found"},
        {1, true, "1:1"},
        {0, true, "1:1"},
        {-5, true, "1:1"},
        {INT_MIN, true, "1:1"},
        {3, true, "1:3"},
        {4, true, "Variable not found"},
    };
    for (const row& c : cases) {
        EXPECT_EQ(slot_of(t, "X", {c.number}, c.one_based), c.want)
            << c.number << (c.one_based ? " one-based" : " zero-based");
        EXPECT_EQ(vartab_one_based, 0);
    }
    // A scalar outside any array ignores the numbers; a null list keeps nothing to select.
    EXPECT_EQ(slot_of(t, "A", {55}), "1:0");
    EXPECT_EQ(slot_of(t, "A", {}), "1:0");
    // N, inside S's three elements, takes integer slots 0 to 2, so B comes fourth.
    EXPECT_EQ(slot_of(t, "B", {}), "0:3");
}

TEST_P(Lookup, AMemberFoundInTheFirstElementResolvesInTheSelectedOne) {
    set_size_answer(COMPONENTS, 3);
    const vartab_handle t = table(shapes);
    // Real slots: A, X(0..2), then M of S(0), S(1), S(2); integer slots: N of S(0..2), B.
    EXPECT_EQ(name_of(vartab_find_node(table_of(t)->root, "M")), "M");
    // A takes real slot 0 and X 1 to 3, so M of the three elements lies at 4, 5 and 6. A one-based
    // 3 and a zero-based 2 both pick the last.
    EXPECT_EQ(slot_of(t, "M", {3}, true), "1:6");
    EXPECT_EQ(slot_of(t, "M", {2}, false), "1:6");
    EXPECT_EQ(slot_of(t, "N", {1}, false), "0:1");
    EXPECT_EQ(slot_of(t, "M", {4}, true), "Variable not found");
    const int32_t third = 2;
    // With no numbers the search ends in the first element, so the number has to move the result
    // to the same member of another one. The element's node is named by its index from zero, hence
    // "2" as the parent.
    const vartab_handle m = vartab_lookup_node(table_of(t)->root, "M", &third, 1, 0);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(name_of(node_of(m)->parent), "2");
    // An element of a Struct array named by its array: a structure either way.
    EXPECT_EQ(slot_of(t, "S", {1}), "Variable is a structure");
}

TEST_P(Lookup, TheListMustHoldEveryNumberTheWayNeeds) {
    set_size_answer(COMPONENTS, 2);
    // S: Struct array; inside each element, Y: Real array over components.
    const vartab_handle t =
        table({{"S", T_STRUCT, COMPONENTS, 0, 1}, {"Y", T_REAL, COMPONENTS, 1, 1}});
    // Each element of S holds two of Y, so the real slots run 0 and 1 for S(0), 2 and 3 for S(1);
    // the pair 1, 1 picks the last.
    EXPECT_EQ(slot_of(t, "Y", {1, 1}), "1:3");
    EXPECT_EQ(slot_of(t, "Y", {1}), "Variable not found"); // Y's element has no number left
    const int32_t numbers[] = {1, 1};
    int32_t pos = -1, kind = -1;
    // The count decides how many numbers may be used, not the pointer: the list is full, yet 0 or
    // a negative count leaves none.
    EXPECT_STREQ(vartab_slot_by_name(t, "Y", numbers, 0, &pos, &kind), "Variable not found");
    EXPECT_STREQ(vartab_slot_by_name(t, "Y", numbers, -3, &pos, &kind), "Variable not found");
    EXPECT_EQ(vartab_element_count(t, "Y", numbers, 1), 2);
    EXPECT_EQ(vartab_element_count(t, "Y", numbers, 0), -1);
}

TEST_P(Lookup, DigitNamesNeverDesignateElements) {
    set_size_answer(COMPONENTS, 2);
    const vartab_handle t = table({{"X", T_REAL, COMPONENTS, 0, 1}, {"Q", T_INT, SCALAR, 0, 1}});
    // The search meets X's element "1" first; no member "1" stands beside X.
    EXPECT_EQ(name_of(vartab_find_node(table_of(t)->root, "1")), "1");
    EXPECT_EQ(slot_of(t, "1", {0}), "Variable not found");
    EXPECT_EQ(slot_of(t, "0", {}), "Variable not found");
    // A member that bears the very name is what the element leads to.
    const vartab_handle u = table({{"X", T_REAL, COMPONENTS, 0, 1}, {"1", T_INT, SCALAR, 0, 1}});
    // The scalar member has integer slot 0; had X's element 1 been taken, the answer would be
    // "1:1".
    EXPECT_EQ(slot_of(u, "1", {0}), "0:0");
}

TEST_P(Lookup, TheRootIsFoundAndIsAStructure) {
    const vartab_handle t = table(shapes);
    const vartab_handle root = table_of(t)->root;
    EXPECT_EQ(vartab_find_node(root, "$TOP$"), root);
    EXPECT_EQ(vartab_resolve_node(root, nullptr, 0, 0), root);
    EXPECT_EQ(slot_of(t, "$TOP$", {}), "Variable is a structure");
    const void* ref = nullptr;
    int32_t kind = -1;
    const double v = 2.0;
    const int32_t one[] = {0};
    EXPECT_STREQ(vartab_value_by_name(t, "$TOP$", one, 1, &ref, &kind), "Variable is a structure.");
    EXPECT_STREQ(vartab_set_by_name(t, "$TOP$", one, 1, &v), "Cannot set value to structures");
}

TEST_P(Lookup, TheFirstOfTwoSameNamedMembersInPreOrderIsReached) {
    // P and R are Structs that both hold V; P's comes first in pre-order.
    const vartab_handle t = table({{"P", T_STRUCT, SCALAR, 0, 1},
                                   {"V", T_REAL, SCALAR, 1, 1},
                                   {"R", T_STRUCT, SCALAR, 0, 1},
                                   {"V", T_INT, SCALAR, 1, 1},
                                   {"W", T_REAL, SCALAR, 0, 1}});
    // P's V is a Real and R's an Integer, so the kind in the answer tells which one was reached;
    // R's would give "0:0".
    EXPECT_EQ(slot_of(t, "V", {}), "1:0");
    EXPECT_EQ(slot_of(t, "W", {}), "1:1");
    const vartab_handle v = vartab_find_node(table_of(t)->root, "V");
    EXPECT_EQ(name_of(node_of(v)->parent), "P");
    // A search started elsewhere covers that node, its subtree and its later siblings only.
    const vartab_handle r = vartab_find_node(table_of(t)->root, "R");
    EXPECT_EQ(name_of(node_of(vartab_find_node(r, "V"))->parent), "R");
    EXPECT_EQ(vartab_find_node(r, "P"), 0u);
    EXPECT_EQ(vartab_find_node(0, "V"), 0u);
    EXPECT_EQ(vartab_find_node(r, nullptr), 0u);
}

// Each row's depth is its place in the list, which puts it inside the Struct before it. A call
// with 2 gives S0, S1 and LEAF at depths 0, 1 and 2, three levels in all.
std::vector<config_row> nested(int depth_of_leaf) {
    std::vector<config_row> rows;
    for (int d = 0; d < depth_of_leaf; ++d)
        rows.push_back({"S" + std::to_string(d), T_STRUCT, SCALAR, d, 1});
    rows.push_back({"LEAF", T_REAL, SCALAR, depth_of_leaf, 1});
    return rows;
}

// The longest way a tree can hold (Struct arrays nested as deep as allowed, and an element of
// an array in the innermost) fits the way's list of names, so it resolves; a table nested one
// level deeper is not registered at all.
TEST_P(Lookup, TheLongestWayATreeHoldsResolves) {
    std::vector<config_row> rows;
    // One Struct array at each depth from 0 to VARTAB_MAX_DEPTH - 2 and X at the next make
    // VARTAB_MAX_DEPTH arrays, so as many numbers are needed. All are 0, which picks the first
    // element throughout and hence real slot 0.
    for (int d = 0; d < VARTAB_MAX_DEPTH - 1; ++d)
        rows.push_back({"S" + std::to_string(d), T_STRUCT, VARTAB_DIM_COMPONENTS, d, 1});
    rows.push_back({"X", T_REAL, VARTAB_DIM_COMPONENTS, VARTAB_MAX_DEPTH - 1, 1});
    const vartab_handle ok = table(rows);
    EXPECT_EQ(slot_of(ok, "X", std::vector<int32_t>(VARTAB_MAX_DEPTH, 0)), "1:0");
    EXPECT_EQ(slot_of(table(nested(VARTAB_MAX_DEPTH - 1)), "LEAF", {}), "1:0");
    // LEAF now lies at depth VARTAB_MAX_DEPTH, one past the deepest allowed. A null handle is the
    // expected answer here, so named_table is called directly.
    EXPECT_EQ(named_table(nested(VARTAB_MAX_DEPTH)), 0u);
}

TEST_P(Lookup, ValueReferencesPointIntoTheTree) {
    const vartab_handle t = table({{"I", T_INT, SCALAR, 0, 1},
                                   {"R", T_REAL, SCALAR, 0, 1},
                                   {"C", T_CHAR, SCALAR, 0, 1},
                                   {"E", T_INT, SCALAR, 0, 1}},
                                  {-12, VARTAB_NO_INT_VALUE}, {2.5});
    const void* ref = nullptr;
    int32_t kind = -1;
    ASSERT_EQ(vartab_value_by_name(t, "I", nullptr, 0, &ref, &kind), nullptr);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(*static_cast<const int32_t*>(ref), -12);
    ASSERT_EQ(vartab_value_by_name_one_based(t, "R", nullptr, 0, &ref, &kind), nullptr);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(*static_cast<const double*>(ref), 2.5);
    // Initial values are given only for Integers and Reals, so a Char starts with none and its
    // reference is null.
    ASSERT_EQ(vartab_value_by_name(t, "C", nullptr, 0, &ref, &kind), nullptr);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(ref, nullptr);
    // Set refuses a null list even for a scalar, so it gets one number, which C then ignores.
    const int32_t one[] = {1};
    ASSERT_EQ(vartab_set_by_name(t, "C", one, 1, "text"), nullptr);
    ASSERT_EQ(vartab_value_by_name(t, "C", nullptr, 0, &ref, &kind), nullptr);
    EXPECT_STREQ(static_cast<const char*>(ref), "text");
    ASSERT_EQ(vartab_value_by_name(t, "E", nullptr, 0, &ref, &kind), nullptr);
    EXPECT_EQ(ref, nullptr);
}

TEST_P(Lookup, ElementCountsAndKindCounts) {
    set_size_answer(COMPONENTS, 3);
    set_size_answer(INLETS, 0);
    const vartab_handle t = table({{"X", T_REAL, COMPONENTS, 0, 1},
                                   {"S", T_STRUCT, COMPONENTS, 0, 1},
                                   {"Y", T_INT, COMPONENTS, 1, 1},
                                   {"E", T_REAL, INLETS, 0, 1},
                                   {"A", T_CHAR, SCALAR, 0, 1}});
    const int32_t second[] = {1};
    EXPECT_EQ(vartab_element_count(t, "X", nullptr, 0), 3);
    EXPECT_EQ(vartab_element_count(t, "S", nullptr, 0), 3);
    EXPECT_EQ(vartab_element_count(t, "Y", second, 1), 3);   // the number serves S
    EXPECT_EQ(vartab_element_count(t, "E", nullptr, 0), -1); // no elements: no array seen
    EXPECT_EQ(vartab_element_count(t, "A", nullptr, 0), -1);
    EXPECT_EQ(vartab_element_count(t, "Z", nullptr, 0), -1);
    EXPECT_EQ(vartab_element_count(t, nullptr, nullptr, 0), -1);
    EXPECT_EQ(vartab_element_count(0, "X", nullptr, 0), -1);
    // Y has three elements in each of S's three, nine Integers. X gives the only three Reals,
    // since E is empty, and A the one Char. Kinds 3 and -1 and a null table count 0 and are no
    // error.
    EXPECT_EQ(vartab_kind_count(t, 0), 9);
    EXPECT_EQ(vartab_kind_count(t, 1), 3);
    EXPECT_EQ(vartab_kind_count(t, 2), 1);
    EXPECT_EQ(vartab_kind_count(t, 3), 0);
    EXPECT_EQ(vartab_kind_count(t, -1), 0);
    EXPECT_EQ(vartab_kind_count(0, 0), 0);
}

TEST_P(Lookup, KindCountBuildsAMissingTree) {
    const vartab_handle t = vartab_create(4);
    tables.push_back(t);
    vartab_insert_row(t, 0);
    vartab_insert_row(t, 1);
    // The rows are filled in memory, past the registration, and no tree is built. B's type is left
    // as the insertion set it, which the answers below show to be Real.
    vartab_detail::row_of(vartab_detail::row_at(table_of(t), 0))->type = T_INT;
    strcpy(vartab_detail::row_of(vartab_detail::row_at(table_of(t), 0))->name, "A");
    strcpy(vartab_detail::row_of(vartab_detail::row_at(table_of(t), 1))->name, "B");
    EXPECT_EQ(vartab_element_count(t, "A", nullptr, 0), -1);
    // Counting by kind needs slots, so this call builds the tree first; the slot lookup at the
    // end, which would otherwise answer that the arrays are not initialized, then succeeds.
    EXPECT_EQ(vartab_kind_count(t, 1), 1);
    EXPECT_NE(table_of(t)->root, 0u);
    EXPECT_EQ(vartab_kind_count(t, 0), 1);
    EXPECT_EQ(slot_of(t, "B", {}), "1:0");
}

TEST_P(Lookup, LeavesOfAnUnknownTypeHaveNoSlotAndAreNotFound) {
    const vartab_handle t = table({{"A", 1, SCALAR, 0, 1}, {"Q", 7, SCALAR, 0, 1}});
    // Type 7 belongs to no kind that has slots, so Q has a row but nothing to resolve to, and the
    // answer is the same as for a name that is not there.
    EXPECT_EQ(slot_of(t, "Q", {}), "Variable not found");
    const int32_t v = 3;
    const int32_t one[] = {1};
    EXPECT_STREQ(vartab_set_by_name(t, "Q", one, 1, &v), "Name not found");
}

NAMED_SUITE(Lookup);

} // namespace
