// The session's view of the form's rows: row records by position, the row checks of the layer
// kept current, the checks the editor adds for what the source cannot hold, and the parent
// links that follow a move.
#ifndef ORCARUTL_TOOLS_EDIT_SESSION_ROWS_H
#define ORCARUTL_TOOLS_EDIT_SESSION_ROWS_H

#include "tools/edit/session.h"
#include "tools/report/row_rules.h"

namespace vedit {

// The row record at a position, or null.
const var_row* row_record(vartab_handle table, int32_t row);
// The id of the row at a position, or -1.
int32_t row_id(vartab_handle table, int32_t row);

// Brings s.row_messages up to date: the layer's row check of every row from s.checked_rows on
// (a check reads only its own and earlier rows, so the ones before stay as they were). The
// checks repair parent links as they go, as the layer's form does.
void check_rows(session& s);

// The layout of the form as the library builds it, the way `vartab show` builds the layout of
// the saved source: the form's rows registered as USRUTL_SETCONFIG registers them, under the
// panel's host counts, then the panel's Integer values for the Integer rows the form has. When
// a value cannot be set, error says why and the layout is the one without values; an empty
// form has an empty layout.
vtool::layout form_layout(session& s, std::string& error);
// The layout as `vartab show --json` gives it, without the rows (the form has them).
json layout_json(const vtool::layout& l);

// What stands against a row beyond the layer's own checks: the findings of the tool's row rules
// (how the library builds the row: a dimension that names no Integer scalar before it, a depth
// that follows no Struct, an unknown code; warnings for variables the by-name routines cannot
// reach), left out where the row check already speaks of the name, and a name longer than the
// 16 characters the source holds. A row with a problem that is no warning is not saved.
struct row_problem {
    std::string text;
    bool warning = false;
};
std::vector<std::vector<row_problem>> row_problems(const session& s, const vtool::layout& l);

// Searches the parent of every row from a position on again, as the cell setter does for a
// depth typed in, so that the links follow the rows' new order after a move. A row that can
// have no parent there gets the depth message of the layer as its cell message.
void relink_parents(session& s, int32_t from);

// The function name a save writes: the form's, or the one the writer derives from FILE.
std::string written_function_name(const session& s);

} // namespace vedit

#endif
