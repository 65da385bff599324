// One editing session of `vartab edit`: the configuration source FILE, the form (a table of the
// variable table library that every edit changes through the authoring layer), what FILE held
// when it was opened or last saved, and the host counts and Integer values of the layout panel.
//
// Every operation answers a reply: an HTTP status and a JSON body. A reply of status 200 carries
// the whole view of the session ("state", see state_json), so that the page never shows a form
// the server does not hold; any other status carries {"error": CODE, "message": TEXT} and
// changes nothing, unless its description says otherwise. The session is not thread-safe: the
// server calls it from its one thread, which also keeps the library's calls from overlapping.
#ifndef ORCARUTL_TOOLS_EDIT_SESSION_H
#define ORCARUTL_TOOLS_EDIT_SESSION_H

#include "tools/report/layout.h"

#include <nlohmann/json.hpp>

#include <map>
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

// The contents of a file, or none when it does not exist; throws vtool::failure when it exists
// and cannot be read or is not a regular file.
std::optional<std::string> file_contents(const std::string& path);

struct session {
    std::string path;
    vartab_handle table = 0;
    bool dirty = false;
    std::optional<std::string> base; // FILE as opened, reloaded or saved; none: it did not exist
    vtool::host_counts counts;
    std::map<std::string, int32_t> settings;      // Integer values by name
    std::map<int32_t, std::string> cell_messages; // the last cell message, by row id
    std::vector<std::string> row_messages;        // the row check of every row, in row order
    int32_t checked_rows = 0; // row_messages are current for the rows before this position

    session() = default;
    session(const session&) = delete;
    session& operator=(const session&) = delete;
    ~session();
};

// Opens FILE: its rows when it exists (throws vtool::failure when it cannot be read or is no
// configuration source), an empty form otherwise (throws when its directory does not exist).
void open_session(session& s, const std::string& path);

// The view of the session as the page shows it:
//   file, dirty, on_disk (FILE exists), function {name, written, valid}, version,
//   rows [{name, type, dimension, depth, io, cell_message, row_message, problem}],
//   blank (the cells of the blank new row), choices {type, io},
//   counts {...}, settings {NAME: value}, integers [names of the Integer rows],
//   layout (as `vartab show --json`, without its rows) and layout_error (a value that could
//   not be set, or why there is no layout).
json state_json(session& s);

// The edits. Row positions count from 0; set_cell on the blank new row (row == the row count)
// appends a row first. Each answers 200 with the state and, for set_cell, "cell": {row, column,
// text, message}: the text the layer answers for the cell and its message.
reply set_cell(session& s, int32_t row, int32_t column, std::string text);
reply insert_row(session& s, int32_t row);
reply delete_row(session& s, int32_t row);
reply move_row(session& s, int32_t from, int32_t to);
// The choice list of a column (type, dimension or IO) for a row, from the layer.
reply choices(session& s, int32_t row, int32_t column);
// The function name written (1 to 8 characters, a Fortran name) and the version.
reply set_function(session& s, const std::optional<std::string>& name,
                   const std::optional<int64_t>& version);
// The host counts and Integer values of the layout panel.
reply set_layout(session& s, const vtool::host_counts& counts,
                 const std::map<std::string, int32_t>& settings);

// The form check on demand: "check": {passes, form_message, failing, problems [text]}.
reply check_form(session& s);
// What saving would change against FILE as it is on disk now: "diff": {on_disk, readable,
// revision, stale, lines [as `vartab diff` prints them], changes (as `vartab diff --json`),
// function, version, problems [what stops a save]}.
reply preview_save(session& s);
// Saves through the atomic writer when the form passes and FILE is still what the preview
// showed (revision); a FILE changed since it was opened needs overwrite. Answers "saved":
// {function, version}. A refused or failed save leaves FILE and the form as they were.
reply save(session& s, const std::string& revision, bool overwrite);
// Replaces the form by FILE as it is on disk now, dropping the form's changes.
reply reload(session& s);

} // namespace vedit

#endif
