// vartab edit's form over loopback: the cell setter's answers and messages, the row checks, the
// editor's hints beside them, insert, delete and move, the form check, the views of a large
// form and the search by name.
#include "tests/edit/edit_fixture.h"

using nlohmann::json;

namespace {

constexpr const char* must_begin =
    "Variable must begin with a letter or '_'.\n\nPlease check the variable and enter again.";
constexpr const char* limited =
    "Variable are limited to letters, digits, and '_'.\n\nPlease check the variable and enter "
    "again.";
constexpr const char* bad_name = "Invalid variable name";

} // namespace

// Every column through the cell setter: the text the layer answers and its message, beside the
// row's own check.
TEST_F(Edit, EachColumnAnswersTheLayersTextAndMessage) {
    open("new.f");
    EXPECT_FALSE(form["on_disk"]);
    EXPECT_EQ(form["rows"], 0);
    const json state = ok("state", json::object());
    ASSERT_EQ(state["rows"].size(), 1u); // the blank new row alone
    EXPECT_EQ(state["rows"][0], (json{{"row", 0},
                                      {"blank", true},
                                      {"name", ""},
                                      {"type", "Real"},
                                      {"dimension", "Scalar"},
                                      {"depth", "0"},
                                      {"io", "Input Only"}}));
    EXPECT_EQ(form["function"]["written"], "NEW");
    EXPECT_EQ(state["choices"]["type"], (json{"Integer", "Real", "Char", "Struct"}));
    EXPECT_EQ(state["choices"]["io"], (json{"Input Only", "Output Only", "Both"}));

    struct cell_case {
        int row, column;
        const char* typed;
        const char* shown;
        const char* message;
    };
    const cell_case cases[] = {
        {0, 0, "nc", "NC", ""}, // the blank new row: a row is appended first
        {0, 1, "Integer", "Integer", ""},
        {1, 0, "1ABC", "", must_begin},
        {1, 0, "a-b", "", limited},
        {1, 0, "nc", "", "Variable already exists"},
        {1, 0, "profile", "PROFILE", ""},
        {1, 1, "real", "Real", "Invalid type.\n\nType will remain unchanged."},
        {1, 2, "NC", "NC", ""},
        {1, 2, "NOPE", "NC", "Invalid dimension.\n\nDimension unchanged."},
        {1, 3, "-1", "0", "Invalid depth.\n\nSetting depth to default value"},
        {1, 4, "both", "Input Only", "Invalid IO,\n\nsetting to default (Input Only)"},
        {1, 4, "Output Only", "Output Only", ""},
        {2, 0, "s", "S", ""},
        {2, 1, "Struct", "Struct", ""},
        {2, 2, "Outlet", "Outlet", ""},
        {3, 0, "tag", "TAG", ""},
        {3, 1, "Char", "Char", ""},
        {3, 3, "1", "1", ""},
    };
    for (const cell_case& c : cases) {
        const json reply = cell(c.row, c.column, c.typed);
        EXPECT_EQ(reply["cell"]["text"], c.shown) << c.row << "," << c.column << " " << c.typed;
        EXPECT_EQ(reply["cell"]["message"], c.message)
            << c.row << "," << c.column << " " << c.typed;
        if (*c.message) {
            EXPECT_EQ(blocks(c.row).at(0).at(0), c.message);
        }
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"NC", "PROFILE", "S", "TAG"}));
    EXPECT_TRUE(form["dirty"]);

    // A member without its Struct: the row check's message stands beside it.
    cell(4, 0, "x");
    cell(4, 3, "1");
    EXPECT_EQ(blocks(4), (std::vector<std::vector<std::string>>{}));
    cell(2, 1, "Real");
    EXPECT_EQ(blocks(3).at(0).at(0), "Parent of this row must has type Struct.");
    EXPECT_EQ(blocks(4).at(0).at(0), "Parent of this row must has type Struct.");

    // The dimension list: the ten host codes and the Integer rows before the row.
    const json list = ok("choices", {{"row", 1}, {"column", 2}})["choices"];
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[0], "Scalar");
    EXPECT_EQ(list[10], "NC");
    EXPECT_EQ(ok("choices", {{"row", 0}, {"column", 2}})["choices"].size(), 10u);
}

// The hints the editor adds under the layer's texts, which stay as they are; one failure is
// one block.
TEST_F(Edit, HintsNameTheFixBesideTheLayersTexts) {
    copy_fixture("mixer.f"); // NC FLOW T PROFILE STREAM(Struct) RATE(1) TAG(1)
    open("mixer.f");

    // A depth the row cannot have: the depths it can, and what each makes it a member of.
    cell(5, 3, "5");
    ASSERT_EQ(blocks(5).size(), 1u);
    EXPECT_EQ(blocks(5)[0].at(0), "Parent of this row is missing, must set the depth to 0");
    EXPECT_EQ(hints(5), (std::vector<std::string>{
                            "Depths accepted here: 0 (a top-level variable), 1 (a member of "
                            "STREAM, row 5)"}));
    cell(5, 3, "1");
    EXPECT_EQ(blocks(5).size(), 0u);

    // A duplicate made by renaming an earlier row to a later one's name: the later row is the
    // invalid one, and both rows say which row they share the name with.
    cell(2, 0, "RATE");
    EXPECT_EQ(blocks(2), (std::vector<std::vector<std::string>>{{}})); // a hint alone
    EXPECT_EQ(hints(2), (std::vector<std::string>{"Same name as row 6"}));
    EXPECT_EQ(blocks(5), (std::vector<std::vector<std::string>>{{bad_name}}));
    EXPECT_EQ(hints(5),
              (std::vector<std::string>{"Same name as row 3; nearest free name: RATE_2"}));
    cell(2, 0, "T");
    EXPECT_EQ(hints(5), (std::vector<std::string>{}));

    // A refused name stays in the cell as typed (marked), with the nearest valid name; the
    // setter's text and the row check are one block.
    json reply = cell(2, 0, "2bad");
    EXPECT_EQ(reply["cell"]["text"], "");
    EXPECT_EQ(reply["cell"]["typed"], "2BAD");
    EXPECT_EQ(rows[2]["name"], "");
    EXPECT_EQ(rows[2]["typed"], "2BAD");
    EXPECT_EQ(blocks(2), (std::vector<std::vector<std::string>>{{must_begin, bad_name}}));
    EXPECT_EQ(hints(2), (std::vector<std::string>{"Nearest valid name: _2BAD"}));
    cell(2, 0, "a-b");
    EXPECT_EQ(hints(2), (std::vector<std::string>{"Nearest valid name: A_B"}));
    // A name an earlier row holds: that row, and a free name.
    reply = cell(2, 0, "flow");
    EXPECT_EQ(reply["cell"]["typed"], "FLOW");
    EXPECT_EQ(hints(2),
              (std::vector<std::string>{"Same name as row 2; nearest free name: FLOW_2"}));
    // Corrected in place, the mark goes.
    cell(2, 0, "T");
    EXPECT_EQ(rows[2]["typed"], "");
    EXPECT_EQ(blocks(2).size(), 0u);

    // A name the source cannot hold (longer than 16 characters): the shortest that it can.
    cell(2, 0, "ABCDEFGHIJKLMNOPQR");
    ASSERT_EQ(blocks(2).size(), 1u);
    EXPECT_EQ(hints(2),
              (std::vector<std::string>{"Nearest name the source holds: ABCDEFGHIJKLMNOP"}));
}

// Insert, delete and move keep each row's identity: a dimension names its Integer row wherever
// it goes, and the layout panel follows.
TEST_F(Edit, InsertDeleteAndMoveAndTheLayoutFollows) {
    copy_fixture("mixer.f");
    open("mixer.f");
    EXPECT_EQ(names(),
              (std::vector<std::string>{"NC", "FLOW", "T", "PROFILE", "STREAM", "RATE", "TAG"}));
    EXPECT_EQ(slot_paths("real"),
              (std::vector<std::string>{"1:FLOW(0)", "2:T", "3:STREAM(0).RATE"}));

    const json values = {{"counts", {{"material_inlets", 2}}}, {"settings", {{"NC", 2}}}};
    EXPECT_EQ(slot_paths("real", values),
              (std::vector<std::string>{"1:FLOW(0)", "2:FLOW(1)", "3:T", "4:PROFILE(0)",
                                        "5:PROFILE(1)", "6:STREAM(0).RATE"}));
    EXPECT_EQ(layout()["counts"]["material_inlets"], 2);

    // A Real inserted in the middle moves every real slot after it.
    ok("insert", {{"row", 2}});
    cell(2, 0, "p");
    EXPECT_EQ(slot_paths("real"),
              (std::vector<std::string>{"1:FLOW(0)", "2:FLOW(1)", "3:P", "4:T", "5:PROFILE(0)",
                                        "6:PROFILE(1)", "7:STREAM(0).RATE"}));

    // Moving NC below the array it dimensions: the row keeps its id, the dimension still names
    // it, and the form says the source cannot hold it.
    ok("move", {{"from", 0}, {"to", 4}});
    EXPECT_EQ(names(), (std::vector<std::string>{"FLOW", "P", "T", "PROFILE", "NC", "STREAM",
                                                 "RATE", "TAG"}));
    EXPECT_EQ(rows[3]["dimension"], "NC");
    EXPECT_EQ(blocks(3), (std::vector<std::vector<std::string>>{
                             {"dimension \"NC\": names row 5 (NC), which comes after this row: "
                              "its value is not known when the array is built, so the array has "
                              "no elements"}}));
    ok("move", {{"from", 4}, {"to", 0}});
    EXPECT_EQ(blocks(4).size(), 0u);

    // Moving a Struct above its members' neighbours relinks them by their new places.
    // The row check passes (a Struct of depth 0 stands above them), but the library takes
    // PROFILE, the nearest row of a smaller depth, for their Struct: the form says so.
    ok("move", {{"from", 5}, {"to", 1}}); // STREAM now second: RATE and TAG follow PROFILE
    ASSERT_EQ(blocks(6).size(), 1u);
    EXPECT_EQ(blocks(6)[0].at(0).rfind("depth \"1\": the nearest row before it with a smaller "
                                       "depth is row 6 (PROFILE)",
                                       0),
              0u)
        << blocks(6)[0].at(0);
    EXPECT_EQ(hints(6),
              (std::vector<std::string>{"Depths accepted here: 0 (a top-level variable)"}));
    ok("delete", {{"row", 1}}); // STREAM gone: its members have no parent
    EXPECT_EQ(names(),
              (std::vector<std::string>{"NC", "FLOW", "P", "T", "PROFILE", "RATE", "TAG"}));
    EXPECT_EQ(blocks(5).at(0).at(0), "Parent of this row is missing, must set the depth to 0");

    // Deleting the Integer row leaves no dimension naming it, in view or not.
    ok("delete", {{"row", 0}});
    EXPECT_EQ(rows[3]["dimension"], "Scalar");
}

// The form check counts every row with a problem, and its answer belongs to the form's
// generation: any later change makes it out of date.
TEST_F(Edit, TheCheckCountsEveryFailingRow) {
    copy_fixture("mixer.f");
    open("mixer.f");
    json check = ok("check", json::object())["check"];
    EXPECT_TRUE(check["passes"]);
    EXPECT_EQ(check["failing"], 0);

    // A problem of the row rules alone (the row check passes): counted all the same.
    ok("move", {{"from", 0}, {"to", 3}}); // NC after PROFILE, which it dimensions
    check = ok("check", json::object())["check"];
    EXPECT_FALSE(check["passes"]);
    EXPECT_EQ(check["failing"], 1);
    EXPECT_EQ(check["rows"], 7);
    ASSERT_EQ(check["problems"].size(), 1u);
    EXPECT_EQ(check["problem_rows"], json::array({2}));

    // Two problems of one row count it once; a second row adds one.
    cell(6, 3, "3");
    check = ok("check", json::object())["check"];
    EXPECT_EQ(check["failing"], 2);
    EXPECT_EQ(check["generation"], form["generation"]);
    cell(6, 3, "1");
    EXPECT_NE(check["generation"], form["generation"]);

    const auto [status, reply] = editor.post("save", {{"revision", "x"}});
    EXPECT_EQ(status, 409);
    EXPECT_EQ(reply["error"], "form");
}

// The form is unsaved exactly while it differs from FILE: a cell set back to what it was, or a
// row inserted and deleted again, leaves nothing to save.
TEST_F(Edit, AFormSetBackIsNotUnsaved) {
    copy_fixture("mixer.f");
    open("mixer.f");
    EXPECT_FALSE(form["dirty"]);
    cell(2, 4, "Input Only");
    EXPECT_TRUE(form["dirty"]);
    cell(2, 4, "Both");
    EXPECT_FALSE(form["dirty"]);
    ok("insert", {{"row", 3}});
    EXPECT_TRUE(form["dirty"]);
    ok("delete", {{"row", 3}});
    EXPECT_FALSE(form["dirty"]);
    ok("move", {{"from", 1}, {"to", 2}});
    ok("move", {{"from", 2}, {"to", 1}});
    EXPECT_FALSE(form["dirty"]);
    ok("function", {{"version", 9}});
    EXPECT_TRUE(form["dirty"]);
    ok("function", {{"version", 7}});
    EXPECT_FALSE(form["dirty"]);
    // Nothing unsaved: the page may stop without discarding.
    ok("quit", json::object());
    EXPECT_EQ(editor.wait_exit(10000), 0);
}

// A large form: a view answers its rows alone, at any place of the form; an edit answers the
// view asked for with it; a search by name goes around the form.
TEST_F(Edit, ViewsOfALargeFormAndTheSearchByName) {
    std::string csv;
    for (int i = 0; i < 20000; i++)
        csv += "V" + std::to_string(i) + ", Real, Scalar, 0, Both\n";
    put("big.csv", csv);
    ASSERT_EQ(vartab({"new", "big.csv", "-o", "big.f"}).status, 0);
    open("big.f");
    EXPECT_EQ(form["rows"], 20000);

    json reply = ok("rows", {{"view", {{"from", 19990}, {"count", 50}}}});
    ASSERT_EQ(reply["rows"].size(), 11u); // ten rows and the blank new row
    EXPECT_EQ(reply["rows"][0]["name"], "V19990");
    EXPECT_TRUE(reply["rows"][10]["blank"]);
    reply = ok(
        "cell",
        {{"row", 19995}, {"column", 0}, {"text", "V7"}, {"view", {{"from", 19993}, {"count", 3}}}});
    ASSERT_EQ(reply["rows"].size(), 3u);
    EXPECT_EQ(reply["rows"][2]["typed"], "V7");
    EXPECT_EQ(reply["rows"][2]["messages"][0]["hint"],
              "Same name as row 8; nearest free name: V7_2");

    const auto found = [&](const std::string& text, int from, bool backward = false) {
        return ok("find", {{"text", text}, {"from", from}, {"backward", backward}})["found"]
            .get<int>();
    };
    EXPECT_EQ(found("v1999", 0), 1999);
    EXPECT_EQ(found("V1999", 2000), 19990);
    EXPECT_EQ(found("V5000", 5001), 5000); // around the end
    EXPECT_EQ(found("V1999", 1998, true), 19999);
    EXPECT_EQ(found("NOPE", 0), -1);
    EXPECT_EQ(refused("rows", {{"view", {{"from", 0}, {"count", 501}}}}, 400), "bad_field");
}
