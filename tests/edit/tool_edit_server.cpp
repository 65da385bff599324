// vartab edit's server over loopback: the requests it refuses and why, its stop, what it refuses
// to open, slow and idle clients that must not keep the page from its answers, and the layout
// panel's limits.
#include "tests/edit/edit_fixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

using nlohmann::json;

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
    const json rows_before = rows;
    ok("state", json::object());
    EXPECT_EQ(rows, rows_before);
    EXPECT_FALSE(form["dirty"]);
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
    cell(0, 0, "N");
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
    if (!second.interrupt()) GTEST_SKIP() << "no console here to send the interrupt from";
    EXPECT_EQ(second.wait_exit(10000), 0);
    EXPECT_EQ(second.err().find(second.token), std::string::npos);
}

// What cannot be edited is refused before any server starts.
TEST_F(Edit, RefusesWhatItCannotOpen) {
    put("notes.md", "not a source\n");
    put("notes.txt", "not a TABLE either\n");
    std::filesystem::create_directory(path("d"));
    const struct {
        std::string file, source, message;
    } cases[] = {
        {"notes.md", "", "notes.md: not a configuration source"},
        {"notes.txt", "", "notes.txt: not opened: 1 line or field that the form cannot hold"},
        {"mixer.f", "mixcf.f", "--source mixcf.f: only a TABLE file"},
        {"mixer.f", "", "--separator: only a TABLE file"},
        {"mixer.csv", "mixer.csv", "--source mixer.csv: names FILE itself"},
        {"mixer.csv", "./mixer.csv", "--source ./mixer.csv: names FILE itself"},
        {"d", "", "d: is a directory"},
        {"missing/new.f", "", "missing/new.f: its directory missing does not exist"},
    };
    copy_fixture("mixer.f");
    copy_fixture("mixer.csv");
    const std::string table = read_file(path("mixer.csv"));
    for (const auto& c : cases) {
        std::vector<std::string> args = {"edit", c.file, "--no-browser"};
        if (!c.source.empty()) args.insert(args.end(), {"--source", c.source});
        if (c.file == "mixer.f" && c.source.empty()) args.insert(args.end(), {"--separator", ";"});
        const process_result r = vartab(args);
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_EQ(r.out, "") << c.file;
        EXPECT_NE(r.err.find("vartab: " + c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(read_file(path("mixer.csv")), table);
}

// Slow and idle clients hold no part of the server the page needs: forty clients that send
// nothing and twenty that send one byte a second leave the page's requests answered; beyond the
// cap of connections without a token the oldest are closed first, and the slow ones that are
// left are closed when their headers are late.
TEST_F(Edit, SlowAndIdleClientsLeaveThePageAnswering) {
    copy_fixture("mixer.f");
    open("mixer.f");
    const auto port = static_cast<uint16_t>(editor.port);
    const std::string request =
        "POST /api/state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(editor.port) +
        "\r\nContent-Length: 2\r\n\r\n{}";
    slow_clients idle(port, 40, "", std::chrono::milliseconds(100));
    slow_clients slow(port, 20, request, std::chrono::milliseconds(1000));
    ASSERT_EQ(idle.connected(), 40);
    ASSERT_EQ(slow.connected(), 20);
    for (int i = 0; i < 3; i++) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(editor.post("state", json::object()).first, 200);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        RecordProperty("answer_ms_" + std::to_string(i), static_cast<int>(ms));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    // At most 16 connections without a token stay open: the others were closed, oldest first.
    for (int waited = 0; idle.closed() + slow.closed() < 60 - 16 && waited < 3000; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(idle.closed(), 40);
    EXPECT_GE(slow.closed(), 4); // and one more for each of the page's requests, at the cap
    // Headers that take longer than five seconds end their connection.
    for (int waited = 0; slow.closed() < 20 && waited < 10000; waited += 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(slow.closed(), 20);
    EXPECT_EQ(editor.post("state", json::object()).first, 200);
}

// The layout panel refuses counts whose layout could pass its size, says why, and lays out
// what it accepts; the form stays as it was.
TEST_F(Edit, TheLayoutPanelRefusesWhatItCannotServe) {
    put("wide.csv", "S, Struct, Components, 0, Input Only\nA, Real, Components, 1, Input Only\n");
    open("wide.csv");
    json reply = ok("layout", {{"counts", {{"components", 1000}}}});
    EXPECT_TRUE(reply["layout"].is_null());
    EXPECT_EQ(reply["elements"], 1 + 1000 + 1000 * (1 + 1000)); // S, its elements, each's A
    EXPECT_EQ(reply["layout_error"],
              "The layout under these counts and values would hold up to 1002001 elements, more "
              "than the 350000 the panel lays out: lower a count or an Integer value.");
    reply = ok("layout", {{"counts", {{"components", 500}}},
                          {"pages", {{"real", {{"from", 249990}, {"count", 1000}}}}}});
    ASSERT_FALSE(reply["layout"].is_null());
    EXPECT_EQ(reply["layout"]["arrays"]["real"], 250000);
    ASSERT_EQ(reply["pages"]["real"]["entries"].size(), 10u);
    EXPECT_EQ(reply["pages"]["real"]["entries"][9]["path"], "S(499).A(499)");
    EXPECT_EQ(refused("layout", {{"pages", {{"real", {{"from", 0}, {"count", 1001}}}}}}, 400),
              "bad_field");
    EXPECT_FALSE(form["dirty"]);
}
