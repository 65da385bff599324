// vartab edit over loopback: the editor started as a user starts it, on real files, every
// request sent over HTTP as the page sends it, and the file on disk compared with what the
// other subcommands write and read.
#include "tests/edit/editor_process.h"
#include "tests/tool_fixture.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>

using nlohmann::json;

namespace {

constexpr const char* must_begin =
    "Variable must begin with a letter or '_'.\n\nPlease check the variable and enter again.";
constexpr const char* limited =
    "Variable are limited to letters, digits, and '_'.\n\nPlease check the variable and enter "
    "again.";

class Edit : public tool_test {
  protected:
    // Starts the editor on FILE (relative to the directory) and reads its first state.
    void open(const std::string& file) {
        ASSERT_TRUE(editor.start(ORCARUTL_TOOL_PATH, dir, {file, "--no-browser"}))
            << "printed: " << editor.out << "\nerror output: " << editor.err();
        const auto [status, state] = editor.post("state", json::object());
        ASSERT_EQ(status, 200);
        last = state;
    }
    // Sends a request that must succeed and keeps the state it answers.
    json ok(const std::string& route, const json& body) {
        const auto [status, reply] = editor.post(route, body);
        EXPECT_EQ(status, 200) << route << " " << body.dump() << " -> " << reply.dump();
        if (reply.contains("rows")) last = reply;
        return reply;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const json& r : last["rows"])
            out.push_back(r["name"]);
        return out;
    }
    std::vector<std::string> slot_paths(const char* kind) const {
        std::vector<std::string> out;
        for (const json& s : last["layout"]["arrays"][kind])
            out.push_back(std::to_string(s["index"].get<int>()) + ":" +
                          s["path"].get<std::string>());
        return out;
    }
    void save_after_preview(bool overwrite = false) {
        const json preview = ok("preview", json::object());
        ok("save", {{"revision", preview["diff"]["revision"]}, {"overwrite", overwrite}});
    }

    editor_process editor;
    json last;
};

} // namespace

// Every column through the cell setter: the text the layer answers and its message, beside the
// row's own check.
TEST_F(Edit, EachColumnAnswersTheLayersTextAndMessage) {
    open("new.f");
    EXPECT_FALSE(last["on_disk"]);
    EXPECT_EQ(last["rows"].size(), 0u);
    EXPECT_EQ(last["blank"], (json{{"name", ""},
                                   {"type", "Real"},
                                   {"dimension", "Scalar"},
                                   {"depth", "0"},
                                   {"io", "Input Only"}}));
    EXPECT_EQ(last["function"]["written"], "NEW");
    EXPECT_EQ(last["choices"]["type"], (json{"Integer", "Real", "Char", "Struct"}));
    EXPECT_EQ(last["choices"]["io"], (json{"Input Only", "Output Only", "Both"}));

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
        const json reply = ok("cell", {{"row", c.row}, {"column", c.column}, {"text", c.typed}});
        EXPECT_EQ(reply["cell"]["text"], c.shown) << c.row << "," << c.column << " " << c.typed;
        EXPECT_EQ(reply["cell"]["message"], c.message)
            << c.row << "," << c.column << " " << c.typed;
        EXPECT_EQ(reply["rows"][c.row]["cell_message"], c.message);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"NC", "PROFILE", "S", "TAG"}));
    EXPECT_TRUE(last["dirty"]);

    // A member without its Struct: the row check's message stands beside it.
    ok("cell", {{"row", 4}, {"column", 0}, {"text", "x"}});
    ok("cell", {{"row", 4}, {"column", 3}, {"text", "1"}});
    EXPECT_EQ(last["rows"][4]["row_message"], "");
    ok("cell", {{"row", 2}, {"column", 1}, {"text", "Real"}});
    EXPECT_EQ(last["rows"][3]["row_message"], "Parent of this row must has type Struct.");
    EXPECT_EQ(last["rows"][4]["row_message"], "Parent of this row must has type Struct.");

    // The dimension list: the ten host codes and the Integer rows before the row.
    const json list = ok("choices", {{"row", 1}, {"column", 2}})["choices"];
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[0], "Scalar");
    EXPECT_EQ(list[10], "NC");
    EXPECT_EQ(ok("choices", {{"row", 0}, {"column", 2}})["choices"].size(), 10u);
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

    ok("layout", {{"counts", {{"material_inlets", 2}}}, {"settings", {{"NC", 2}}}});
    EXPECT_EQ(slot_paths("real"),
              (std::vector<std::string>{"1:FLOW(0)", "2:FLOW(1)", "3:T", "4:PROFILE(0)",
                                        "5:PROFILE(1)", "6:STREAM(0).RATE"}));
    EXPECT_EQ(last["counts"]["material_inlets"], 2);

    // A Real inserted in the middle moves every real slot after it.
    ok("insert", {{"row", 2}});
    ok("cell", {{"row", 2}, {"column", 0}, {"text", "p"}});
    EXPECT_EQ(slot_paths("real"),
              (std::vector<std::string>{"1:FLOW(0)", "2:FLOW(1)", "3:P", "4:T", "5:PROFILE(0)",
                                        "6:PROFILE(1)", "7:STREAM(0).RATE"}));

    // Moving NC below the array it dimensions: the row keeps its id, the dimension still names
    // it, and the form says the source cannot hold it.
    ok("move", {{"from", 0}, {"to", 4}});
    EXPECT_EQ(names(), (std::vector<std::string>{"FLOW", "P", "T", "PROFILE", "NC", "STREAM",
                                                 "RATE", "TAG"}));
    EXPECT_EQ(last["rows"][3]["dimension"], "NC");
    EXPECT_EQ(last["rows"][3]["problem"],
              "dimension \"NC\": names row 5 (NC), which comes after this row: its value is not "
              "known when the array is built, so the array has no elements");
    ok("move", {{"from", 4}, {"to", 0}});
    EXPECT_EQ(last["rows"][4]["problem"], "");

    // Moving a Struct above its members' neighbours relinks them by their new places.
    ok("move", {{"from", 5}, {"to", 1}}); // STREAM now second: RATE and TAG follow PROFILE
    EXPECT_EQ(last["rows"][6]["row_message"], "");
    ok("delete", {{"row", 1}}); // STREAM gone: its members have no parent
    EXPECT_EQ(names(),
              (std::vector<std::string>{"NC", "FLOW", "P", "T", "PROFILE", "RATE", "TAG"}));
    EXPECT_EQ(last["rows"][5]["row_message"],
              "Parent of this row is missing, must set the depth to 0");

    const json check = ok("check", json::object())["check"];
    EXPECT_FALSE(check["passes"]);
    EXPECT_EQ(check["failing"], 2);
    EXPECT_EQ(check["form_message"], "Parent of this row is missing, must set the depth to 0");
    const auto [status, refused] = editor.post("save", {{"revision", "x"}});
    EXPECT_EQ(status, 409);
    EXPECT_EQ(refused["error"], "form");
}

// Save shows the change against the file first, writes what `vartab new` writes for the same
// rows, and `vartab show` of the saved file is the layout panel.
TEST_F(Edit, SaveWritesWhatNewWritesAndShowsTheDiffFirst) {
    copy_fixture("mixer.f");
    copy_fixture("mixer.csv");
    open("mixer.f");
    ok("insert", {{"row", 2}});
    ok("cell", {{"row", 2}, {"column", 0}, {"text", "P"}});
    // A layout that changes under the same version is warned of.
    const std::string warning =
        ok("preview", json::object())["diff"]["version_warning"].get<std::string>();
    EXPECT_NE(warning.find("the version stays 7"), std::string::npos) << warning;
    ok("function", {{"name", "mixer2"}, {"version", 42}});
    EXPECT_EQ(last["function"]["name"], "MIXER2");

    const json diff = ok("preview", json::object())["diff"];
    EXPECT_TRUE(diff["on_disk"]);
    EXPECT_FALSE(diff["stale"]);
    EXPECT_EQ(diff["function"], "MIXER2");
    EXPECT_EQ(diff["version"], 42);
    EXPECT_EQ(diff["problems"], json::array());
    EXPECT_EQ(diff["version_warning"], "");
    EXPECT_EQ(
        diff["lines"],
        (json{"added variable P: Real, Scalar, depth 0, Input Only", "moved real slot T: 2 -> 3",
              "moved real slot STREAM(0).RATE: 3 -> 4", "added real slot P: 2"}));
    EXPECT_EQ(diff["changes"]["slots"]["moved"].size(), 2u);

    const json saved = ok("save", {{"revision", diff["revision"]}, {"overwrite", false}})["saved"];
    EXPECT_EQ(saved, (json{{"function", "MIXER2"}, {"version", 42}}));
    EXPECT_FALSE(last["dirty"]);

    put("rows.csv", read_file(path("mixer.csv")));
    std::string csv = read_file(path("mixer.csv"));
    csv.insert(csv.find("T,"), "P, Real, Scalar, 0, Input Only\n");
    put("rows.csv", csv);
    ASSERT_EQ(vartab({"new", "rows.csv", "-o", "expected.f", "--name", "MIXER2", "--config-version",
                      "42"})
                  .status,
              0);
    EXPECT_EQ(read_file(path("mixer.f")), read_file(path("expected.f")));

    const process_result show = vartab({"show", "mixer.f", "--json"});
    ASSERT_EQ(show.status, 0);
    EXPECT_EQ(json::parse(show.out)["arrays"], last["layout"]["arrays"]);

    // Saved: nothing changes against the file any more.
    EXPECT_EQ(ok("preview", json::object())["diff"]["lines"], json::array());
}

// A file changed on disk since it was opened is caught at save, and the author chooses.
TEST_F(Edit, AStaleFileIsCaughtAtSave) {
    copy_fixture("mixer.f");
    open("mixer.f");
    ok("cell", {{"row", 2}, {"column", 4}, {"text", "Input Only"}});
    std::string other = read_file(path("mixer.f"));
    other.replace(other.find("DATA IVRSN/7/"), 13, "DATA IVRSN/8/");
    put("mixer.f", other);

    json diff = ok("preview", json::object())["diff"];
    EXPECT_TRUE(diff["stale"]);
    auto [status, reply] = editor.post("save", {{"revision", diff["revision"]}});
    EXPECT_EQ(status, 409);
    EXPECT_EQ(reply["error"], "stale");
    EXPECT_EQ(read_file(path("mixer.f")), other);

    // Changed again after the preview: the preview must be seen again, overwrite or not.
    put("mixer.f", other + "C\n");
    std::tie(status, reply) =
        editor.post("save", {{"revision", diff["revision"]}, {"overwrite", true}});
    EXPECT_EQ(status, 409);
    EXPECT_EQ(reply["error"], "changed");
    EXPECT_EQ(read_file(path("mixer.f")), other + "C\n");

    // The author chooses to overwrite.
    save_after_preview(true);
    EXPECT_NE(
        read_file(path("mixer.f")).find("4HT   ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  1,"),
        std::string::npos);

    // Or to load the file and drop the form's changes.
    ok("cell", {{"row", 2}, {"column", 4}, {"text", "Both"}});
    put("mixer.f", other);
    ok("reload", json::object());
    EXPECT_FALSE(last["dirty"]);
    EXPECT_EQ(last["rows"][2]["io"], "Both");
    EXPECT_EQ(last["version"], 8);
    EXPECT_FALSE(ok("preview", json::object())["diff"]["stale"]);
}

// A save that fails leaves the file and the form as they were and says why.
TEST_F(Edit, AFailedSaveLeavesFileAndFormAsTheyWere) {
    std::filesystem::create_directory(path("sub"));
    open("sub/new.f");
    ok("cell", {{"row", 0}, {"column", 0}, {"text", "x"}});
    const json before = last;
    const json diff = ok("preview", json::object())["diff"];
    std::filesystem::remove_all(path("sub"));
    const auto [status, reply] = editor.post("save", {{"revision", diff["revision"]}});
    EXPECT_EQ(status, 500);
    EXPECT_EQ(reply["error"], "write");
    EXPECT_NE(reply["message"].get<std::string>().find("its directory sub does not exist"),
              std::string::npos)
        << reply.dump();
    EXPECT_FALSE(file_exists(path("sub/new.f")));
    const json after = ok("state", json::object());
    EXPECT_EQ(after["rows"], before["rows"]);
    EXPECT_EQ(after["function"], before["function"]); // the derived name was not kept
    EXPECT_TRUE(after["dirty"]);

    // A FIFO where the file was is refused, not read.
    std::filesystem::create_directory(path("sub"));
    ASSERT_EQ(mkfifo(path("sub/new.f").c_str(), 0600), 0);
    const auto [fifo_status, fifo_reply] = editor.post("preview", json::object());
    EXPECT_EQ(fifo_status, 409);
    EXPECT_EQ(fifo_reply["error"], "unreadable");
}

// Requests that are refused: no token, a wrong one, another host or origin, a body too large or
// malformed, fields out of range, and paths that are not the page's.
TEST_F(Edit, BadRequestsAreRefusedWithAClearAnswer) {
    copy_fixture("mixer.f");
    open("mixer.f");
    std::string wrong = editor.token;
    wrong[10] = wrong[10] == 'a' ? 'b' : 'a';
    const std::string good_host = "127.0.0.1:" + std::to_string(editor.port);

    struct request_case {
        const char* what;
        const char* method;
        std::string path;
        http_headers headers;
        std::string body;
        int status;
        const char* error;
    };
    const http_headers token = editor.headers();
    const auto with = [&](http_headers h, const char* key, const std::string& value) {
        std::erase_if(h, [&](const auto& f) { return f.first == key; });
        h.emplace_back(key, value);
        return h;
    };
    const std::vector<request_case> cases = {
        {"no token", "POST", "/api/state", {}, "{}", 403, "bad_token"},
        {"wrong token", "POST", "/api/state", with({}, "X-Vartab-Token", wrong), "{}", 403,
         "bad_token"},
        {"short token", "POST", "/api/state", with({}, "X-Vartab-Token", "abc"), "{}", 403,
         "bad_token"},
        {"page without token", "GET", "/", {}, "", 403, "bad_token"},
        {"page, wrong token", "GET", "/?token=" + wrong, {}, "", 403, "bad_token"},
        {"asset without token", "GET", "/editor.js", {}, "", 403, "bad_token"},
        {"rebound host name", "POST", "/api/state",
         with(token, "Host", "evil.example:" + std::to_string(editor.port)), "{}", 403, "bad_host"},
        {"other port", "POST", "/api/state", with(token, "Host", "127.0.0.1:1"), "{}", 403,
         "bad_host"},
        {"other origin", "POST", "/api/state", with(token, "Origin", "http://evil.example"), "{}",
         403, "bad_origin"},
        {"oversize body", "POST", "/api/state", token, std::string(70 * 1024, ' '), 413,
         "too_large"},
        {"malformed body", "POST", "/api/cell", token, "{\"row\": 0,", 400, "bad_json"},
        {"not an object", "POST", "/api/cell", token, "[1, 2]", 400, "bad_json"},
        {"invalid UTF-8", "POST", "/api/cell", token,
         "{\"row\": 0, \"column\": 0, \"text\": \"\xff\"}", 400, "bad_json"},
        {"unknown field", "POST", "/api/insert", token, R"({"row": 0, "rows": 1})", 400,
         "bad_field"},
        {"missing field", "POST", "/api/cell", token, R"({"row": 0, "column": 0})", 400,
         "bad_field"},
        {"text for a number", "POST", "/api/cell", token,
         R"({"row": "0", "column": 0, "text": "X"})", 400, "bad_field"},
        {"column 5", "POST", "/api/cell", token, R"({"row": 0, "column": 5, "text": "X"})", 400,
         "bad_field"},
        {"row beyond the blank row", "POST", "/api/cell", token,
         R"({"row": 8, "column": 0, "text": "X"})", 400, "bad_row"},
        {"negative row", "POST", "/api/delete", token, R"({"row": -1})", 400, "bad_field"},
        {"huge row", "POST", "/api/move", token, R"({"from": 99999999999999999999, "to": 0})", 400,
         "bad_field"},
        {"delete the blank row", "POST", "/api/delete", token, R"({"row": 7})", 400, "bad_row"},
        {"text too long", "POST", "/api/cell", token,
         R"({"row": 0, "column": 0, "text": ")" + std::string(300, 'A') + "\"}", 400, "bad_field"},
        {"NUL in a text", "POST", "/api/cell", token,
         R"({"row": 0, "column": 0, "text": "A\u0000B"})", 400, "bad_field"},
        {"count too large", "POST", "/api/layout", token, R"({"counts": {"components": 1000001}})",
         400, "bad_field"},
        {"unknown count", "POST", "/api/layout", token, R"({"counts": {"pumps": 1}})", 400,
         "bad_field"},
        {"bad function name", "POST", "/api/function", token, R"({"name": "1X"})", 400,
         "bad_function"},
        {"unknown request", "POST", "/api/format", token, "{}", 404, "not_found"},
        {"page's file by name", "GET", "/index.html", token, "", 404, "not_found"},
        {"a path outside the page", "GET", "/../CMakeLists.txt", token, "", 404, "not_found"},
        {"an encoded path outside", "GET", "/%2e%2e/%2e%2e/etc/passwd", token, "", 404,
         "not_found"},
        {"the file itself", "GET", "/mixer.f", token, "", 404, "not_found"},
        {"a source file", "GET", "/editor.cpp", token, "", 404, "not_found"},
        {"an API path to the file system", "POST", "/api/../../etc/passwd", token, "{}", 404,
         "not_found"},
        {"GET of the API", "GET", "/api/state", token, "", 404, "not_found"},
    };
    const std::string before = read_file(path("mixer.f"));
    for (const request_case& c : cases) {
        // A raw request, so that paths and headers reach the server exactly as written.
        http_headers h = c.headers;
        if (std::none_of(h.begin(), h.end(), [](const auto& f) { return f.first == "Host"; }))
            h.emplace_back("Host", good_host);
        if (std::string(c.method) == "POST") h.emplace_back("Content-Type", "application/json");
        const http_reply got = editor.send(c.method, c.path, h, c.body);
        const http_reply* r = &got;
        ASSERT_GT(r->status, 0) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what;
        const json body = json::parse(r->body, nullptr, false);
        EXPECT_EQ(body.value("error", ""), c.error) << c.what << ": " << r->body;
        EXPECT_FALSE(body.value("message", "").empty()) << c.what;
        EXPECT_EQ(r->body.find(editor.token), std::string::npos) << c.what;
    }
    // Nothing of it changed the form or the file, and the editor still answers.
    const json rows = last["rows"];
    EXPECT_EQ(ok("state", json::object())["rows"], rows);
    EXPECT_FALSE(last["dirty"]);
    EXPECT_EQ(read_file(path("mixer.f")), before);

    // The page and its files come with the token, and carry it only in the page.
    const http_reply page_reply = editor.send("GET", "/?token=" + editor.token, {});
    const http_reply* page = &page_reply;
    ASSERT_GT(page->status, 0);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<table id=\"form\""), std::string::npos);
    EXPECT_EQ(page->field("content-security-policy").rfind("default-src 'none'", 0), 0u);
    for (const std::string host : {"localhost:", "LocalHost:"}) {
        http_headers h = editor.headers();
        h.emplace_back("Host", host + std::to_string(editor.port));
        const http_reply r = editor.send("POST", "/api/state", h, "{}");
        EXPECT_EQ(r.status, 200) << host;
    }
    const http_reply script = editor.send("GET", "/editor.js", editor.headers());
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.field("content-type"), "text/javascript; charset=utf-8");
}

// The editor stops when the page asks (once nothing unsaved would be lost) or on Ctrl-C, and
// prints the token nowhere but in its URL line.
TEST_F(Edit, StopsFromThePageOrOnInterrupt) {
    copy_fixture("mixer.f");
    open("mixer.f");
    ok("cell", {{"row", 0}, {"column", 0}, {"text", "N"}});
    auto [status, reply] = editor.post("quit", json::object());
    EXPECT_EQ(status, 409);
    EXPECT_EQ(reply["error"], "unsaved");
    std::tie(status, reply) = editor.post("quit", {{"discard", true}});
    EXPECT_EQ(status, 200);
    EXPECT_EQ(editor.wait_exit(10000), 0);
    EXPECT_EQ(editor.err().find(editor.token), std::string::npos);
    EXPECT_NE(editor.err().find("unsaved changes were dropped"), std::string::npos);

    editor_process second;
    ASSERT_TRUE(second.start(ORCARUTL_TOOL_PATH, dir, {"mixer.f", "--no-browser"}));
    EXPECT_NE(second.token, editor.token);
    ASSERT_EQ(kill(second.pid, SIGINT), 0);
    EXPECT_EQ(second.wait_exit(10000), 0);
    EXPECT_EQ(second.err().find(second.token), std::string::npos);
}

// What cannot be edited is refused before any server starts.
TEST_F(Edit, RefusesWhatItCannotOpen) {
    put("notes.txt", "not a source\n");
    std::filesystem::create_directory(path("d"));
    const struct {
        std::string file, message;
    } cases[] = {
        {"notes.txt", "notes.txt: not a configuration source"},
        {"d", "d: is a directory"},
        {"missing/new.f", "missing/new.f: its directory missing does not exist"},
    };
    for (const auto& c : cases) {
        const process_result r = vartab({"edit", c.file, "--no-browser"});
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_EQ(r.out, "") << c.file;
        EXPECT_NE(r.err.find("vartab: " + c.message), std::string::npos) << r.err;
    }
}
