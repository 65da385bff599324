// The session's form check, the preview of a save against FILE on disk, the save itself and
// the reload of FILE.
#include "tools/edit/session.h"
#include "tools/edit/session_rows.h"

#include "tools/report/diff.h"
#include "tools/report/row_rules.h"
#include "tools/report/texts.h"

#include <filesystem>
#include <sstream>

namespace vedit {

using vtool::take_text;

namespace {

// A short name for what a file holds, so that a save can tell whether FILE is still what the
// author was shown: "absent", or the length and a 64-bit FNV-1a hash of the contents.
std::string revision_of(const std::optional<std::string>& contents) {
    if (!contents) return "absent";
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : *contents) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::to_string(contents->size()) + "-" + hex;
}

// Every reason the form cannot be saved as it is, one text each: the rows that fail their
// check (every row is judged, not only the last), the rows the library would build otherwise
// than they read or the source cannot hold, an empty form and a function name that cannot be
// written.
std::vector<std::string> save_problems(session& s) {
    std::vector<std::string> out;
    check_rows(s);
    const int32_t n = vartab_row_count(s.table);
    std::string layout_error;
    const std::vector<std::vector<row_problem>> problems =
        row_problems(s, form_layout(s, layout_error));
    for (int32_t r = 0; r < n; r++) {
        const std::string row =
            vtool::row_label(r, take_text(vartab_cell_text(s.table, VARTAB_COL_NAME, r)));
        const std::string& message = s.row_messages[static_cast<size_t>(r)];
        if (!message.empty()) out.push_back(row + ": " + vtool::one_line(message));
        for (const row_problem& p : problems[static_cast<size_t>(r)])
            if (!p.warning) out.push_back(row + ": " + p.text);
    }
    const std::string form = take_text(vartab_check_form(s.table));
    if (out.empty() && !form.empty()) out.push_back(vtool::one_line(form));
    if (!vtool::is_function_name(written_function_name(s)))
        out.push_back("function name \"" + written_function_name(s) +
                      "\": expected 1 to 8 letters, digits or '_', starting with a letter; "
                      "give one above the form");
    return out;
}

// Why the atomic writer could not write FILE, as far as the file system tells.
std::string write_failure(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    const fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    if (!fs::is_directory(dir, ec)) return "its directory " + dir.string() + " does not exist";
    if (fs::exists(p, ec) && !fs::is_regular_file(p, ec)) return "it is not a regular file";
    return "the new contents could not be written and moved over it (is the directory "
           "writable, is the disk full?)";
}

json file_function(vartab_handle table) {
    char name[VARTAB_FUNCTION_NAME_SIZE + 4] = {};
    int32_t version = 0;
    vartab_function_info(table, name, &version);
    return {{"function", name}, {"version", version}};
}

} // namespace

reply check_form(session& s) {
    const std::vector<std::string> problems = save_problems(s);
    int32_t failing = 0;
    for (const std::string& m : s.row_messages)
        if (!m.empty()) failing++;
    reply r = {200, state_json(s)};
    r.body["check"] = {{"passes", problems.empty()},
                       {"form_message", take_text(vartab_check_form(s.table))},
                       {"failing", failing},
                       {"rows", vartab_row_count(s.table)},
                       {"problems", problems}};
    return r;
}

reply preview_save(session& s) {
    std::optional<std::string> disk;
    try {
        disk = file_contents(s.path);
    } catch (const vtool::failure& e) {
        return refusal(409, "unreadable", e.what());
    }
    json diff;
    diff["on_disk"] = disk.has_value();
    diff["revision"] = revision_of(disk);
    diff["stale"] = disk != s.base;
    diff["readable"] = false;
    diff["lines"] = json::array();
    diff["changes"] = nullptr;
    json state = state_json(s);
    if (disk) {
        // Both sides as `vartab diff` builds them: the file's layout and the form's, with the
        // panel's counts and the values each side's Integer rows can take.
        std::vector<vtool::integer_setting> settings;
        for (const auto& [name, value] : s.settings)
            settings.push_back({name, value});
        try {
            vtool::layout before;
            try {
                before = vtool::layout_of(s.path, s.counts, settings);
            } catch (const vtool::failure&) {
                before = vtool::layout_of(s.path, s.counts, {});
            }
            std::string error;
            const vtool::layout after = form_layout(s, error);
            const vtool::differences d = vtool::compare_layouts(before, after);
            std::ostringstream text, js;
            vtool::print_differences(text, d);
            vtool::print_differences_json(js, d, s.path, s.path, &before, &after);
            std::istringstream lines(text.str());
            for (std::string line; std::getline(lines, line);)
                diff["lines"].push_back(line);
            diff["changes"] = json::parse(js.str(), nullptr, false);
            diff["version_warning"] = vtool::version_warning(d, before, after, s.path, "the form");
            diff["readable"] = true;
        } catch (const vtool::failure& e) {
            diff["read_error"] = e.what();
        }
    }
    const std::string written = written_function_name(s);
    char name[VARTAB_FUNCTION_NAME_SIZE + 4] = {};
    int32_t version = 0;
    vartab_function_info(s.table, name, &version);
    diff["function"] = written;
    diff["version"] = version;
    diff["problems"] = save_problems(s);
    reply r = {200, state};
    r.body["diff"] = diff;
    return r;
}

reply save(session& s, const std::string& revision, bool overwrite) {
    const std::vector<std::string> problems = save_problems(s);
    if (!problems.empty()) {
        reply r = refusal(409, "form", "the form cannot be saved: " + problems.front());
        r.body["problems"] = problems;
        return r;
    }
    std::optional<std::string> disk;
    try {
        disk = file_contents(s.path);
    } catch (const vtool::failure& e) {
        return refusal(409, "unreadable", e.what());
    }
    if (revision != revision_of(disk))
        return refusal(409, "changed",
                       s.path + " has changed since the changes were shown: look at them again");
    if (disk != s.base && !overwrite)
        return refusal(409, "stale",
                       s.path + " was changed on disk since it was opened: overwrite it, or load "
                                "it and drop the form's changes");

    // The writer names a function without a name after FILE; a failed write must leave the
    // form as it was, so the name is given here and taken back on failure.
    char name[VARTAB_FUNCTION_NAME_SIZE + 4] = {};
    vartab_function_info(s.table, name, nullptr);
    const bool named_here = name[0] == '\0';
    if (named_here) {
        std::string derived = written_function_name(s);
        vartab_text value = {0, derived.data()};
        vartab_set_function_name(s.table, &value);
    }
    vartab_text path = {0, s.path.data()};
    if (vartab_write_source(s.table, &path) != 0) {
        if (named_here) {
            var_table* t = static_cast<var_table*>(vartab_hooks()->deref(s.table));
            t->function_name[0] = '\0';
        }
        return refusal(500, "write",
                       s.path + " was not written: " + write_failure(s.path) +
                           ". The file and the form are as they were.");
    }
    try {
        s.base = file_contents(s.path);
    } catch (const vtool::failure&) {
        s.base = std::nullopt;
    }
    s.dirty = false;
    reply r = {200, state_json(s)};
    r.body["saved"] = file_function(s.table);
    return r;
}

reply reload(session& s) {
    std::optional<std::string> disk;
    vartab_handle fresh = 0;
    try {
        disk = file_contents(s.path);
        if (!disk) return refusal(409, "absent", s.path + " does not exist on disk");
        fresh = vtool::read_source_file(s.path);
    } catch (const vtool::failure& e) {
        return refusal(409, "unreadable", e.what());
    }
    vartab_destroy(s.table);
    s.table = fresh;
    s.base = disk;
    s.dirty = false;
    s.cell_messages.clear();
    s.row_messages.clear();
    s.checked_rows = 0;
    return {200, state_json(s)};
}

} // namespace vedit
