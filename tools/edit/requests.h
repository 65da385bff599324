// The editor's API: one JSON object per request, its fields checked before the session sees
// them. Routes (all POST, under /api/):
//   state {}                       the view of the session
//   cell {row, column, text}       set one cell through the cell setter
//   insert {row} | delete {row} | move {from, to}
//   choices {row, column}          the layer's choice list of a column
//   function {name?, version?}     the function name and version written
//   layout {counts?, settings?}    host counts and Integer values of the layout panel
//   check {} | preview {} | save {revision, overwrite?} | reload {}
//   quit {discard?}                (answered here; the server stops after the reply)
#ifndef ORCARUTL_TOOLS_EDIT_REQUESTS_H
#define ORCARUTL_TOOLS_EDIT_REQUESTS_H

#include "tools/edit/session.h"

#include <string>

namespace vedit {

// The largest request body the editor reads; the server refuses longer ones unread.
constexpr size_t max_request_body = 64 * 1024;
// The longest text a field may hold.
constexpr size_t max_field_text = 256;

// Answers the request for the route (the path after /api/) with the body as sent. A body that
// is not a JSON object, a field that is unknown, missing, of another type or out of range, and
// an unknown route are answered 400 or 404 with a message and change nothing. *quit is set when
// the request asks the editor to stop and it may.
reply handle_request(session& s, const std::string& route, const std::string& body, bool* quit);

} // namespace vedit

#endif
