// Code texts: conversions in both directions, the display text of every form cell (with the
// repair of a dangling dimension), and the choice lists.
#include "authoring_fixture.h"

using namespace authoring_test;

namespace {

// Checks the conversions between the codes kept in a table's rows and the texts shown for them.
// The tests build small tables under a table_guard, pass texts in through in_text and read results
// through take, which tells a missing text (nullopt) from an empty one. A row's dimension is
// either a negative built-in code or the id of another row, and ids stay with their rows when a
// deletion moves the positions.
int32_t code_of(int32_t (*fn)(const vartab_text*), const char* text) {
    in_text v(text);
    return fn(v.get());
}

// Names match exactly, case included, and -1000 answers what does not convert. For a depth, a
// missing or empty text is 0, but a sign, a trailing letter or a value above INT32_MAX is refused.
TEST(AuthoringCodeTexts, TextToCode) {
    struct {
        int32_t (*fn)(const vartab_text*);
        const char* text;
        int32_t code;
    } cases[] = {
        {vartab_type_code, "Integer", 0},
        {vartab_type_code, "Struct", 3},
        {vartab_type_code, "integer", -1000},
        {vartab_type_code, nullptr, -1000},
        {vartab_io_code, "Input Only", 1},
        {vartab_io_code, "Both", 3},
        {vartab_io_code, "Input only", -1000},
        {vartab_io_code, nullptr, -1000},
        {vartab_depth_value, "12", 12},
        {vartab_depth_value, "1x", -1000},
        {vartab_depth_value, "", 0},
        {vartab_depth_value, nullptr, 0},
        {vartab_depth_value, "-1", -1000},
        {vartab_depth_value, "2147483647", 2147483647},
        {vartab_depth_value, "2147483648", -1000},
        {vartab_depth_value, "99999999999999999999", -1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(code_of(c.fn, c.text), c.code) << (c.text ? c.text : "");
    // Here the vartab_text pointer itself is null, with no in_text around it.
    EXPECT_EQ(vartab_type_code(nullptr), -1000);
}

TEST(AuthoringCodeTexts, DimensionCodes) {
    table_guard g{make_table({{"R", 1, -1, 0, 1}, {"N", 0, -1, 0, 1}, {"N", 0, -1, 0, 1}})};
    vartab_delete_row(g.t, 0); // ids 1 and 2 at positions 0 and 1
    const char* texts[] = {"Scalar",      "Components", "Inlet",  "Material Inlet",
                           "Heat Inlet",  "Work Inlet", "Outlet", "Material Outlet",
                           "Heat Outlet", "Work Outlet"};
    // In the same order as the texts; each outlet code is its inlet's less 10, as -13 and -23 for
    // the plain ones.
    const int32_t codes[] = {-1, -2, -13, -14, -15, -16, -23, -24, -25, -26};
    for (int i = 0; i < 10; ++i) {
        in_text v(texts[i]);
        EXPECT_EQ(vartab_dimension_code(g.t, v.get()), codes[i]);
        EXPECT_EQ(take(vartab_dimension_text(g.t, codes[i])), texts[i]);
    }
    in_text n("N"), r("R"), empty(""), none(nullptr), longer(std::string(25, 'N').c_str());
    EXPECT_EQ(vartab_dimension_code(g.t, n.get()), 1); // the first Integer row of that name
    // Position 0 holds id 1. Once it is a Real row named R, the search for N passes on to the row
    // at position 1 and answers its id, 2.
    std::strcpy(row(g.t, 0)->name, "R");
    row(g.t, 0)->type = 1;
    EXPECT_EQ(vartab_dimension_code(g.t, n.get()), 2);
    EXPECT_EQ(vartab_dimension_code(g.t, r.get()), -1000); // a Real row does not count
    EXPECT_EQ(vartab_dimension_code(g.t, empty.get()), -1000);
    EXPECT_EQ(vartab_dimension_code(g.t, none.get()), -1000);
    EXPECT_EQ(vartab_dimension_code(g.t, longer.get()), -1000);
    EXPECT_EQ(vartab_dimension_code(0, n.get()), -1000);
    table_guard bare{vartab_create(1)};
    EXPECT_EQ(vartab_dimension_code(bare.t, n.get()), -1000);

    // Code to text has no type test: a Real row's id gives its name.
    EXPECT_EQ(take(vartab_dimension_text(g.t, 1)), "R");
    // A code that names nothing gives an empty text; only the null table below gives no text at
    // all.
    EXPECT_EQ(take(vartab_dimension_text(g.t, 0)), ""); // deleted row
    EXPECT_EQ(take(vartab_dimension_text(g.t, -7)), "");
    EXPECT_EQ(take(vartab_dimension_text(0, -1)), std::nullopt);
}

TEST(AuthoringCodeTexts, CodeToText) {
    EXPECT_EQ(take(vartab_type_text(0)), "Integer");
    EXPECT_EQ(take(vartab_type_text(3)), "Struct");
    // An unknown type code reads as Real, while an unknown input/output code gives an empty text.
    EXPECT_EQ(take(vartab_type_text(7)), "Real");
    EXPECT_EQ(take(vartab_type_text(-1)), "Real");
    EXPECT_EQ(take(vartab_io_text(2)), "Output Only");
    EXPECT_EQ(take(vartab_io_text(0)), "");
    EXPECT_EQ(take(vartab_number_text(0)), "0");
    EXPECT_EQ(take(vartab_number_text(-42)), "-42");
    // The magnitude 2147483648 does not fit an int32_t, so a conversion that simply negated the
    // number would overflow.
    EXPECT_EQ(take(vartab_number_text(INT32_MIN)), "-2147483648");
    EXPECT_EQ(take(vartab_number_text(INT32_MAX)), "2147483647");

    table_guard g{make_table({{"A", 1, -1, 0, 1}, {"B", 1, -1, 0, 1}})};
    const var_table* t = table_of(g.t);
    EXPECT_EQ(take(vartab_row_name_text(t, 1)), "B");
    EXPECT_EQ(take(vartab_row_name_text(t, 9)), "");
    // A null table answers an empty text, but a table fresh from vartab_create, with no rows
    // added, answers none.
    EXPECT_EQ(take(vartab_row_name_text(nullptr, 1)), "");
    table_guard bare{vartab_create(1)};
    EXPECT_EQ(take(vartab_row_name_text(table_of(bare.t), 0)), std::nullopt);
    // Every returned text is the holder's heap copy.
    vartab_text owned = vartab_type_text(1);
    // The flag marks a text that its holder must give back with vartab_release_text.
    EXPECT_EQ(owned.owned, 1);
    vartab_release_text(&owned);
}

TEST(AuthoringCellText, EveryColumn) {
    table_guard g{make_table(
        {{"N", 0, -1, 0, 1}, {"S", 3, -13, 0, 2}, {"X", 7, 0, 2, 3}, {"Y", 2, -2, 1, 9}})};
    // The last two rows carry codes outside the lists: type 7 shows an empty cell here, though
    // vartab_type_text(7) says Real, and input/output code 9 is empty too. X has dimension 0, the
    // id of N, so its cell shows that row's name.
    struct {
        int32_t row;
        const char* texts[6];
    } cases[] = {
        {0, {"N", "Integer", "Scalar", "0", "Input Only", ""}},
        {1, {"S", "Struct", "Inlet", "0", "Output Only", ""}},
        {2, {"X", "", "N", "2", "Both", ""}},
        {3, {"Y", "Char", "Components", "1", "", ""}},
        {4, {"", "Real", "Scalar", "0", "Input Only", ""}}, // the blank new row
    };
    for (const auto& c : cases)
        for (int col = 0; col < 6; ++col)
            EXPECT_EQ(take(vartab_cell_text(g.t, col, c.row)), c.texts[col]) << c.row << "/" << col;
    // Four rows make position 4 the blank new row, so 5 is the first position past the end.
    EXPECT_EQ(take(vartab_cell_text(g.t, 0, 5)), std::nullopt);
    EXPECT_EQ(take(vartab_cell_text(g.t, 0, -1)), std::nullopt);
    EXPECT_EQ(take(vartab_cell_text(0, 0, 0)), std::nullopt);
    table_guard bare{vartab_create(1)};
    EXPECT_EQ(take(vartab_cell_text(bare.t, 0, 0)), std::nullopt);
}

TEST(AuthoringCellText, DanglingDimensionShowsScalarAndIsRepaired) {
    table_guard g{make_table({{"N", 0, -1, 0, 1}, {"", 0, -1, 0, 1}, {"A", 1, 0, 0, 1}})};
    // A moves to position 1 and the nameless row, id 1, to position 0. A's dimension still holds
    // id 0, which no row has any more.
    vartab_delete_row(g.t, 0); // A now names a deleted row
    EXPECT_EQ(take(vartab_cell_text(g.t, 2, 1)), "Scalar");
    // Reading the cell writes to the table: the dangling code is replaced by -1, Scalar. The later
    // cases therefore set a bad code again before each read.
    EXPECT_EQ(row(g.t, 1)->dimension, -1);
    row(g.t, 1)->dimension = 1; // a row without a name
    EXPECT_EQ(take(vartab_cell_text(g.t, 2, 1)), "Scalar");
    EXPECT_EQ(row(g.t, 1)->dimension, -1);
    row(g.t, 1)->dimension = -7; // a code outside the table names no row either
    EXPECT_EQ(take(vartab_cell_text(g.t, 2, 1)), "Scalar");
    EXPECT_EQ(row(g.t, 1)->dimension, -1);
}

TEST(AuthoringChoices, CountsAndTexts) {
    // Integer N, Real X, Integer M, Real Y.
    table_guard g{make_table(
        {{"N", 0, -1, 0, 1}, {"X", 1, -1, 0, 1}, {"M", 0, -1, 0, 1}, {"Y", 1, -1, 0, 1}})};
    // Ten built-in dimensions plus the Integer rows above the given one: N and M for row 3 make
    // 12, N alone for row 1 makes 11, and row 0 has just the 10.
    EXPECT_EQ(vartab_choice_count(g.t, 2, 3), 12);
    EXPECT_EQ(take(vartab_choice_text(g.t, 2, 3, 10)), "N");
    // Choices number the Integer rows without gaps: X lies between N and M but takes no index.
    EXPECT_EQ(take(vartab_choice_text(g.t, 2, 3, 11)), "M");
    EXPECT_EQ(take(vartab_choice_text(g.t, 2, 3, 12)), "");
    EXPECT_EQ(vartab_choice_count(g.t, 2, 1), 11);
    EXPECT_EQ(take(vartab_choice_text(g.t, 2, 1, 11)), "");
    EXPECT_EQ(vartab_choice_count(g.t, 2, 0), 10);
    EXPECT_EQ(vartab_choice_count(g.t, 2, 4), 12); // blank new row: counted as row_count - 1
    EXPECT_EQ(vartab_choice_count(g.t, 2, 40), 12);
    EXPECT_EQ(vartab_choice_count(g.t, 2, -1), 0);
    EXPECT_EQ(vartab_choice_count(g.t, 1, 0), 4);
    EXPECT_EQ(vartab_choice_count(g.t, 4, 0), 3);
    // Columns 0 and 3, the name and the depth, have no choice list.
    EXPECT_EQ(vartab_choice_count(g.t, 0, 0), 0);
    EXPECT_EQ(vartab_choice_count(g.t, 3, 0), 0);
    EXPECT_EQ(vartab_choice_count(0, 1, 0), 0);

    const char* dims[] = {"Scalar",      "Components", "Inlet",  "Material Inlet",
                          "Heat Inlet",  "Work Inlet", "Outlet", "Material Outlet",
                          "Heat Outlet", "Work Outlet"};
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(take(vartab_choice_text(g.t, 2, 0, c)), dims[c]);
    const char* types[] = {"Integer", "Real", "Char", "Struct", ""};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(take(vartab_choice_text(g.t, 1, 0, c)), types[c]);
    const char* ios[] = {"Input Only", "Output Only", "Both", ""};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(take(vartab_choice_text(g.t, 4, 0, c)), ios[c]);
    EXPECT_EQ(take(vartab_choice_text(g.t, 2, 0, -1)), "");
    EXPECT_EQ(take(vartab_choice_text(g.t, 0, 0, 0)), "");
    // Position 4 would be the blank new row; 5 is past it, so even the fixed list of types gives
    // an empty text.
    EXPECT_EQ(take(vartab_choice_text(g.t, 1, 5, 0)), "");
    EXPECT_EQ(take(vartab_choice_text(g.t, 1, -1, 0)), "");
    EXPECT_EQ(take(vartab_choice_text(0, 1, 0, 0)), std::nullopt);

    // Every choice text is accepted back by the cell setter for its column.
    for (int32_t col : {1, 2, 4}) {
        // The count holds for the whole loop although the loop changes row 3, because that row's
        // dimension choices come from the rows above it. Column 1 runs first and leaves the row a
        // Struct for the other two.
        int32_t n = vartab_choice_count(g.t, col, 3);
        for (int32_t c = 0; c < n; ++c) {
            std::optional<std::string> text = take(vartab_choice_text(g.t, col, 3, c));
            // Stops the test before the dereference below when a choice has no text.
            ASSERT_TRUE(text);
            EXPECT_EQ(set_cell(g.t, col, 3, text->c_str()), std::nullopt) << *text;
            // Reading the cell back shows that the setter stored the code of this very choice; for
            // N and M that is a row's id.
            EXPECT_EQ(take(vartab_cell_text(g.t, col, 3)), *text);
        }
    }
}

} // namespace
