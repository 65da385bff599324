// Row positions by row id over a pass (row_positions.h).
#include "vartab/row_positions.h"

#include "vartab/internal.h"

namespace vartab_detail {

namespace {

// The id of the row at a position, or nothing for a position without a record.
bool id_at(vartab_handle table, int32_t position, int32_t* id) {
    // Re-read at every row: a work-heap allocation may come from an allocator that moves.
    const var_row* r = row_of(row_at(table_of(table), position));
    if (r == nullptr) return false;
    *id = r->id;
    return true;
}

bool make_direct(row_positions* p, int32_t n, int64_t low, int64_t high) {
    p->low = static_cast<int32_t>(low);
    p->span = static_cast<int32_t>(high - low + 1);
    p->direct = static_cast<int32_t*>(work_malloc(sizeof(int32_t) * static_cast<size_t>(p->span)));
    if (p->direct == nullptr) return false;
    for (int32_t i = 0; i < p->span; ++i)
        p->direct[i] = -1;
    for (int32_t i = n - 1; i >= 0; --i) { // from the end, so the first position stays
        int32_t id = 0;
        if (id_at(p->table, i, &id)) p->direct[id - p->low] = i;
    }
    return true;
}

bool make_map(row_positions* p) {
    const var_table* t = table_of(p->table);
    if (t == nullptr || t->rows == 0 || t->row_count <= scan_only_rows) return false;
    const int32_t n = t->row_count;
    int64_t low = INT32_MAX, high = INT32_MIN;
    for (int32_t i = 0; i < n; ++i) {
        int32_t id = 0;
        if (!id_at(p->table, i, &id)) continue;
        if (id < low) low = id;
        if (id > high) high = id;
    }
    if (low <= high && high - low < 4 * static_cast<int64_t>(n))
        return make_direct(p, n, low, high);
    for (int32_t i = 0; i < n; ++i) {
        int32_t id = 0;
        if (id_at(p->table, i, &id) && !int_map_put(&p->map, id, i, true)) return false;
    }
    return true;
}

} // namespace

int32_t row_position_by_id(row_positions* p, int32_t id) {
    // Ids are unique within a table and, in a table as registration makes it, equal to the
    // positions: the row at the id's position is then the one, without a map.
    const var_table* t = table_of(p->table);
    if (t != nullptr && id >= 0 && id < t->row_count) {
        const var_row* r = row_of(row_at(t, id));
        if (r != nullptr && r->id == id) return id;
    }
    if (!p->made && !p->map.failed && p->lookups++ > 0) {
        p->made = make_map(p);
        if (!p->made) {
            int_map_release(&p->map);
            p->map.failed = true;
        }
    }
    if (p->made && p->direct != nullptr) {
        const int64_t at = static_cast<int64_t>(id) - p->low;
        return at >= 0 && at < p->span ? p->direct[at] : -1;
    }
    if (p->made) return int_map_get(&p->map, id);
    return vartab_row_position(p->table, id);
}

void row_positions_release(row_positions* p) {
    work_free(p->direct);
    p->direct = nullptr;
    int_map_release(&p->map);
    p->made = false;
}

} // namespace vartab_detail
