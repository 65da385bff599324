// One editing session of `vartab edit`: FILE (a configuration source or a TABLE file), the form
// (a table of the variable table library that every edit changes through the authoring layer),
// what FILE held when it was opened or last saved, and the host counts and Integer values of the
// layout panel.
//
// Large forms: no request costs what the whole form costs unless it is about the whole form
// (check, preview, save, the layout). An edit answers the row it changed and the rows the page
// shows (a view: a window of positions), read through one row session that the session keeps
// open between requests; what is judged over all rows (the row rules, duplicate names) is
// computed once per change of the form, in a few plain passes, and kept until the next.
//
// Every operation answers a reply: an HTTP status and a JSON body. A reply of status 200 carries
// the form's summary ("form", see form_json), and the view's rows when a view was given; any
// other status carries {"error": CODE, "message": TEXT} and changes nothing, unless its
// description says otherwise. The session is not thread-safe: the server calls it from its one
// thread, which also keeps the library's calls from overlapping.
#ifndef ORCARUTL_TOOLS_EDIT_SESSION_H
#define ORCARUTL_TOOLS_EDIT_SESSION_H

#include "tools/edit/file_guard.h"
#include "tools/edit/table_format.h"
#include "tools/report/layout.h"

#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vedit {

using json = nlohmann::json;

struct reply {
    int status = 200;
    json body;
};

// A reply of another status than 200: {"error": code, "message": message}.
reply refusal(int status, const std::string& code, const std::string& message);

// The rows the page shows: positions [from, from + count) of the form (the blank new row
// included when it falls inside).
struct view {
    int32_t from = 0, count = 0;
};
// The most rows one view may ask for.
constexpr int32_t max_view_rows = 500;

// The message a cell edit answered, kept beside its row (by row id) until the next edit of it.
struct cell_note {
    int32_t column = 0;
    std::string message;
};

// A row as FILE holds it, to tell a form that differs from FILE.
struct row_state {
    int32_t id = 0, type = 0, dimension = 0, depth = 0, io = 0;
    std::array<char, VARTAB_ROW_NAME_SIZE> name{};
};

// What is judged over all rows at once, for one generation of the form (session_rows.h).
struct form_analysis;
// The layout panel's layout, for one generation and one set of counts and values
// (session_layout.cpp).
struct panel_layout;
// The last lint of the Model field (session_model.h).
struct model_lint;

enum class file_kind { source, table };

struct edit_options;

struct session {
    std::string path;
    file_kind kind = file_kind::source;
    table_format format;                   // a TABLE file: how it is written
    std::optional<std::string> source_out; // a TABLE file: the source written beside it on save
    vartab_handle table = 0;
    std::unique_ptr<vtool::row_session> rows; // open between requests; none after a reshape
    int64_t generation = 0;                   // counts every change of the form
    std::optional<std::string> base; // FILE as opened, reloaded or saved; none: it did not exist
    std::string base_event = "opened";
    platform::held_file held;        // the file FILE named when opened or saved (file_guard.h)
    platform::held_file source_held; // the same of source_out
    std::vector<row_state> saved;    // the rows as FILE holds them, to tell a form that differs
    std::string saved_function;      // and its function name and version
    int32_t saved_version = 0;
    vtool::host_counts counts;
    std::map<std::string, int32_t> settings;    // Integer values by name
    std::map<int32_t, cell_note> cell_messages; // the last cell message, by row id
    std::map<int32_t, std::string> typed_names; // a name refused by the cell setter, by row id
    std::shared_ptr<form_analysis> analysis;    // for analysis_generation
    int64_t analysis_generation = -1;
    std::shared_ptr<panel_layout> layout;
    std::shared_ptr<model_lint> model; // none while the Model field is empty

    session() = default;
    session(const session&) = delete;
    session& operator=(const session&) = delete;
    ~session();
};

// Opens FILE: its rows when it exists (throws vtool::failure when it cannot be read or holds no
// configuration source or TABLE), an empty form otherwise (throws when its directory does not
// exist). A FILE whose name ends in .csv, .tsv, .tab or .txt is a TABLE file.
void open_session(session& s, const edit_options& options);

// Replaces the form by a table read from FILE (the session owns it), whose contents were disk,
// with the fields its cell setter refused.
void take_file_as_form(session& s, vartab_handle fresh, const std::optional<std::string>& disk,
                       const std::vector<vtool::cell_refusal>& refused);

// Whether the form differs from FILE: what a save would change, and a stop would drop.
bool form_dirty(session& s);

// The row session of the form, opened when the form has none.
vartab_row_session* form_rows(session& s);
// Marks a change of the rows at and after a position; reshape: rows were inserted, deleted or
// moved other than through the row session, so it is closed.
void form_changed(session& s, bool reshape);

// The form's summary: file, kind, dirty, on_disk, function {name, written, valid, editable},
// version {value, editable, rows}, rows (the row count), generation.
json form_json(session& s);
// The rows of a view: [{row, name, type, dimension, depth, io, typed, messages [{kind, texts,
// hint}]}], the blank new row last when it is in the view.
json view_json(session& s, const view& v);
// The whole answer of the state request: form, rows of the view, blank, choices, limits, model
// (the Model field's summary, session_model.h).
reply state(session& s, const std::optional<view>& v);

// The edits. Row positions count from 0; set_cell on the blank new row (row == the row count)
// appends a row first. Each answers 200 with the form and the view's rows and, for set_cell,
// "cell": {row, column, text, typed, message}: the text the layer answers for the cell, the
// text kept for a refused name, and the message.
reply set_cell(session& s, int32_t row, int32_t column, std::string text,
               const std::optional<view>& v);
reply insert_row(session& s, int32_t row, const std::optional<view>& v);
reply delete_row(session& s, int32_t row, const std::optional<view>& v);
reply move_row(session& s, int32_t from, int32_t to, const std::optional<view>& v);
// The choice list of a column (type, dimension or IO) for a row, from the layer.
reply choices(session& s, int32_t row, int32_t column);
// The next row at or after from (before it, backward) whose name holds the text, in any case;
// the search wraps around the form once. "found": the row, or -1.
reply find_row(session& s, const std::string& text, int32_t from, bool backward);
// The function name written (1 to 8 characters, a Fortran name) and the version.
reply set_function(session& s, const std::optional<std::string>& name,
                   const std::optional<int64_t>& version, const std::optional<view>& v);

// The layout panel: the host counts and Integer values given (both optional), and pages of
// its lists. See session_layout.cpp.
struct layout_page {
    std::string list; // "integer", "real", "string", "inputs", "outputs"
    int32_t from = 0, count = 0;
};
reply layout_panel(session& s, const std::optional<vtool::host_counts>& counts,
                   const std::optional<std::map<std::string, int32_t>>& settings,
                   const std::vector<layout_page>& pages, const std::string& integer_filter);

// The form check on demand: "check": {passes, failing (rows with a problem), rows, problems
// [{row (-1 for the form), text}], more (problems not listed)}.
reply check_form(session& s, const std::optional<view>& v);
// What saving would change against FILE as it is on disk now: "diff": {on_disk, readable,
// revision, stale, since, lines [as `vartab diff` prints them], more, changes, function,
// version, new_version (the rows' version, offered when the layout changes), problems}.
reply preview_save(session& s);
// Saves through the atomic writer when the form passes, FILE is still the file it was opened
// as (file_guard.h) and still what the preview showed (revision); a FILE changed since it was
// opened needs overwrite. version, when given, is written (and kept) first. Answers "saved":
// {function, version, source}. A refused or failed save leaves FILE and the form as they were;
// a TABLE file's source that cannot be written once FILE was is a failure of its own
// (write_source), after which FILE holds the form.
reply save(session& s, const std::string& revision, bool overwrite,
           const std::optional<int64_t>& version);
// Replaces the form by FILE as it is on disk now, dropping the form's changes.
reply reload(session& s, const std::optional<view>& v);

} // namespace vedit

#endif
