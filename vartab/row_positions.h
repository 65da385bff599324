// Row positions by row id for a pass over rows that do not change meanwhile (a tree build, the
// writer, a form check): an id whose position holds the row of that id answers at once (ids are
// unique, and a registered table's ids are its positions); otherwise the first lookup scans as
// vartab_row_position does, the second makes a
// map of every id's first position in one pass, and the later ones cost one probe. Tables of up
// to scan_only_rows rows are only scanned, which costs them no allocation; a map that cannot be
// had leaves every lookup to the scan, so every answer is the scan's.
#ifndef ORCARUTL_VARTAB_ROW_POSITIONS_H
#define ORCARUTL_VARTAB_ROW_POSITIONS_H

#include "vartab/detail.h"

namespace vartab_detail {

struct row_positions {
    vartab_handle table = 0;
    // Ids that lie close together (as a table's ids do, handed out in order) index an array of
    // positions directly; others go through the hash map.
    int32_t* direct = nullptr; // position of id low + i, -1 for none
    int32_t low = 0, span = 0;
    int_map map;
    int32_t lookups = 0;
    bool made = false;
};

inline row_positions row_positions_of(vartab_handle table) {
    row_positions p;
    p.table = table;
    return p;
}
// The position of the first row with the id, or -1 (as vartab_row_position).
int32_t row_position_by_id(row_positions* p, int32_t id);
void row_positions_release(row_positions* p);

} // namespace vartab_detail

#endif
