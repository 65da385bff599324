// Setting values by name: the leaf takes the value, an Integer reshapes the arrays it
// dimensions, and only what changed reaches the host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/support/named_hooks.h"
#include "tests/support/named_tables.h"
#include "vartab/internal.h"

namespace {

class SetByName : public NamedTablesTest {};

const int32_t first[] = {1};

TEST_P(SetByName, EachKindIsStoredAndPushedOnce) {
    const vartab_handle t = table(
        {{"I", T_INT, SCALAR, 0, 1}, {"R", T_REAL, SCALAR, 0, 2}, {"C", T_CHAR, SCALAR, 0, 3}}, {1},
        {1.0});
    const int32_t i = -40;
    const double r = 0.25;
    ASSERT_EQ(vartab_set_by_name_one_based(t, "I", first, 1, &i), nullptr);
    ASSERT_EQ(vartab_set_by_name_one_based(t, "R", first, 1, &r), nullptr);
    ASSERT_EQ(vartab_set_by_name_one_based(t, "C", first, 1, "abc "), nullptr);
    EXPECT_EQ(value_stores(),
              (std::vector<value_store_call>{
                  {1, 0, 0, true, "-40"}, {1, 1, 0, true, "0.25"}, {1, 2, 0, true, "abc "}}));
    EXPECT_EQ(vartab_one_based, 0);
    clear_records();
    // The same real again: the table's copy holds it, but the host's may not; only it is
    // pushed, once.
    ASSERT_EQ(vartab_set_by_name(t, "R", first, 1, &r), nullptr);
    EXPECT_EQ(value_stores(), (std::vector<value_store_call>{{1, 1, 0, true, "0.25"}}));
    clear_records();
    ASSERT_EQ(vartab_set_by_name(t, "I", first, 1, &i), nullptr);
    EXPECT_EQ(value_stores(), (std::vector<value_store_call>{{1, 0, 0, true, "-40"}}));
}

TEST_P(SetByName, ATextReplacesThePreviousCopy) {
    const vartab_handle t = table({{"C", T_CHAR, SCALAR, 0, 1}});
    ASSERT_EQ(vartab_set_by_name(t, "C", first, 1, "first"), nullptr);
    const int64_t live = live_blocks();
    ASSERT_EQ(vartab_set_by_name(t, "C", first, 1, "second one"), nullptr);
    ASSERT_EQ(vartab_set_by_name(t, "C", first, 1, "second one"), nullptr);
    EXPECT_EQ(live_blocks(), live); // exactly one copy, whatever its length
    // The same text again is a new copy, so it is pushed again.
    ASSERT_EQ(value_stores().size(), 3u);
    EXPECT_EQ(value_stores()[2], (value_store_call{1, 2, 0, true, "second one"}));
}

TEST_P(SetByName, AnIntegerDimensioningALaterArrayReshapesIt) {
    // K dimensions X; J, in the Struct S, dimensions Y declared after it in S.
    const vartab_handle t = table({{"K", T_INT, SCALAR, 0, 1},
                                   {"X", T_REAL, 0, 0, 1},
                                   {"S", T_STRUCT, SCALAR, 0, 1},
                                   {"J", T_INT, SCALAR, 1, 1},
                                   {"Y", T_REAL, 3, 1, 1},
                                   {"Z", T_REAL, SCALAR, 0, 1}},
                                  {5, 2}, {10, 11, 12, 13, 14, 20, 21, 30});
    EXPECT_EQ(vartab_element_count(t, "X", nullptr, 0), 5);
    const int32_t three = 3;
    ASSERT_EQ(vartab_set_by_name_one_based(t, "K", first, 1, &three), nullptr);
    EXPECT_EQ(vartab_element_count(t, "X", nullptr, 0), 3);
    // K's slot first, then the real array shrinks from 8 to 6: the notice, then the two
    // positions that fell off are cleared, then the values that moved are pushed.
    const std::vector<value_store_call> stores = value_stores();
    ASSERT_GE(stores.size(), 3u);
    const std::vector<value_store_call> head(stores.begin(), stores.begin() + 3);
    EXPECT_EQ(head, (std::vector<value_store_call>{
                        {1, 0, 0, true, "3"}, {1, 1, 6, false, ""}, {1, 1, 7, false, ""}}));
    EXPECT_EQ(slot_notices(), (std::vector<slot_notice_call>{{1, 1, 6}}));
    EXPECT_EQ(slot_of(t, "Z", {}), "1:5");
    const void* ref = nullptr;
    int32_t kind = -1;
    const int32_t last = 2;
    ASSERT_EQ(vartab_value_by_name(t, "X", &last, 1, &ref, &kind), nullptr);
    EXPECT_EQ(*static_cast<const double*>(ref), 12); // the elements that remain keep values

    const int32_t four = 4;
    ASSERT_EQ(vartab_set_by_name_one_based(t, "J", first, 1, &four), nullptr);
    EXPECT_EQ(vartab_element_count(t, "Y", nullptr, 0), 4);
    EXPECT_EQ(slot_of(t, "Z", {}), "1:7");
    const int32_t negative = -3; // counts as no elements
    ASSERT_EQ(vartab_set_by_name_one_based(t, "J", first, 1, &negative), nullptr);
    EXPECT_EQ(vartab_element_count(t, "Y", nullptr, 0), -1);
    EXPECT_EQ(slot_of(t, "Z", {}), "1:3");
}

TEST_P(SetByName, AMemberOfALaterElementIsSet) {
    set_size_answer(COMPONENTS, 3);
    const vartab_handle t = table({{"S", T_STRUCT, COMPONENTS, 0, 1}, {"M", T_REAL, SCALAR, 1, 1}});
    const double v = 7.5;
    const int32_t third[] = {3};
    ASSERT_EQ(vartab_set_by_name_one_based(t, "M", third, 1, &v), nullptr);
    EXPECT_EQ(value_stores(), (std::vector<value_store_call>{{1, 1, 2, true, "7.5"}}));
    const int32_t beyond[] = {4};
    EXPECT_STREQ(vartab_set_by_name_one_based(t, "M", beyond, 1, &v), "Name not found");
}

TEST_P(SetByName, AValueOfAnotherKindChangesNothing) {
    const vartab_handle t =
        table({{"R", T_REAL, SCALAR, 0, 1}, {"I", T_INT, SCALAR, 0, 1}}, {4}, {1.5});
    const int32_t i = 9;
    EXPECT_STREQ(vartab_set_kind_by_name_one_based(t, "R", first, 1, T_INT, &i),
                 "Value of another kind");
    EXPECT_STREQ(vartab_set_kind_by_name_one_based(t, "I", first, 1, T_CHAR, "x"),
                 "Value of another kind");
    EXPECT_EQ(vartab_one_based, 0);
    EXPECT_TRUE(value_stores().empty());
    const void* ref = nullptr;
    int32_t kind = -1;
    ASSERT_EQ(vartab_value_by_name(t, "R", nullptr, 0, &ref, &kind), nullptr);
    EXPECT_EQ(*static_cast<const double*>(ref), 1.5);
    EXPECT_EQ(vartab_set_kind_by_name_one_based(t, "I", first, 1, T_INT, &i), nullptr);
}

TEST_P(SetByName, AScalarIgnoresNumbersButTheListIsNeeded) {
    const vartab_handle t = table({{"R", T_REAL, SCALAR, 0, 1}});
    const double v = 1.25;
    const int32_t any[] = {-99};
    EXPECT_EQ(vartab_set_by_name(t, "R", any, 1, &v), nullptr);
    EXPECT_STREQ(vartab_set_by_name(t, "R", nullptr, 0, &v), "Missing information");
}

TEST_P(SetByName, ATextThatCannotBeCopiedChangesNothing) {
    const vartab_handle t = table({{"C", T_CHAR, SCALAR, 0, 1}});
    ASSERT_EQ(vartab_set_by_name(t, "C", first, 1, "kept"), nullptr);
    clear_records();
    fail_allocations_after(0);
    EXPECT_STREQ(vartab_set_by_name(t, "C", first, 1, "lost"), "Out of memory");
    fail_allocations_after(-1);
    EXPECT_TRUE(value_stores().empty());
    const void* ref = nullptr;
    int32_t kind = -1;
    ASSERT_EQ(vartab_value_by_name(t, "C", nullptr, 0, &ref, &kind), nullptr);
    EXPECT_STREQ(static_cast<const char*>(ref), "kept");
}

TEST_P(SetByName, AnIntegerSetThatRunsOutOfMemoryAnswersSo) {
    // Growing X from 2 to 6 elements needs new nodes; with every allocation failing the value
    // is kept but the answer reports the shortage, and the next set completes the layout.
    const vartab_handle t =
        table({{"K", T_INT, SCALAR, 0, 1}, {"X", T_REAL, 0, 0, 1}}, {2}, {1, 2});
    const int32_t six = 6;
    fail_allocations_after(0);
    EXPECT_STREQ(vartab_set_by_name(t, "K", first, 1, &six), "Out of memory");
    fail_allocations_after(-1);
    EXPECT_EQ(vartab_set_by_name(t, "K", first, 1, &six), nullptr);
    EXPECT_EQ(vartab_element_count(t, "X", nullptr, 0), 6);
    EXPECT_EQ(vartab_kind_count(t, T_REAL), 6);
}

// The in-place set reports the slot it pushed alone, which is the slot the lookup answers; a
// set it does not push alone (another kind, an Integer, a text, no index) reports none. A NaN is
// a value like any other: its set is pushed alone, and so is its second.
TEST_P(SetByName, ASetInPlaceReportsOnlyTheSlotItPushedAlone) {
    const vartab_handle t = table({{"I", T_INT, SCALAR, 0, 1},
                                   {"A", T_REAL, SCALAR, 0, 1},
                                   {"X", T_REAL, 0, 0, 1},
                                   {"C", T_CHAR, SCALAR, 0, 1},
                                   {"B", T_REAL, SCALAR, 0, 1}},
                                  {3}, {1, 2, 3, 4, 5});
    const double real = 2.5, nan = std::nan("");
    const int32_t seven = 7;
    struct set_case {
        const char* name;
        int32_t element;
        int32_t kind;
        const void* value;
        const char* answer;
        bool reported; // when indexed: the slot that slot_of answers
    } cases[] = {
        {"A", 1, T_REAL, &real, "ok", true},
        {"A", 1, T_REAL, &real, "ok", true}, // the value it holds
        {"B", 1, T_REAL, &real, "ok", true},
        {"X", 3, T_REAL, &real, "ok", true},
        {"X", 9, T_REAL, &real, "Name not found", false},
        {"I", 1, T_REAL, &real, "Value of another kind", false},
        {"I", 1, T_INT, &seven, "ok", false},
        {"C", 1, T_CHAR, "text", "ok", false},
        {"A", 1, T_REAL, &nan, "ok", true},
        {"A", 1, T_REAL, &nan, "ok", true},
        {"B", 1, T_REAL, &real, "ok", true},
    };
    for (const int32_t mode : {VARTAB_LOOKUP_INDEXED, VARTAB_LOOKUP_PLAIN}) {
        vartab_set_lookup_mode(mode);
        for (const set_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.element) + " mode " +
                         std::to_string(mode));
            int32_t position = -2;
            const char* m = vartab_set_kind_by_name_n_at_one_based(
                t, c.name, std::strlen(c.name), &c.element, 1, c.kind, c.value, &position);
            EXPECT_STREQ(m == nullptr ? "ok" : m, c.answer);
            const bool reported = c.reported && mode == VARTAB_LOOKUP_INDEXED;
            EXPECT_EQ(position < 0 ? "none" : "1:" + std::to_string(position),
                      reported ? slot_of(t, c.name, {c.element}, true) : "none");
            // A caller that wants no position gets the same answer.
            m = vartab_set_kind_by_name_n_at_one_based(t, c.name, std::strlen(c.name), &c.element,
                                                       1, c.kind, c.value, nullptr);
            EXPECT_STREQ(m == nullptr ? "ok" : m, c.answer);
        }
    }
    vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
}

NAMED_SUITE(SetByName);

} // namespace
