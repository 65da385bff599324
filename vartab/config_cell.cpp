// One answer of a configuration function stored into a row: four name cells, then type,
// dimension, depth and io, stored as given (the tree copes with codes it does not know).
#include "vartab/internal.h"
#include "vartab/lookup_index.h"

#include <cstring>

using namespace vartab_detail;

namespace {

constexpr int32_t name_cells = USRUTL_NAME_COLUMNS;
constexpr int32_t cell_chars = 4;
constexpr int32_t config_name_chars = name_cells * cell_chars; // 16, within the row's 19

void store_name_cell(char* name, int32_t cell, int32_t value, int32_t low_byte_position) {
    char* at = name + cell * cell_chars;
    if (low_byte_position == USRUTL_PACKING_INTEGER) {
        const uint32_t v = static_cast<uint32_t>(value);
        for (int32_t q = 0; q < cell_chars; ++q)
            at[q] = static_cast<char>((v >> (24 - 8 * q)) & 0xFFu);
    } else {
        std::memcpy(at, &value, cell_chars);
    }
}

// The last cell ends the name: the padding blanks of a short name are dropped.
void end_name(char* name) {
    name[config_name_chars] = '\0';
    for (int32_t p = config_name_chars - 1; p >= 0 && name[p] == ' '; --p)
        name[p] = '\0';
}

} // namespace

namespace vartab_detail {

void store_config_cell(var_row* r, int32_t column, int32_t value, int32_t low_byte_position) {
    // column is ICOL - 1: the name cells first, then type, dimension, depth and io.
    if (column < 0 || column >= USRUTL_COLUMNS) return;
    if (column < name_cells) {
        store_name_cell(r->name, column, value, low_byte_position);
        if (column == name_cells - 1) end_name(r->name);
        return;
    }
    switch (column) {
    case USRUTL_TYPE_COLUMN - 1:
        r->type = value;
        break;
    case USRUTL_DIMENSION_COLUMN - 1:
        r->dimension = value;
        break;
    case USRUTL_DEPTH_COLUMN - 1:
        r->depth = value;
        break;
    default:
        r->io = value;
        break;
    }
}

} // namespace vartab_detail

extern "C" void vartab_set_config_cell(vartab_handle table, int32_t row_position, int32_t column,
                                       int32_t value) {
    // The packing is asked for every cell: the answer belongs to the host, not to the table.
    const int32_t low_byte_position = vartab_hooks()->size_query(0, VARTAB_PACKING_QUERY);
    var_row* r = row_of(row_at(table_of(table), row_position));
    if (r == nullptr) return;
    rows_changed(table);
    store_config_cell(r, column, value, low_byte_position);
}
