// The editor's API: one JSON object per request, its fields checked before the session sees
// them. Routes (all POST, under /api/); view is {from, count}, the rows the page shows, answered
// with the reply:
//   state {view?} | rows {view}    the form's summary, the view's rows, the choice lists
//   cell {row, column, text, view?}  set one cell through the cell setter
//   insert {row, view?} | delete {row, view?} | move {from, to, view?}
//   choices {row, column}          the layer's choice list of a column
//   find {text, from, backward?}   the next row whose name holds the text
//   function {name?, version?, view?}  the function name and version written
//   layout {counts?, settings?, pages?, integer_filter?}  the layout panel: host counts, Integer
//                                  values, pages {LIST: {from, count}} of its lists
//   check {view?} | preview {} | save {revision, overwrite?, version?} | reload {view?}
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
