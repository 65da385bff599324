// Row positions by row id over a pass (row_positions.h).
#include "vartab/row_positions.h"

#include "vartab/internal.h"

namespace vartab_detail {

namespace {

bool make_map(row_positions* p) {
    const var_table* t = table_of(p->table);
    if (t == nullptr || t->rows == 0 || t->row_count <= scan_only_rows) return false;
    const int32_t n = t->row_count;
    for (int32_t i = 0; i < n; ++i) {
        // Re-read at every row: a work-heap allocation may come from an allocator that moves.
        const var_row* r = row_of(row_at(table_of(p->table), i));
        if (r != nullptr && !int_map_put(&p->map, r->id, i, true)) return false;
    }
    return true;
}

} // namespace

int32_t row_position_by_id(row_positions* p, int32_t id) {
    if (!p->made && !p->map.failed && p->lookups++ > 0) {
        p->made = make_map(p);
        if (!p->made) {
            int_map_release(&p->map);
            p->map.failed = true;
        }
    }
    if (p->made) return int_map_get(&p->map, id);
    return vartab_row_position(p->table, id);
}

void row_positions_release(row_positions* p) {
    int_map_release(&p->map);
    p->made = false;
}

} // namespace vartab_detail
