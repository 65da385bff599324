// The editor's API suites: `vartab edit FILE --no-browser` started as a user starts it, on real
// files in a directory of the test's own, every request sent over loopback as the page sends
// it.
#ifndef ORCARUTL_TESTS_EDIT_EDIT_FIXTURE_H
#define ORCARUTL_TESTS_EDIT_EDIT_FIXTURE_H

#include "tests/edit/editor_process.h"
#include "tests/tool_fixture.h"

#include <string>
#include <vector>

class Edit : public tool_test {
  protected:
    using json = nlohmann::json;

    // Starts the editor on FILE (relative to the directory), with more arguments after it, and
    // reads its first state.
    void open(const std::string& file, std::vector<std::string> more = {}) {
        more.insert(more.begin(), {file, "--no-browser"});
        ASSERT_TRUE(editor.start(ORCARUTL_TOOL_PATH, dir, more))
            << "printed: " << editor.out << "\nerror output: " << editor.err();
        ok("state", json::object());
    }
    // Sends a request that must succeed and keeps the rows it answers; edits ask for the
    // view of the first rows unless the body names one.
    json ok(const std::string& route, json body) {
        if (body.is_object() && !body.contains("view") && wants_view(route))
            body["view"] = {{"from", 0}, {"count", 500}};
        const auto [status, reply] = editor.post(route, body);
        EXPECT_EQ(status, 200) << route << " " << body.dump() << " -> " << reply.dump();
        if (reply.is_object() && reply.contains("form")) form = reply["form"];
        if (reply.is_object() && reply.contains("rows")) {
            rows = json::array();
            for (const json& r : reply["rows"])
                if (!r.value("blank", false)) rows.push_back(r);
        }
        return reply;
    }
    // A request that must be refused with the status; answers the error code.
    std::string refused(const std::string& route, const json& body, int status) {
        const auto [got, reply] = editor.post(route, body);
        EXPECT_EQ(got, status) << route << " " << body.dump() << " -> " << reply.dump();
        return reply.is_object() ? reply.value("error", "") : "";
    }
    json cell(int row, int column, const std::string& text) {
        return ok("cell", {{"row", row}, {"column", column}, {"text", text}});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const json& r : rows)
            out.push_back(r["name"]);
        return out;
    }
    // The texts of a row's message blocks, block by block, and their hints.
    std::vector<std::vector<std::string>> blocks(int row) const {
        std::vector<std::vector<std::string>> out;
        for (const json& b : rows.at(static_cast<size_t>(row))["messages"])
            out.push_back(b["texts"].get<std::vector<std::string>>());
        return out;
    }
    std::vector<std::string> hints(int row) const {
        std::vector<std::string> out;
        for (const json& b : rows.at(static_cast<size_t>(row))["messages"])
            if (!b["hint"].get<std::string>().empty()) out.push_back(b["hint"]);
        return out;
    }
    // The layout panel, with the first page of every list.
    json layout(json body = json::object()) {
        json pages = json::object();
        for (const char* list : {"integer", "real", "string", "inputs", "outputs"})
            pages[list] = {{"from", 0}, {"count", 1000}};
        body["pages"] = pages;
        return ok("layout", body);
    }
    std::vector<std::string> slot_paths(const char* kind, json body = json::object()) {
        std::vector<std::string> out;
        const json panel = layout(body);
        for (const json& s : panel["pages"][kind]["entries"])
            out.push_back(std::to_string(s["index"].get<int>()) + ":" +
                          s["path"].get<std::string>());
        return out;
    }
    // Shows the save dialog and saves what it showed.
    json save_after_preview(bool overwrite = false) {
        const json preview = ok("preview", json::object());
        return ok("save", {{"revision", preview["diff"]["revision"]}, {"overwrite", overwrite}});
    }

    editor_process editor;
    json form, rows;

  private:
    static bool wants_view(const std::string& route) {
        for (const char* r :
             {"state", "cell", "insert", "delete", "move", "function", "check", "reload"})
            if (route == r) return true;
        return false;
    }
};

#endif
