// The session's view of the form's rows: row records by position, the row checks of the layer
// kept current, the checks the editor adds for what the source cannot hold, and the parent
// links that follow a move.
#ifndef ORCARUTL_TOOLS_EDIT_SESSION_ROWS_H
#define ORCARUTL_TOOLS_EDIT_SESSION_ROWS_H

#include "tools/edit/session.h"

namespace vedit {

// The row record at a position, or null.
const var_row* row_record(vartab_handle table, int32_t row);
// The id of the row at a position, or -1.
int32_t row_id(vartab_handle table, int32_t row);

// Brings s.row_messages up to date: the layer's row check of every row from s.checked_rows on
// (a check reads only its own and earlier rows, so the ones before stay as they were). The
// checks repair parent links as they go, as the layer's form does.
void check_rows(session& s);

// What the layer's checks let pass but the source cannot hold, one text per row ("" for none):
// a name of more than 16 characters (the source keeps 16), and a dimension that names a row
// which is not an Integer row before this one (the source reader keeps only those).
std::vector<std::string> row_problems(vartab_handle table);

// Searches the parent of every row from a position on again, as the cell setter does for a
// depth typed in, so that the links follow the rows' new order after a move. A row that can
// have no parent there gets the depth message of the layer as its cell message.
void relink_parents(session& s, int32_t from);

// The function name a save writes: the form's, or the one the writer derives from FILE.
std::string written_function_name(const session& s);

} // namespace vedit

#endif
