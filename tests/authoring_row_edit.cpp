// Row editing and validation: the cell setter per column with its messages and repairs, the
// name rules, and the row and form checks.
#include "authoring_fixture.h"

using namespace authoring_test;

namespace {

const std::string msg_chars = "Variable are limited to letters, digits, and '_'.\n\n"
                              "Please check the variable and enter again.";
const std::string msg_start = "Variable must begin with a letter or '_'.\n\n"
                              "Please check the variable and enter again.";
const std::string msg_depth = "Invalid depth.\n\nSetting depth to default value";
const std::string msg_missing = "Parent of this row is missing, must set the depth to 0";

TEST(AuthoringSetCell, NameIsUpperCasedInTheCallersTextToo) {
    table_guard g{make_table({{"", 1, -1, 0, 1}})};
    in_text v("abc_1");
    EXPECT_EQ(take(vartab_set_cell(g.t, 0, 0, v.get())), std::nullopt);
    EXPECT_STREQ(v.t.text, "ABC_1");
    EXPECT_STREQ(row(g.t, 0)->name, "ABC_1");
}

TEST(AuthoringSetCell, NameMessagesClearTheName) {
    struct {
        const char* text;
        std::optional<std::string> message;
        const char* stored;
    } cases[] = {
        {"1ABC", msg_start, ""},      {"A-B", msg_chars, ""},       {"A B", msg_chars, ""},
        {"\xC3\xA9T", msg_start, ""}, {"_X9", std::nullopt, "_X9"}, {"", std::nullopt, ""},
        {nullptr, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        table_guard g{make_table({{"OLD", 1, -1, 0, 1}})};
        EXPECT_EQ(set_cell(g.t, 0, 0, c.text), c.message) << (c.text ? c.text : "(none)");
        EXPECT_STREQ(row(g.t, 0)->name, c.stored);
    }
}

// Names longer than the 19 characters a row holds are cut, never written past the field; a
// bad character beyond the cut is still refused.
TEST(AuthoringSetCell, LongNamesAreCutToNineteenCharacters) {
    table_guard g{make_table({{"", 1, -1, 0, 1}, {"", 1, -1, 0, 1}})};
    const std::string long_name(300, 'q');
    EXPECT_EQ(set_cell(g.t, 0, 0, long_name.c_str()), std::nullopt);
    EXPECT_EQ(std::string(row(g.t, 0)->name), std::string(19, 'Q'));
    EXPECT_EQ(row(g.t, 0)->type, 1); // the next field is untouched
    // Cut to the same 19 characters as row 0: a repeat.
    EXPECT_EQ(set_cell(g.t, 0, 1, (std::string(19, 'Q') + "R").c_str()), "Variable already exists");
    EXPECT_EQ(set_cell(g.t, 0, 1, (std::string(25, 'A') + "-").c_str()), msg_chars);
    EXPECT_STREQ(row(g.t, 1)->name, "");
    EXPECT_EQ(set_cell(g.t, 0, 1, std::string(20, 'B').c_str()), std::nullopt);
    EXPECT_EQ(std::string(row(g.t, 1)->name), std::string(19, 'B'));
}

TEST(AuthoringSetCell, RepeatedNamesAgainstEarlierRowsOnly) {
    table_guard g{make_table({{"X", 1, -1, 0, 1}, {"", 1, -1, 0, 1}})};
    EXPECT_EQ(set_cell(g.t, 0, 1, "x"), "Variable already exists");
    EXPECT_STREQ(row(g.t, 1)->name, "");
    // The first row may take the name of a later one; the row check then flags the later one.
    std::strcpy(row(g.t, 0)->name, "Y");
    std::strcpy(row(g.t, 1)->name, "X");
    EXPECT_EQ(set_cell(g.t, 0, 0, "X"), std::nullopt);
    EXPECT_EQ(take(vartab_check_row(g.t, 0)), "");
    EXPECT_EQ(take(vartab_check_row(g.t, 1)), "Invalid variable name");
}

TEST(AuthoringSetCell, TypeDimensionAndIo) {
    table_guard g{make_table({{"N", 0, -1, 0, 1}, {"R", 1, -1, 0, 1}, {"V", 1, -1, 0, 1}})};
    struct {
        int32_t column;
        const char* text;
        std::optional<std::string> message;
        int32_t var_row::*field;
        int32_t expected;
    } cases[] = {
        {1, "Char", std::nullopt, &var_row::type, 2},
        {1, "Struct", std::nullopt, &var_row::type, 3},
        {1, "integer", "Invalid type.\n\nType will remain unchanged.", &var_row::type, 3},
        {1, nullptr, "Invalid type.\n\nType will remain unchanged.", &var_row::type, 3},
        {1, "Integer", std::nullopt, &var_row::type, 0},
        {2, "Material Outlet", std::nullopt, &var_row::dimension, -24},
        {2, "N", std::nullopt, &var_row::dimension, 0},
        {2, "R", "Invalid dimension.\n\nDimension unchanged.", &var_row::dimension, 0},
        {2, "", "Invalid dimension.\n\nDimension unchanged.", &var_row::dimension, 0},
        {2, "Scalar", std::nullopt, &var_row::dimension, -1},
        {4, "Both", std::nullopt, &var_row::io, 3},
        {4, "both", "Invalid IO,\n\nsetting to default (Input Only)", &var_row::io, 1},
        {4, "Output Only", std::nullopt, &var_row::io, 2},
        {4, nullptr, "Invalid IO,\n\nsetting to default (Input Only)", &var_row::io, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(set_cell(g.t, c.column, 2, c.text), c.message)
            << c.column << " " << (c.text ? c.text : "(none)");
        EXPECT_EQ(row(g.t, 2)->*c.field, c.expected) << c.column << " " << (c.text ? c.text : "");
    }
}

TEST(AuthoringSetCell, DepthAndParentLinks) {
    // P (Struct, 0), Q (Real, 0), R: the search for R's parent passes over Q to P.
    table_guard g{make_table({{"P", 3, -1, 0, 1}, {"Q", 1, -1, 0, 1}, {"R", 1, -1, 0, 1}})};
    EXPECT_EQ(set_cell(g.t, 3, 2, "1"), std::nullopt);
    EXPECT_EQ(row(g.t, 2)->depth, 1);
    EXPECT_EQ(row(g.t, 2)->parent_id, 0);
    // No Struct at depth 1 above: depth 2 without a parent, reported by the row check only.
    EXPECT_EQ(set_cell(g.t, 3, 2, "2"), std::nullopt);
    EXPECT_EQ(row(g.t, 2)->depth, 2);
    EXPECT_EQ(row(g.t, 2)->parent_id, -50);
    EXPECT_EQ(take(vartab_check_row(g.t, 2)), msg_missing);

    for (const char* text : {"", static_cast<const char*>(nullptr), "0", "000"}) {
        row(g.t, 2)->depth = 1;
        row(g.t, 2)->parent_id = 0;
        EXPECT_EQ(set_cell(g.t, 3, 2, text), std::nullopt);
        EXPECT_EQ(row(g.t, 2)->depth, 0);
        EXPECT_EQ(row(g.t, 2)->parent_id, -50);
    }
    // Refused depths (a sign, other characters, beyond 32 bits, deeper than a tree holds,
    // positive on the first row) give the message and, as it says, the default: top level
    // without a parent.
    const std::string too_deep = std::to_string(VARTAB_MAX_DEPTH);
    struct {
        int32_t row;
        const char* text;
    } refused[] = {{2, "-1"},
                   {2, "+1"},
                   {2, "1x"},
                   {2, "99999999999"},
                   {2, "4294967297"},
                   {0, "1"},
                   {2, too_deep.c_str()}};
    for (const auto& c : refused) {
        row(g.t, c.row)->depth = 1;
        row(g.t, c.row)->parent_id = 0;
        EXPECT_EQ(set_cell(g.t, 3, c.row, c.text), msg_depth) << c.text;
        EXPECT_EQ(row(g.t, c.row)->depth, 0) << c.text;
        EXPECT_EQ(row(g.t, c.row)->parent_id, -50) << c.text;
    }
}

TEST(AuthoringSetCell, RowsAndColumnsOutsideTheForm) {
    table_guard g{make_table({{"A", 1, -1, 0, 1}})};
    EXPECT_EQ(set_cell(g.t, 0, 1, "B"), "Invalid row number");
    EXPECT_EQ(set_cell(g.t, 0, -1, "B"), "Invalid row number");
    EXPECT_EQ(set_cell(g.t, 5, 0, "B"), "");
    EXPECT_EQ(set_cell(g.t, -3, 0, "B"), "");
    EXPECT_STREQ(row(g.t, 0)->name, "A");
    EXPECT_EQ(set_cell(0, 0, 0, "B"), std::nullopt);
    table_guard empty{vartab_create(1)};
    EXPECT_EQ(set_cell(empty.t, 0, 0, "B"), "Invalid row number");
}

TEST(AuthoringNames, CodesAndCharacterClasses) {
    table_guard g{make_table({{"A", 1, -1, 0, 1}, {"", 1, -1, 0, 1}, {"B", 1, -1, 0, 1}})};
    EXPECT_EQ(vartab_check_name(g.t, "A", 0), 0);
    EXPECT_EQ(vartab_check_name(g.t, "A", 1), 1);
    EXPECT_EQ(vartab_check_name(g.t, "B", 2), 0);
    EXPECT_EQ(vartab_check_name(g.t, "B", 3), 1);
    EXPECT_EQ(vartab_check_name(g.t, "B", 99), 1);
    EXPECT_EQ(vartab_check_name(g.t, "", 1), 2);
    EXPECT_EQ(vartab_check_name(g.t, nullptr, 1), 2);
    EXPECT_EQ(vartab_check_name(g.t, "9A", 1), 5);
    EXPECT_EQ(vartab_check_name(g.t, "A.B", 1), 4);
    EXPECT_EQ(vartab_check_name(0, "A", 1), -1);
    table_guard empty{vartab_create(1)};
    EXPECT_EQ(vartab_check_name(empty.t, "A", 0), -1);

    for (int c = 0; c < 256; ++c) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        EXPECT_EQ(vartab_is_name_start(c), letter ? 1 : 0) << c;
        EXPECT_EQ(vartab_is_name_char(c), letter || digit ? 1 : 0) << c;
    }
    EXPECT_EQ(vartab_is_name_char(-1), 0);
}

TEST(AuthoringCheckRow, RepairsParentLinks) {
    // S0 (Struct, 0), T (Real, 0), S1 (Struct, 0), M (Real, 1).
    table_guard g{make_table(
        {{"S0", 3, -1, 0, 1}, {"T", 1, -1, 0, 1}, {"S1", 3, -1, 0, 1}, {"M", 1, -1, 1, 1}})};
    var_row* m = row(g.t, 3);
    struct {
        int32_t parent_before;
        int32_t parent_after;
    } cases[] = {
        {-50, 2}, // no link: the nearest Struct one level up
        {77, 2},  // dangling link
        {1, 2},   // linked to a Real row
        {0, 0},   // linked to a fitting Struct further up: kept
    };
    for (const auto& c : cases) {
        m->parent_id = c.parent_before;
        EXPECT_EQ(take(vartab_check_row(g.t, 3)), "") << c.parent_before;
        EXPECT_EQ(m->parent_id, c.parent_after) << c.parent_before;
    }
    // A parent at the wrong depth with no replacement.
    row(g.t, 2)->depth = 1;
    row(g.t, 0)->type = 1;
    m->parent_id = 2;
    EXPECT_EQ(take(vartab_check_row(g.t, 3)),
              "Depth of this row is not compatible with its parent.");
    EXPECT_EQ(m->parent_id, -50);
    // A parent that is not a Struct with no replacement.
    row(g.t, 2)->depth = 0;
    row(g.t, 2)->type = 0;
    m->parent_id = 2;
    EXPECT_EQ(take(vartab_check_row(g.t, 3)), "Parent of this row must has type Struct.");
    EXPECT_EQ(m->parent_id, -50);
    EXPECT_EQ(take(vartab_check_row(g.t, 3)), msg_missing);
}

TEST(AuthoringCheckRow, NamesPositionsAndMissingTables) {
    table_guard g{make_table({{"", 1, -1, 0, 1}, {"9X", 1, -1, 0, 1}, {"OK", 1, -1, -4, 1}})};
    EXPECT_EQ(take(vartab_check_row(g.t, 0)), "Invalid variable name");
    EXPECT_EQ(take(vartab_check_row(g.t, 1)), "Invalid variable name");
    EXPECT_EQ(take(vartab_check_row(g.t, 2)), ""); // depth 0 or less passes
    EXPECT_EQ(take(vartab_check_row(g.t, 3)), "Invalid row number");
    EXPECT_EQ(take(vartab_check_row(g.t, -1)), "Invalid row number");
    EXPECT_EQ(take(vartab_check_row(0, 0)), std::nullopt);
}

TEST(AuthoringCheckForm, ResultOfTheLastRow) {
    table_guard g{make_table({{"A", 1, -1, 0, 1}, {"", 1, -1, 0, 1}, {"C", 1, -1, 0, 1}})};
    EXPECT_EQ(take(vartab_check_form(g.t)), "");
    std::strcpy(row(g.t, 2)->name, "A");
    EXPECT_EQ(take(vartab_check_form(g.t)), "Invalid variable name");
    // Every row is visited: the parent link of a middle row is repaired too.
    table_guard h{make_table({{"S", 3, -1, 0, 1}, {"M", 1, -1, 1, 1}, {"Z", 1, -1, 0, 1}})};
    EXPECT_EQ(take(vartab_check_form(h.t)), "");
    EXPECT_EQ(row(h.t, 1)->parent_id, 0);
    table_guard empty{vartab_create(1)};
    EXPECT_EQ(take(vartab_check_form(empty.t)), "Empty form");
    EXPECT_EQ(take(vartab_check_form(0)), std::nullopt);
}

TEST(AuthoringFindRow, ExactNames) {
    table_guard g{make_table({{"A", 1, -1, 0, 1}, {"AB", 1, -1, 0, 1}, {"AB", 1, -1, 0, 1}})};
    EXPECT_EQ(vartab_find_row(g.t, "AB"), 1);
    EXPECT_EQ(vartab_find_row(g.t, "ab"), -1);
    EXPECT_EQ(vartab_find_row(g.t, "A"), 0);
    EXPECT_EQ(vartab_find_row(g.t, ""), -1);
    EXPECT_EQ(vartab_find_row(g.t, std::string(40, 'A').c_str()), -1);
    EXPECT_EQ(vartab_find_row(g.t, nullptr), -1);
    EXPECT_EQ(vartab_find_row(0, "A"), -1);
}

TEST(AuthoringTexts, ReleaseSetClearUpper) {
    vartab_text t{0, nullptr};
    vartab_set_text(&t, "mixed Case 9");
    ASSERT_NE(t.text, nullptr);
    EXPECT_EQ(t.owned, 1);
    EXPECT_EQ(vartab_upper_text(&t), 13);
    EXPECT_STREQ(t.text, "MIXED CASE 9");
    vartab_release_text(&t);
    EXPECT_EQ(t.text, nullptr);
    vartab_release_text(&t); // twice is harmless

    char mine[] = "keep";
    vartab_text borrowed{0, mine};
    vartab_release_text(&borrowed); // owned 0: not freed, just dropped
    EXPECT_EQ(borrowed.text, nullptr);
    vartab_text cleared{1, mine};
    vartab_clear_text(&cleared);
    EXPECT_EQ(cleared.text, nullptr);
    EXPECT_EQ(vartab_upper_text(&cleared), 0);
    vartab_text empty{0, nullptr};
    vartab_set_text(&empty, nullptr);
    EXPECT_EQ(empty.text, nullptr);
}

} // namespace
