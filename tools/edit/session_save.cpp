// The session's form check, the preview of a save against FILE on disk, the save itself and
// the reload of FILE.
#include "tools/edit/session.h"
#include "tools/edit/session_layout.h"
#include "tools/edit/session_rows.h"

#include "platform/file_identity.h"
#include "platform/paths.h"
#include "tools/report/diff.h"
#include "tools/report/rows_version.h"
#include "tools/report/table_rows.h"
#include "tools/report/texts.h"

#include <sstream>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace vedit {

using vtool::take_text;

namespace {

// The most problems a check lists, and the most lines of a preview's difference: a large form
// with a fault repeated in every row says how many more there are.
constexpr size_t max_listed = 200;
constexpr size_t max_diff_lines = 1000;

// A short name for what a file holds, so that a save can tell whether FILE is still what the
// author was shown: "absent", or the length and the XXH3 hash of the contents (the hash the
// library's tables use).
std::string revision_of(const std::optional<std::string>& contents) {
    if (!contents) return "absent";
    const uint64_t h = XXH3_64bits(contents->data(), contents->size());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::to_string(contents->size()) + "-" + hex;
}

struct problem {
    int32_t row; // -1: the form as a whole
    std::string text;
};

// Every reason the form cannot be saved as it is, one text each: the rows that fail their
// check (every row is judged, not only the last), the rows the library would build otherwise
// than they read or the source cannot hold, an empty form and a function name that cannot be
// written.
std::vector<problem> save_problems(session& s) {
    std::vector<problem> out;
    const form_analysis& a = analyse(s);
    vartab_row_session* rows = form_rows(s);
    const int32_t n = vartab_row_count(s.table);
    for (int32_t r = 0; r < n; r++) {
        const std::string label = vtool::row_label(r, a.rows[static_cast<size_t>(r)].name);
        const std::string message = take_text(vartab_session_check_row(rows, r));
        if (!message.empty()) out.push_back({r, label + ": " + vtool::one_line(message)});
        for (const row_problem& p : a.problems[static_cast<size_t>(r)])
            if (!p.warning) out.push_back({r, label + ": " + p.text});
    }
    if (n == 0) out.push_back({-1, take_text(vartab_check_form(s.table))});
    const bool named = s.kind == file_kind::source || s.source_out.has_value();
    if (named && !vtool::is_function_name(written_function_name(s)))
        out.push_back({-1, "function name \"" + written_function_name(s) +
                               "\": expected 1 to 8 letters, digits or '_', starting with a "
                               "letter; give one above the form"});
    return out;
}

json problem_texts(const std::vector<problem>& problems) {
    json texts = json::array();
    for (size_t i = 0; i < problems.size() && i < max_listed; i++)
        texts.push_back(problems[i].text);
    return texts;
}

// Why a save must not go on because of what is at FILE (or the source beside a TABLE file).
std::string guard_problems(const session& s) {
    std::string why = guard_refusal(s.path, s.held.identity());
    if (why.empty() && s.source_out) why = guard_refusal(*s.source_out, s.source_held.identity());
    return why;
}

// The configuration source of the form as the library's writer writes it, with the function
// name and version given: written to a directory of its own, read back, removed.
std::string source_text(session& s, const std::string& function, int32_t version) {
    var_table* t = static_cast<var_table*>(vartab_hooks()->deref(s.table));
    const std::string old_name = t->function_name;
    const int32_t old_version = t->version;
    std::string name = function;
    vartab_text value = {0, name.data()};
    vartab_set_function_name(s.table, &value);
    vtool::set_table_version(s.table, version);
    const std::string dir = platform::make_temp_dir("vartab_edit");
    std::string path = dir + "/source.f";
    vartab_text target = {0, path.data()};
    const bool written = !dir.empty() && vartab_write_source(s.table, &target) == 0;
    const std::string text = written ? platform::read_file(path) : "";
    if (!dir.empty()) platform::remove_tree(dir);
    // The form keeps its own name and version.
    t = static_cast<var_table*>(vartab_hooks()->deref(s.table));
    std::snprintf(t->function_name, sizeof t->function_name, "%s", old_name.c_str());
    t->version = old_version;
    if (!written) throw vtool::failure("the source could not be written to a temporary file");
    return text;
}

// The layout of FILE as it is on disk: a source as `vartab show` reads it, a TABLE file's rows
// as `vartab new` would write them.
vtool::layout disk_layout(const session& s, const std::vector<vtool::integer_setting>& settings) {
    if (s.kind == file_kind::source) return vtool::layout_of(s.path, s.counts, settings);
    const vtool::table_reading t = vtool::read_table_rows(s.path, s.format.separator);
    if (t.unreadable > 0)
        throw vtool::failure(t.problems.empty() ? s.path + ": not a TABLE file" : t.problems[0]);
    return vtool::layout_of_rows(t.rows, vtool::rows_version(t.rows), written_function_name(s),
                                 s.counts, settings);
}

// What a save changes for a block: both sides as `vartab diff` builds them, the file's layout
// and the form's, under the panel's counts and the values each side's Integer rows can take.
void fill_difference(session& s, json& diff) {
    std::vector<vtool::integer_setting> settings;
    for (const auto& [name, value] : s.settings)
        settings.push_back({name, value});
    const panel_layout& after = current_layout(s);
    if (!after.built) {
        diff["read_error"] = after.error;
        return;
    }
    vtool::layout before;
    try {
        before = disk_layout(s, settings);
    } catch (const vtool::failure&) {
        before = disk_layout(s, {});
    }
    const vtool::differences d = vtool::compare_layouts(before, after.layout);
    std::ostringstream text, js;
    vtool::print_differences(text, d);
    vtool::print_differences_json(js, d, s.path, s.path, &before, &after.layout);
    std::istringstream lines(text.str());
    size_t count = 0;
    for (std::string line; std::getline(lines, line); count++)
        if (count < max_diff_lines) diff["lines"].push_back(line);
    diff["more_lines"] = count > max_diff_lines ? count - max_diff_lines : 0;
    diff["changes"] = json::parse(js.str(), nullptr, false);
    diff["readable"] = true;
    if (s.kind == file_kind::source) {
        const std::string warning =
            vtool::version_warning(d, before, after.layout, s.path, "the form");
        diff["version_warning"] = warning;
        // A changed layout under an unchanged version: the rows' own version is offered.
        const int32_t fresh = vtool::rows_version(analyse(s).rows);
        if (!warning.empty() && fresh != form_version(s)) diff["new_version"] = fresh;
    }
}

} // namespace

reply check_form(session& s, const std::optional<view>& v) {
    const std::vector<problem> problems = save_problems(s);
    int32_t failing = 0, last = -1;
    for (const problem& p : problems)
        if (p.row >= 0 && p.row != last) {
            failing++;
            last = p.row;
        }
    json rows_listed = json::array();
    for (size_t i = 0; i < problems.size() && i < max_listed; i++)
        rows_listed.push_back(problems[i].row);
    reply r{200, json::object()};
    r.body["form"] = form_json(s);
    if (v) r.body["rows"] = view_json(s, *v);
    r.body["check"] = {{"passes", problems.empty()},
                       {"failing", failing},
                       {"rows", vartab_row_count(s.table)},
                       {"problems", problem_texts(problems)},
                       {"problem_rows", rows_listed},
                       {"more", problems.size() > max_listed ? problems.size() - max_listed : 0},
                       {"generation", s.generation}};
    return r;
}

reply preview_save(session& s) {
    json diff;
    const std::string replaced = guard_problems(s);
    std::optional<std::string> disk;
    if (replaced.empty()) {
        try {
            disk = file_contents(s.path);
        } catch (const vtool::failure& e) {
            return refusal(409, "unreadable", e.what());
        }
    }
    diff["on_disk"] = disk.has_value();
    diff["revision"] = revision_of(disk);
    diff["stale"] = replaced.empty() && disk != s.base;
    diff["since"] = s.base_event;
    diff["readable"] = false;
    diff["lines"] = json::array();
    diff["more_lines"] = 0;
    diff["changes"] = nullptr;
    diff["version_warning"] = "";
    if (disk) try {
            fill_difference(s, diff);
        } catch (const vtool::failure& e) {
            diff["read_error"] = e.what();
        }
    diff["function"] = s.kind == file_kind::table && !s.source_out ? json(nullptr)
                                                                   : json(written_function_name(s));
    diff["version"] = form_version(s);
    diff["source"] = s.source_out ? json(*s.source_out) : json(nullptr);
    const std::vector<problem> problems = save_problems(s);
    diff["problems"] = problem_texts(problems);
    diff["more_problems"] = problems.size() > max_listed ? problems.size() - max_listed : 0;
    diff["replaced"] = replaced;
    reply r{200, json::object()};
    r.body["form"] = form_json(s);
    r.body["diff"] = diff;
    return r;
}

reply save(session& s, const std::string& revision, bool overwrite,
           const std::optional<int64_t>& version) {
    if (version && s.kind == file_kind::table)
        return refusal(400, "table", "a TABLE file's source takes the rows' version");
    const std::vector<problem> problems = save_problems(s);
    if (!problems.empty()) {
        reply r = refusal(409, "form", "the form cannot be saved: " + problems.front().text);
        r.body["problems"] = problem_texts(problems);
        return r;
    }
    const std::string replaced = guard_problems(s);
    if (!replaced.empty()) return refusal(409, "replaced", replaced);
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
                       s.path + " was changed on disk since it was " + s.base_event +
                           ": overwrite it, or load it and drop the form's changes");

    std::string text, source;
    int32_t written_version = 0;
    try {
        if (s.kind == file_kind::source) {
            written_version = version ? static_cast<int32_t>(*version) : form_version(s);
            text = source_text(s, written_function_name(s), written_version);
        } else {
            text = table_text(s.table, s.format);
            written_version = form_version(s);
            if (s.source_out) source = source_text(s, written_function_name(s), written_version);
        }
    } catch (const vtool::failure& e) {
        return refusal(500, "write",
                       s.path + " was not written: " + e.what() +
                           ". The file and the form are as they were.");
    }
    const std::string why = write_guarded(s.path, text, s.held);
    if (!why.empty())
        return refusal(500, "write",
                       s.path + " was not written: " + why +
                           ". The file and the form are as they were.");
    // FILE holds the form from here on, whatever becomes of the source beside it.
    if (version) vtool::set_table_version(s.table, written_version);
    s.base = text;
    s.base_event = "saved";
    s.saved = snapshot_rows(s.table);
    char name[VARTAB_FUNCTION_NAME_SIZE + 4] = {};
    vartab_function_info(s.table, name, &s.saved_version);
    s.saved_function = name;
    form_changed(s, false);
    if (s.source_out && s.kind == file_kind::table) {
        // A name that the start could not tell from FILE's while neither existed (another
        // case of it, on a file system that ignores case) names FILE now: not written over it.
        const bool is_file = platform::identify(*s.source_out).same_file(s.held.identity());
        const std::string source_why = is_file
                                           ? "it names " + s.path + " itself"
                                           : write_guarded(*s.source_out, source, s.source_held);
        if (!source_why.empty())
            return refusal(500, "write_source",
                           s.path + " was saved, but " + *s.source_out +
                               " was not written: " + source_why);
    }
    reply r{200, json::object()};
    r.body["form"] = form_json(s);
    r.body["saved"] = {{"function", s.kind == file_kind::table && !s.source_out
                                        ? json(nullptr)
                                        : json(written_function_name(s))},
                       {"version", written_version},
                       {"source", s.source_out ? json(*s.source_out) : json(nullptr)}};
    return r;
}

reply reload(session& s, const std::optional<view>& v) {
    std::optional<std::string> disk;
    vartab_handle fresh = 0;
    table_format format = s.format;
    std::vector<vtool::cell_refusal> refused;
    try {
        disk = file_contents(s.path);
        if (!disk) return refusal(409, "absent", s.path + " does not exist on disk");
        fresh = s.kind == file_kind::table
                    ? read_table_form(s.path, s.format.separator, format, refused)
                    : vtool::read_source_file(s.path);
    } catch (const vtool::failure& e) {
        return refusal(409, "unreadable", e.what());
    }
    s.format = format;
    s.held.hold(s.path);
    // The source beside a TABLE file is written from the form alone: the file at its path now
    // is the one written from here on, as FILE is.
    if (s.source_out) s.source_held.hold(*s.source_out);
    take_file_as_form(s, fresh, disk, refused);
    s.base_event = "loaded";
    reply r{200, json::object()};
    r.body["form"] = form_json(s);
    if (v) r.body["rows"] = view_json(s, *v);
    return r;
}

} // namespace vedit
