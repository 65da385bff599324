// Indexes over a table's rows for one pass of the authoring layer (a form check, the source
// reader, a session of the tools): the first row of each name, the first Integer row of each
// name (as a dimension names it), every row id's position, and the last Struct row of each depth
// before a position that moves forward (a position behind it starts that index again). They replace the scans of the row checks and the cell
// setter, and answer exactly what those scans answer:
//   - a table of at most scan_only_rows rows is only scanned, which costs it no allocation;
//   - an index that cannot get memory is given up, and every later lookup scans;
//   - rows appended at the end are taken in at the next lookup; a row changed through the pass
//     is forgotten before and learnt after the change (forget/learn), and an index that can no
//     longer tell a first row is rebuilt at its next lookup.
// Rows must not change in any other way while a pass holds an index.
#ifndef ORCARUTL_AUTHORING_ROW_INDEX_H
#define ORCARUTL_AUTHORING_ROW_INDEX_H

#include "authoring/internal.h"
#include "vartab/detail.h"

namespace authoring_detail {

// Row positions keyed by a row's name, compared over key_size bytes (up to a NUL).
struct name_entry {
    uint32_t hash;
    int32_t position; // -1: empty
};
struct name_map {
    name_entry* entries = nullptr;
    uint32_t mask = 0;
    int32_t count = 0;
};

struct row_index {
    vartab_handle table = 0;
    name_map names;    // first row of each (non-empty) name, over the 20 bytes of the field
    name_map integers; // first Integer row of each name, over 19 bytes
    vartab_detail::int_map ids;     // first row of each id
    vartab_detail::int_map structs; // last Struct row of each depth among rows [0, passed)
    int32_t covered = 0;            // rows [0, covered) are in names, integers and ids
    int32_t passed = 0;
    bool built = false; // names, integers and ids hold rows [0, covered)
    bool stale = false; // a first row may have lost its place: rebuild before the next lookup
    bool given_up = false;
};

// An index for a pass (indexed true), or one that only ever scans, for a single call.
inline row_index row_index_of(vartab_handle table, bool indexed) {
    row_index x;
    x.table = table;
    x.given_up = !indexed;
    return x;
}
void row_index_release(row_index* x);

// Around a change of one field of the row at a position.
enum class row_field { name, type, depth };
void row_index_forget(row_index* x, int32_t position, row_field field);
void row_index_learn(row_index* x, int32_t position, row_field field);

// The lookups, as the scans of vartab_check_name, vartab_dimension_code,
// row_with_id and parent_search:
// 1 when a row before the position has the name (compared over the 20-byte field).
bool name_before(row_index* x, const char* name, int32_t position);
// The id of the first Integer row of the name (19 bytes), or VARTAB_NO_CODE.
int32_t integer_row_id(row_index* x, const char* name);
// The first row with the id, or null; *position receives its position.
var_row* row_by_id(row_index* x, int32_t id, int32_t* position = nullptr);
// The id of the nearest Struct row above the position whose depth is depth - 1, or
// VARTAB_NO_PARENT.
int32_t parent_before(row_index* x, int32_t position, int32_t depth);

// The pass-aware forms of the cell setter, the row check, the cell text and the dimension code.
int32_t dimension_code_in(row_index* x, const vartab_text* value);
vartab_text set_cell_in(row_index* x, int32_t column, int32_t row, const vartab_text* value);
vartab_text check_row_in(row_index* x, int32_t row);
vartab_text cell_text_in(row_index* x, int32_t column, int32_t row);

} // namespace authoring_detail

#endif
