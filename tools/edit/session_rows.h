// The session's view of the form's rows: row records by position, what is judged over all rows
// at once (once per change of the form), the snapshot that tells a form that differs from FILE,
// and the parent links and dimensions that follow a change of the rows' order or names.
#ifndef ORCARUTL_TOOLS_EDIT_SESSION_ROWS_H
#define ORCARUTL_TOOLS_EDIT_SESSION_ROWS_H

#include "tools/edit/session.h"
#include "tools/report/row_rules.h"

#include <string_view>
#include <unordered_map>

namespace vedit {

// The row record at a position, or null.
const var_row* row_record(vartab_handle table, int32_t row);
// The id of the row at a position, or -1.
int32_t row_id(vartab_handle table, int32_t row);

// What stands against a row beyond the layer's own checks, in the form's words: the findings of
// the tool's row rules (how the library builds the row: a dimension that names no Integer
// scalar before it, a depth that follows no Struct, an unknown code; warnings for variables the
// by-name routines cannot reach), and a name longer than the 16 characters the source holds.
// A row with a problem that is no warning is not saved.
struct row_problem {
    std::string field; // "name", "type", "dimension", "depth", "io"
    std::string text;
    std::string accepted; // for a depth: the depths accepted there
    bool warning = false;
};

// What is judged over all rows, for one generation of the form.
struct form_analysis {
    std::vector<vtool::declared_row> rows;
    std::vector<std::vector<row_problem>> problems; // by position
    std::vector<int32_t> first_of; // per row: the first row of its name, -1 for none
    // For a name that more than one row holds: its rows in order, by its first row.
    std::unordered_map<int32_t, std::vector<int32_t>> duplicates;
    bool differs = false; // the rows, function name or version differ from FILE's

    // The first row of the name, -1 for none (a walk of the rows: for the few names a request
    // asks about).
    int32_t first_row_named(const std::string& name) const;
};

// The analysis of the form as it is now (computed when the form changed since the last one).
const form_analysis& analyse(session& s);

// The rows as the form holds them now, to compare with later.
std::vector<row_state> snapshot_rows(vartab_handle table);
// Whether the form's rows are the snapshot's (same ids in the same order, same fields).
bool same_rows(vartab_handle table, const std::vector<row_state>& snapshot);

// Searches the parent of every row from a position on again, as the cell setter does for a
// depth typed in, so that the links follow the rows' new order after a move. A row that can
// have no parent there gets the depth message of the layer as its cell message.
void relink_parents(session& s, int32_t from);

// Dimensions that name the row of that id no longer name it when it is deleted or loses its
// name: the layer shows them as Scalar and sets them so; here that is done for every row at
// once, so that rows out of view are judged as they will show.
void release_dimensions_of(session& s, int32_t id);

// The version a save writes and the form shows: a source's own (IVRSN), a TABLE file's rows'
// version (the one `vartab new` writes for them), whatever the table record holds.
int32_t form_version(session& s);

// The function name a save writes: the form's, or the one the writer derives from the file
// written (FILE, or the source written beside a TABLE file).
std::string written_function_name(const session& s);

} // namespace vedit

#endif
