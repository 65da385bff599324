// Row editing and validation: the cell setter behind the editor's form, the name rules, and the
// row and form checks that repair parent links as they go.
#include "authoring/internal.h"
#include "vartab/lookup_index.h"

#include <cstring>

using namespace authoring_detail;
using vartab_detail::table_of;

namespace {

const char msg_invalid_row[] = "Invalid row number";
const char msg_name_chars[] = "Variable are limited to letters, digits, and '_'.\n\n"
                              "Please check the variable and enter again.";
const char msg_name_start[] = "Variable must begin with a letter or '_'.\n\n"
                              "Please check the variable and enter again.";
const char msg_name_exists[] = "Variable already exists";
const char msg_type[] = "Invalid type.\n\nType will remain unchanged.";
const char msg_dimension[] = "Invalid dimension.\n\nDimension unchanged.";
const char msg_depth[] = "Invalid depth.\n\nSetting depth to default value";
const char msg_io[] = "Invalid IO,\n\nsetting to default (Input Only)";
const char msg_empty_row[] = "Empty Row";
const char msg_bad_name[] = "Invalid variable name";
const char msg_parent_missing[] = "Parent of this row is missing, must set the depth to 0";
const char msg_parent_depth[] = "Depth of this row is not compatible with its parent.";
const char msg_parent_type[] = "Parent of this row must has type Struct.";
const char msg_empty_form[] = "Empty form";

constexpr size_t max_name = VARTAB_ROW_NAME_SIZE - 1;

vartab_text set_name(vartab_handle table, int32_t row, const vartab_text* value) {
    char* typed = value ? value->text : nullptr;
    if (typed != nullptr) upper_in_place(typed);
    const char* src = typed ? typed : "";

    // A name longer than the row's field holds is cut to its first 19 characters; every
    // character typed must still be a name character, so a bad one is never cut away unseen.
    char name[VARTAB_ROW_NAME_SIZE];
    size_t len = strnlen(src, max_name);
    std::memcpy(name, src, len);
    name[len] = '\0';
    int32_t code = vartab_check_name(table, name, row);
    if (code == VARTAB_NAME_OK || code == VARTAB_NAME_REPEATED) {
        for (const char* p = src + len; *p != '\0'; ++p)
            if (!vartab_is_name_char(static_cast<unsigned char>(*p))) code = VARTAB_NAME_BAD_CHAR;
    }

    var_row* r = row_record(table_of(table), row);
    const char* message = nullptr;
    switch (code) {
    case VARTAB_NAME_EMPTY:
        break;
    case VARTAB_NAME_BAD_CHAR:
        message = msg_name_chars;
        break;
    case VARTAB_NAME_BAD_START:
        message = msg_name_start;
        break;
    case VARTAB_NAME_REPEATED:
        message = msg_name_exists;
        break;
    default:
        std::memcpy(r->name, name, len + 1);
        return no_text();
    }
    r->name[0] = '\0';
    return message ? fixed_text(message) : no_text();
}

// Depth text: digits only (the empty text is 0), within the 32-bit range; -1 otherwise.
int32_t depth_of_text(const char* s) {
    vartab_text v{0, const_cast<char*>(s)};
    int32_t d = vartab_depth_value(&v);
    return d == VARTAB_NO_CODE ? -1 : d;
}

vartab_text set_depth(var_table* t, int32_t row, var_row* r, const char* text) {
    int32_t v = text ? depth_of_text(text) : 0;
    if (v < 0 || (v > 0 && row == 0)) {
        // The message promises the default: top level, no parent.
        r->depth = 0;
        r->parent_id = VARTAB_NO_PARENT;
        return fixed_text(msg_depth);
    }
    r->depth = v;
    r->parent_id = v == 0 ? VARTAB_NO_PARENT : parent_search(t, row, v);
    return no_text();
}

} // namespace

namespace authoring_detail {

int32_t parent_search(const var_table* t, int32_t position, int32_t depth) {
    if (position > t->row_count) position = t->row_count;
    for (int32_t i = position - 1; i >= 0; --i) {
        const var_row* r = row_record(t, i);
        if (r != nullptr && r->depth == depth - 1 && r->type == VARTAB_TYPE_STRUCT) return r->id;
    }
    return VARTAB_NO_PARENT;
}

} // namespace authoring_detail

extern "C" {

int32_t vartab_is_name_start(int32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

int32_t vartab_is_name_char(int32_t c) {
    return vartab_is_name_start(c) || is_digit(c);
}

int32_t vartab_check_name(vartab_handle table, const char* name, int32_t row) {
    const var_table* t = table_of(table);
    if (t == nullptr || t->rows == 0) return VARTAB_NAME_NO_TABLE;
    if (name == nullptr || name[0] == '\0') return VARTAB_NAME_EMPTY;
    if (!vartab_is_name_start(static_cast<unsigned char>(name[0]))) return VARTAB_NAME_BAD_START;
    for (const char* p = name + 1; *p != '\0'; ++p)
        if (!vartab_is_name_char(static_cast<unsigned char>(*p))) return VARTAB_NAME_BAD_CHAR;
    for (int32_t i = 0; i < row && i < t->row_count; ++i) {
        const var_row* r = row_record(t, i);
        if (r == nullptr || r->name[0] == '\0') continue;
        if (std::strncmp(r->name, name, VARTAB_ROW_NAME_SIZE) == 0) return VARTAB_NAME_REPEATED;
    }
    return VARTAB_NAME_OK;
}

vartab_text vartab_set_cell(vartab_handle table, int32_t column, int32_t row,
                            const vartab_text* value) {
    var_table* t = table_of(table);
    if (t == nullptr) return no_text();
    if (row < 0 || row >= t->row_count) return fixed_text(msg_invalid_row);
    var_row* r = row_record(t, row);
    if (r == nullptr) return no_text();
    vartab_detail::rows_changed(table);
    const char* text = value ? value->text : nullptr;

    switch (column) {
    case VARTAB_COL_NAME:
        return set_name(table, row, value);
    case VARTAB_COL_TYPE: {
        int32_t code = vartab_type_code(value);
        if (code == VARTAB_NO_CODE) return fixed_text(msg_type);
        r->type = code;
        return no_text();
    }
    case VARTAB_COL_DIMENSION: {
        int32_t code = vartab_dimension_code(table, value);
        if (code == VARTAB_NO_CODE) return fixed_text(msg_dimension);
        r->dimension = code;
        return no_text();
    }
    case VARTAB_COL_DEPTH:
        return set_depth(t, row, r, text);
    case VARTAB_COL_IO: {
        int32_t code = vartab_io_code(value);
        r->io = code == VARTAB_NO_CODE ? VARTAB_IO_INPUT : code;
        return code == VARTAB_NO_CODE ? fixed_text(msg_io) : no_text();
    }
    default:
        return fixed_text("");
    }
}

vartab_text vartab_check_row(vartab_handle table, int32_t row) {
    var_table* t = table_of(table);
    if (t == nullptr) return no_text();
    if (row < 0 || row >= t->row_count) return fixed_text(msg_invalid_row);
    var_row* r = row_record(t, row);
    if (r == nullptr) return fixed_text(msg_empty_row);
    char name[VARTAB_ROW_NAME_SIZE]; // checked within the field, terminated or not
    const size_t len = row_name_length(r);
    std::memcpy(name, r->name, len);
    name[len] = '\0';
    if (len == 0 || vartab_check_name(table, name, row) != VARTAB_NAME_OK)
        return fixed_text(msg_bad_name);
    if (r->depth <= 0) return fixed_text("");

    const var_row* parent =
        r->parent_id == VARTAB_NO_PARENT ? nullptr : row_with_id(t, r->parent_id);
    if (parent == nullptr) {
        r->parent_id = parent_search(t, row, r->depth);
        if (r->parent_id == VARTAB_NO_PARENT) return fixed_text(msg_parent_missing);
        parent = row_with_id(t, r->parent_id);
        if (parent == nullptr) return fixed_text("");
    }
    const char* failure = nullptr;
    if (parent->depth != r->depth - 1)
        failure = msg_parent_depth;
    else if (parent->type != VARTAB_TYPE_STRUCT)
        failure = msg_parent_type;
    if (failure != nullptr) {
        r->parent_id = parent_search(t, row, r->depth);
        if (r->parent_id == VARTAB_NO_PARENT) return fixed_text(failure);
    }
    return fixed_text("");
}

vartab_text vartab_check_form(vartab_handle table) {
    const var_table* t = table_of(table);
    if (t == nullptr) return no_text();
    if (t->row_count == 0) return fixed_text(msg_empty_form);
    vartab_text result = no_text();
    for (int32_t i = 0; i < table_of(table)->row_count; ++i) {
        vartab_release_text(&result);
        result = vartab_check_row(table, i);
    }
    return result;
}

int32_t vartab_find_row(vartab_handle table, const char* name) {
    const var_table* t = table_of(table);
    if (t == nullptr || name == nullptr) return -1;
    for (int32_t i = 0; i < t->row_count; ++i) {
        const var_row* r = row_record(t, i);
        if (r != nullptr && std::strncmp(r->name, name, VARTAB_ROW_NAME_SIZE) == 0) return i;
    }
    return -1;
}

} // extern "C"
