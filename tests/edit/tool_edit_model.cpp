// vartab edit's Model field over loopback: the model's sources linted against the form, each
// row's calls and findings among its messages, what names no row apart, and the lint following
// the form and the layout panel's counts.
#include "tests/edit/edit_fixture.h"

using nlohmann::json;

namespace {

const char* const table = "name, type, dimension, depth, io\n"
                          "NC, Integer, Scalar, 0, Input Only\n"
                          "V, Real, Scalar, 0, Input Only\n"
                          "CIN, Real, Components, 0, Input Only\n";

const char* const model = "      SUBROUTINE RUN\n"
                          "      IRC = USRUTL_GET_REAL_PARAM('VV', IONE, X)\n"
                          "      IRC = USRUTL_GET_REAL_PARAM('V', IONE, X)\n"
                          "      IRC = USRUTL_SET_REAL_PARAM('V', IONE, X)\n"
                          "      IRC = USRUTL_GET_REAL_PARAM('CIN', 3, X)\n"
                          "      END\n";

// The model blocks of a row: its texts that begin with "model: ".
std::vector<std::string> model_texts(const json& rows, int row) {
    std::vector<std::string> out;
    for (const json& b : rows.at(static_cast<size_t>(row))["messages"])
        for (const json& t : b["texts"])
            if (t.get<std::string>().rfind("model: ", 0) == 0) out.push_back(t);
    return out;
}

} // namespace

TEST_F(Edit, TheModelFieldPutsEachRowsCallsAndFindingsBesideIt) {
    put("tank.csv", table);
    make_directory(path("src"));
    put("src/m.f", model);
    open("tank.csv");
    json r = ok("model", {{"sources", {"src/m.f"}}, {"view", {{"from", 0}, {"count", 10}}}});
    const json& m = r["model"];
    EXPECT_EQ(m["sources"], (json{"src/m.f"}));
    EXPECT_TRUE(m["current"]);
    EXPECT_EQ(m["checked"], 4);
    EXPECT_EQ(m["errors"], 1);
    EXPECT_EQ(m["warnings"], 1);
    // A name that no row declares stands apart.
    EXPECT_EQ(m["findings"], (json{"src/m.f:2:35: error: USRUTL_GET_REAL_PARAM('VV', IONE): no "
                                   "variable of that name; nearest declared: V, NC"}));
    EXPECT_EQ(model_texts(rows, 1),
              (std::vector<std::string>{"model: src/m.f:4:13: USRUTL_SET_REAL_PARAM('V', IONE): V "
                                        "is declared Input Only; the model sets it here",
                                        "model: read at src/m.f:3; set at src/m.f:4"}));
    EXPECT_EQ(model_texts(rows, 2), (std::vector<std::string>{"model: read at src/m.f:5"}));
    EXPECT_TRUE(model_texts(rows, 0).empty());

    // The layout panel's counts fix the lengths: element 3 of CIN is beyond 2 components.
    layout({{"counts", {{"components", 2}}}});
    r = ok("model", {{"view", {{"from", 0}, {"count", 10}}}});
    EXPECT_EQ(model_texts(rows, 2),
              (std::vector<std::string>{"model: src/m.f:5:42: USRUTL_GET_REAL_PARAM('CIN', 3): "
                                        "element 3 is beyond the array CIN (2 elements)",
                                        "model: read at src/m.f:5"}));

    // The calls stay beside their row when the form changes, until the next lint follows it.
    ok("move", {{"from", 2}, {"to", 0}});
    EXPECT_FALSE(ok("state", json::object())["model"]["current"]);
    EXPECT_EQ(model_texts(rows, 0).back(), "model: read at src/m.f:5");
    cell(2, 0, "VV");
    r = ok("model", {{"view", {{"from", 0}, {"count", 10}}}});
    EXPECT_TRUE(r["model"]["current"]);
    EXPECT_EQ(r["model"]["findings"],
              (json{"src/m.f:3:35: error: USRUTL_GET_REAL_PARAM('V', IONE): no variable of that "
                    "name; nearest declared: VV, NC",
                    "src/m.f:4:35: error: USRUTL_SET_REAL_PARAM('V', IONE): no variable of that "
                    "name; nearest declared: VV, NC"}));
    EXPECT_EQ(model_texts(rows, 2).back(), "model: read at src/m.f:2");

    // An empty list clears the field.
    r = ok("model", {{"sources", json::array()}});
    EXPECT_TRUE(r["model"].is_null());
}

TEST_F(Edit, TheModelFieldRefusesWhatItCannotLint) {
    put("tank.csv", table);
    open("tank.csv");
    EXPECT_EQ(refused("model", json::object(), 400), "no_sources");
    EXPECT_EQ(refused("model", {{"sources", "m.f"}}, 400), "bad_field");
    EXPECT_EQ(refused("model", {{"sources", {1}}}, 400), "bad_field");
    EXPECT_EQ(refused("model", {{"sources", std::vector<std::string>(65, "m.f")}}, 400),
              "bad_field");
    // A source that cannot be read is a finding of the field, not a failed request.
    const json r = ok("model", {{"sources", {"absent.f"}}});
    EXPECT_EQ(r["model"]["unreadable"], 1);
    EXPECT_EQ(r["model"]["findings"].size(), 1u);
}
