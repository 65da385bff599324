// Variable tables and their rows: create, insert, delete, move, destroy, and the lookups by row id.
#include "vartab/internal.h"
#include "vartab/leaf_lists.h"
#include "vartab/lookup_index.h"
#include "vartab/name_hash.h"

#include <cstdint>
#include <cstring>
#include <ctime>

using namespace vartab_detail;

namespace {

constexpr int32_t handle_size = static_cast<int32_t>(sizeof(vartab_handle));
constexpr int32_t row_size = static_cast<int32_t>(sizeof(var_row));
constexpr int32_t max_row_handles = INT32_MAX / handle_size;
// The smallest row array a table keeps: tables of a few rows never resize it.
constexpr int32_t min_row_capacity = 8;

// Resizes the row array to hold capacity handles (at least row_count); the first resize
// allocates it. Answers false, the table unchanged, when the block cannot be had.
bool resize_rows(vartab_handle table, int32_t capacity) {
    const var_table* t = table_of(table);
    const vartab_handle rows =
        t->rows == 0 ? hook_alloc(capacity * handle_size)
                     : vartab_hooks()->realloc(t->rows, row_array_size(t), capacity * handle_size);
    if (rows == 0) return false;
    var_table* tw = table_of(table);
    tw->rows = rows;
    tw->row_capacity = capacity;
    return true;
}

// Makes room for at least needed handles. The array grows by half its size (so n insertions
// copy O(n) handles in all); when that much cannot be had, by exactly what is needed.
bool grow_rows(vartab_handle table, int32_t needed) {
    const int32_t capacity = row_array_capacity(table_of(table));
    int64_t wanted = static_cast<int64_t>(capacity) + capacity / 2;
    if (wanted < min_row_capacity) wanted = min_row_capacity;
    if (wanted > max_row_handles) wanted = max_row_handles;
    if (wanted > needed && resize_rows(table, static_cast<int32_t>(wanted))) return true;
    return resize_rows(table, needed);
}

} // namespace

extern "C" {

vartab_handle vartab_create(int32_t table_id) {
    vartab_handle h = hook_alloc(static_cast<int32_t>(sizeof(var_table)));
    if (h == 0) return 0;
    var_table* t = table_of(h);
    std::memset(t, 0, sizeof *t);
    t->table_id = table_id;
    t->version =
        static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr))));
    t->hash_seed = fresh_seed(t);
    return h;
}

int32_t vartab_insert_row(vartab_handle table, int32_t position) {
    const var_table* t = table_of(table);
    if (t == nullptr) return -1;
    const int32_t n = t->row_count;
    if (n >= max_row_handles) return -1; // the row array's size would not fit 32 bits
    if (position < 0) position = 0;
    if (position > n) position = n;

    // The row record before the array grows: if it cannot be had, nothing has changed yet,
    // and a failed growth only has to give the record back.
    const vartab_handle row = hook_alloc(row_size);
    if (row == 0) return -1;
    if (n + 1 > row_array_capacity(table_of(table)) && !grow_rows(table, n + 1)) {
        hook_free(row, row_size);
        return -1;
    }

    rows_changed(table);
    var_table* tw = table_of(table);
    vartab_handle* handles = handles_of(tw->rows);
    std::memmove(handles + position + 1, handles + position,
                 static_cast<size_t>(n - position) * sizeof *handles);
    handles[position] = row;
    tw->row_count = n + 1;

    const int32_t depth = position > 0 ? row_of(handles[position - 1])->depth : 0;
    var_row* r = row_of(row);
    std::memset(r, 0, sizeof *r);
    r->id = tw->next_row_id++;
    r->type = VARTAB_TYPE_REAL;
    r->dimension = VARTAB_DIM_SCALAR;
    r->depth = depth;
    r->io = VARTAB_IO_INPUT;
    r->parent_id = VARTAB_NO_PARENT;
    return position;
}

void vartab_delete_row(vartab_handle table, int32_t position) {
    var_table* t = table_of(table);
    if (t == nullptr || t->rows == 0 || position < 0 || position >= t->row_count) return;
    vartab_handle* handles = handles_of(t->rows);
    const vartab_handle gone = handles[position];
    const int32_t n = t->row_count;
    std::memmove(handles + position, handles + position + 1,
                 static_cast<size_t>(n - 1 - position) * sizeof *handles);
    t->row_count = n - 1;
    hook_free(gone, row_size);
    rows_changed(table);
    // A block four times larger than its rows gives half back; one that cannot be had keeps
    // the larger block, which holds the rows all the same.
    const int32_t capacity = row_array_capacity(table_of(table));
    if (capacity > min_row_capacity && n - 1 <= capacity / 4) resize_rows(table, capacity / 2);
}

int32_t vartab_move_row(vartab_handle table, int32_t from, int32_t to) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->rows == 0 || from < 0 || from >= t->row_count) return -1;
    if (to < 0) to = 0;
    if (to >= t->row_count) to = t->row_count - 1;
    vartab_handle* handles = handles_of(t->rows);
    const vartab_handle moving = handles[from];
    for (int32_t i = from; i < to; ++i)
        handles[i] = handles[i + 1];
    for (int32_t i = from; i > to; --i)
        handles[i] = handles[i - 1];
    handles[to] = moving;
    rows_changed(table);
    return to;
}

void vartab_destroy(vartab_handle table) {
    var_table* t = table_of(table);
    if (t == nullptr) return;
    vartab_handle* handles = t->rows ? handles_of(t->rows) : nullptr;
    for (int32_t i = 0; i < t->row_count; ++i) {
        hook_free(handles[i], row_size);
        t = table_of(table);
        handles = t->rows ? handles_of(t->rows) : nullptr;
    }
    if (t->rows != 0) hook_free(t->rows, row_array_size(t));
    t = table_of(table);
    t->rows = 0;
    t->row_count = 0;
    t->row_capacity = 0;
    vartab_handle root = t->root;
    t->root = 0;
    release_tree(root);
    vartab_free_slots(table);
    index_release(table);
    leaf_lists_release(table);
    hook_free(table, static_cast<int32_t>(sizeof(var_table)));
}

int32_t vartab_row_position(vartab_handle table, int32_t row_id) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->rows == 0) return -1;
    const vartab_handle* handles = handles_of(t->rows);
    for (int32_t i = 0; i < t->row_count; ++i) {
        const var_row* r = row_of(handles[i]);
        if (r != nullptr && r->id == row_id) return i;
    }
    return -1;
}

vartab_handle vartab_find_parent_row(vartab_handle table, vartab_handle row) {
    if (table == 0 || row == 0) return 0;
    const var_table* t = table_of(table);
    if (t == nullptr || t->rows == 0) return 0;
    int32_t parent = row_of(row)->parent_id;
    if (parent == VARTAB_NO_PARENT) return 0;
    const vartab_handle* handles = handles_of(t->rows);
    for (int32_t i = 0; i < t->row_count; ++i) {
        const var_row* r = row_of(handles[i]);
        if (r != nullptr && r->id == parent) return handles[i];
    }
    return 0;
}

} // extern "C"
