// Row sessions: the row indexes of a pass, held by a caller across its calls (authoring.h).
#include "authoring/row_index.h"

#include <cstdlib>
#include <new>

using namespace authoring_detail;

// The index lives from open to close, so rows must be changed through the session in between; a
// change made elsewhere would leave the index out of date.
struct vartab_row_session {
    row_index index;
};

extern "C" {

// Gives null for a zero handle or without memory. The other session calls accept that null and do
// nothing.
vartab_row_session* vartab_open_row_session(vartab_handle table) {
    if (table == 0) return nullptr;
    void* p = std::malloc(sizeof(vartab_row_session));
    if (p == nullptr) return nullptr;
    return new (p) vartab_row_session{row_index_of(table, true)};
}

vartab_text vartab_session_set_cell(vartab_row_session* session, int32_t column, int32_t row,
                                    const vartab_text* value) {
    if (session == nullptr) return no_text();
    return set_cell_in(&session->index, column, row, value);
}

vartab_text vartab_session_check_row(vartab_row_session* session, int32_t row) {
    if (session == nullptr) return no_text();
    return check_row_in(&session->index, row);
}

vartab_text vartab_session_cell_text(vartab_row_session* session, int32_t column, int32_t row) {
    if (session == nullptr) return no_text();
    return cell_text_in(&session->index, column, row);
}

void vartab_close_row_session(vartab_row_session* session) {
    if (session == nullptr) return;
    // The maps must go first, because the session's memory holds the only pointers to them.
    row_index_release(&session->index);
    std::free(session);
}

} // extern "C"
