// Declared rows registered through the library's own registration path: a configuration
// function answers them by the call protocol, as a compiled configuration source would.
#include "tools/report/layout.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace vtool {

namespace {

constexpr size_t cell_chars = 4;

// The rows and version the function answers; set only while register_rows runs (the
// protocol passes no context).
const std::vector<declared_row>* answering = nullptr;
int64_t answering_version = 0;

// Four characters of the name in memory order, the packing the tool's host announces.
int64_t name_cell(const std::string& name, int64_t column) {
    char chars[cell_chars];
    for (size_t i = 0; i < cell_chars; i++) {
        const size_t at = static_cast<size_t>(column - USRUTL_NAME_COLUMN) * cell_chars + i;
        chars[i] = at < name.size() ? name[at] : ' ';
    }
    int32_t cell = 0;
    std::memcpy(&cell, chars, sizeof cell);
    return cell;
}

int64_t answer(int64_t* nvars, int64_t* icol, int64_t* irow) {
    const std::vector<declared_row>& rows = *answering;
    *nvars = static_cast<int64_t>(rows.size());
    if (*irow == USRUTL_VERSION_ROW) return answering_version;
    if (*irow < 1 || *irow > *nvars) return 0;
    const declared_row& r = rows[static_cast<size_t>(*irow - 1)];
    switch (*icol) {
    case USRUTL_TYPE_COLUMN:
        return r.type;
    case USRUTL_DIMENSION_COLUMN:
        return r.dimension;
    case USRUTL_DEPTH_COLUMN:
        return r.depth;
    case USRUTL_IO_COLUMN:
        return r.io;
    default:
        return *icol >= USRUTL_NAME_COLUMN && *icol < USRUTL_NAME_COLUMN + USRUTL_NAME_COLUMNS
                   ? name_cell(r.name, *icol)
                   : 0;
    }
}

} // namespace

vartab_handle register_rows(const std::vector<declared_row>& rows, int64_t version) {
    if (rows.size() > VARTAB_MAX_CONFIG_ROWS)
        throw failure(std::to_string(rows.size()) + " rows, more than the " +
                      std::to_string(VARTAB_MAX_CONFIG_ROWS) + " the library registers");
    answering = &rows;
    answering_version = version;
    const vartab_host_callbacks keep = {nullptr, nullptr, nullptr};
    const int64_t table = vartab_register_config(answer, 0, 0, &keep, nullptr, nullptr);
    answering = nullptr;
    if (table == VARTAB_BUILD_REFUSED)
        throw failure("the layout cannot be built: the table " + beyond_limits());
    if (table <= 0) throw failure("out of memory: the layout cannot be built");
    return static_cast<vartab_handle>(table);
}

std::vector<declared_row> declared_rows(vartab_handle table) {
    std::vector<declared_row> out;
    const var_table* t = static_cast<const var_table*>(vartab_hooks()->deref(table));
    if (t == nullptr || t->rows == 0) return out;
    const vartab_handle* rows = static_cast<const vartab_handle*>(vartab_hooks()->deref(t->rows));
    out.reserve(static_cast<size_t>(t->row_count));
    // Row ids are handed out from 0 up, so a table of positions by id is dense; ids that would
    // make it much larger than the rows take a map.
    int32_t max_id = -1;
    for (int32_t p = 0; p < t->row_count; p++)
        max_id = std::max(max_id, static_cast<const var_row*>(vartab_hooks()->deref(rows[p]))->id);
    const bool dense = max_id < 4 * static_cast<int64_t>(t->row_count) + 1024;
    std::vector<int32_t> dense_position(dense ? static_cast<size_t>(max_id) + 1 : 0, -1);
    std::unordered_map<int32_t, int32_t> position_of_id;
    for (int32_t p = t->row_count; p-- > 0;) {
        const int32_t id = static_cast<const var_row*>(vartab_hooks()->deref(rows[p]))->id;
        if (dense && id >= 0)
            dense_position[static_cast<size_t>(id)] = p;
        else
            position_of_id[id] = p;
    }
    const auto position_of = [&](int32_t id) {
        if (dense) return id >= 0 && id <= max_id ? dense_position[static_cast<size_t>(id)] : -1;
        const auto at = position_of_id.find(id);
        return at != position_of_id.end() ? at->second : -1;
    };
    for (int32_t p = 0; p < t->row_count; p++) {
        const var_row* r = static_cast<const var_row*>(vartab_hooks()->deref(rows[p]));
        declared_row d;
        d.name.assign(r->name, strnlen(r->name, sizeof r->name));
        d.type = r->type;
        d.dimension = r->dimension;
        if (r->dimension >= 0) {
            // A dimension that names no row by id becomes a position that no row has.
            const int32_t at = position_of(r->dimension);
            d.dimension = at >= 0 ? at : t->row_count;
        }
        d.depth = r->depth;
        d.io = r->io;
        out.push_back(d);
    }
    return out;
}

} // namespace vtool
