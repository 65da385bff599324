// Row editing and validation: the cell setter behind the editor's form, the name rules, and the
// row and form checks that repair parent links as they go.
#include "authoring/internal.h"
#include "authoring/row_index.h"
#include "vartab/detail.h"

#include <cstdlib>
#include <cstring>

using namespace authoring_detail;
using vartab_detail::table_of;

namespace {

// A 20-byte field takes 19 characters, since its last byte stays free for the terminator.
constexpr size_t max_name = VARTAB_ROW_NAME_SIZE - 1;

// The first rule that fails decides the code, so a repeated name is reported only once its
// characters are in order. The position given as row limits the search for repeats to the rows
// before it.
int32_t check_name_in(row_index* x, const char* name, int32_t row) {
    const var_table* t = table_of(x->table);
    if (t == nullptr || t->rows == 0) return VARTAB_NAME_NO_TABLE;
    if (name == nullptr || name[0] == '\0') return VARTAB_NAME_EMPTY;
    if (!vartab_is_name_start(static_cast<unsigned char>(name[0]))) return VARTAB_NAME_BAD_START;
    for (const char* p = name + 1; *p != '\0'; ++p)
        if (!vartab_is_name_char(static_cast<unsigned char>(*p))) return VARTAB_NAME_BAD_CHAR;
    // Only earlier rows count: with COUNT in rows 2 and 5, row 2 passes and row 5 is the repeated
    // one.
    return name_before(x, name, row) ? VARTAB_NAME_REPEATED : VARTAB_NAME_OK;
}

// Writes a row's name (cut to its field) between the index's forget and learn.
void write_name(row_index* x, int32_t row, const char* name, size_t len) {
    // The forget reads the old name from the record to find its index entry, so it must come
    // before the copy, and the learn after it.
    row_index_forget(x, row, row_field::name);
    var_row* r = row_record(table_of(x->table), row);
    std::memcpy(r->name, name, len);
    r->name[len] = '\0';
    row_index_learn(x, row, row_field::name);
}

// The upper-casing works on the caller's own buffer, not on a copy. A name that fails any rule is
// not merely refused: the row ends up without a name.
vartab_text set_name(row_index* x, int32_t row, const vartab_text* value) {
    char* typed = value ? value->text : nullptr;
    if (typed != nullptr) upper_in_place(typed);
    const char* src = typed ? typed : "";

    // A name longer than the row's field holds is cut to its first 19 characters; every
    // character typed must still be a name character, so a bad one is never cut away unseen.
    char name[VARTAB_ROW_NAME_SIZE];
    // For a text of 25 characters len is 19; the other 6 are looked at further down but never
    // stored.
    size_t len = strnlen(src, max_name);
    std::memcpy(name, src, len);
    name[len] = '\0';
    int32_t code = check_name_in(x, name, row);
    // The kept part has passed the character rules here, so only the cut-off tail is left to test.
    // A bad character there also takes precedence over a repeated name.
    if (code == VARTAB_NAME_OK || code == VARTAB_NAME_REPEATED) {
        for (const char* p = src + len; *p != '\0'; ++p)
            if (!vartab_is_name_char(static_cast<unsigned char>(*p))) code = VARTAB_NAME_BAD_CHAR;
    }

    const char* message = nullptr;
    switch (code) {
    case VARTAB_NAME_EMPTY:
        break;
    case VARTAB_NAME_BAD_CHAR:
        message = vartab_message(VARTAB_MSG_NAME_CHARS);
        break;
    case VARTAB_NAME_BAD_START:
        message = vartab_message(VARTAB_MSG_NAME_START);
        break;
    case VARTAB_NAME_REPEATED:
        message = vartab_message(VARTAB_MSG_NAME_EXISTS);
        break;
    default:
        write_name(x, row, name, len);
        return no_text();
    }
    // A refused name clears the field, so the row's former name is lost as well. An empty text
    // comes here too, but gives no message.
    write_name(x, row, "", 0);
    return message ? fixed_text(message) : no_text();
}

// Depth text: digits only (the empty text is 0), within the 32-bit range; -1 otherwise.
int32_t depth_of_text(const char* s) {
    vartab_text v{0, const_cast<char*>(s)};
    int32_t d = vartab_depth_value(&v);
    // Folding the failure into -1 lets set_depth refuse malformed text with the same range test
    // that refuses a depth out of bounds.
    return d == VARTAB_NO_CODE ? -1 : d;
}

// A null text counts as depth 0. Row 0 takes no other depth, because no row above it could be its
// parent.
vartab_text set_depth(row_index* x, int32_t row, const char* text) {
    int32_t v = text ? depth_of_text(text) : 0;
    // This must run before either write to the depth below: if the row is already in the Struct
    // index, that index is dropped and filled again at a later lookup.
    row_index_forget(x, row, row_field::depth);
    var_row* r = row_record(table_of(x->table), row);
    // A depth that no tree can hold is refused like a malformed one.
    if (v < 0 || v >= VARTAB_MAX_DEPTH || (v > 0 && row == 0)) {
        // The message promises the default: top level, no parent.
        r->depth = 0;
        r->parent_id = VARTAB_NO_PARENT;
        row_index_learn(x, row, row_field::depth);
        return message_text(VARTAB_MSG_INVALID_DEPTH);
    }
    r->depth = v;
    row_index_learn(x, row, row_field::depth);
    // A row set to depth 2 is linked to the nearest Struct of depth 1 above it. If there is none,
    // the depth is still accepted without a message and the row stays unlinked; check_row_in
    // searches again and reports it.
    const int32_t parent = v == 0 ? VARTAB_NO_PARENT : parent_before(x, row, v);
    row_record(table_of(x->table), row)->parent_id = parent;
    return no_text();
}

} // namespace

namespace authoring_detail {

// Walks upward from the row just before the position, so the nearest match wins: with Structs of
// depth 0 at rows 0 and 2, a row of depth 1 at position 3 gets the id of row 2.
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
    // An index made with false starts as given up: its lookups scan and it allocates nothing, so
    // there is nothing to release after the call.
    row_index plain = row_index_of(table, false);
    return check_name_in(&plain, name, row);
}

vartab_text vartab_set_cell(vartab_handle table, int32_t column, int32_t row,
                            const vartab_text* value) {
    row_index plain = row_index_of(table, false);
    return set_cell_in(&plain, column, row, value);
}

vartab_text vartab_check_row(vartab_handle table, int32_t row) {
    row_index plain = row_index_of(table, false);
    return check_row_in(&plain, row);
}

vartab_text vartab_check_form(vartab_handle table) {
    const var_table* t = table_of(table);
    if (t == nullptr) return no_text();
    if (t->row_count == 0) return message_text(VARTAB_MSG_EMPTY_FORM);
    // One index serves the lookups of all the rows. It stays valid through the loop because
    // check_row_in writes only parent_id, which no index holds. It must be released before the
    // function returns.
    row_index x = row_index_of(table, true);
    vartab_text result = no_text();
    for (int32_t i = 0; i < table_of(table)->row_count; ++i) {
        vartab_release_text(&result);
        result = check_row_in(&x, i);
    }
    row_index_release(&x);
    return result;
}

} // extern "C"

namespace authoring_detail {

vartab_text set_cell_in(row_index* x, int32_t column, int32_t row, const vartab_text* value) {
    var_table* t = table_of(x->table);
    if (t == nullptr) return no_text();
    if (row < 0 || row >= t->row_count) return message_text(VARTAB_MSG_INVALID_ROW);
    var_row* r = row_record(t, row);
    if (r == nullptr) return no_text();
    // This runs before the value is judged, so a refused value also counts as a change. That
    // matters because a refused name, depth or io still alters the row.
    vartab_detail::rows_changed(x->table);
    const char* text = value ? value->text : nullptr;

    switch (column) {
    case VARTAB_COL_NAME:
        return set_name(x, row, value);
    case VARTAB_COL_TYPE: {
        int32_t code = vartab_type_code(value);
        // Unlike a bad name, depth or io, a bad type leaves the row as it was.
        if (code == VARTAB_NO_CODE) return message_text(VARTAB_MSG_INVALID_TYPE);
        // Integer and Struct rows have indexes of their own, so a change of type can move a row
        // into or out of them.
        row_index_forget(x, row, row_field::type);
        r->type = code;
        row_index_learn(x, row, row_field::type);
        return no_text();
    }
    case VARTAB_COL_DIMENSION: {
        int32_t code = dimension_code_in(x, value);
        if (code == VARTAB_NO_CODE) return message_text(VARTAB_MSG_INVALID_DIMENSION);
        // No forget and learn are needed here, since no index depends on a row's dimension.
        row_record(table_of(x->table), row)->dimension = code;
        return no_text();
    }
    case VARTAB_COL_DEPTH:
        return set_depth(x, row, text);
    case VARTAB_COL_IO: {
        int32_t code = vartab_io_code(value);
        r->io = code == VARTAB_NO_CODE ? VARTAB_IO_INPUT : code;
        return code == VARTAB_NO_CODE ? message_text(VARTAB_MSG_INVALID_IO) : no_text();
    }
    default:
        return fixed_text("");
    }
}

// An empty text means that the row passed. Besides checking, this may rewrite the row's parent_id,
// so it is not a read-only call.
vartab_text check_row_in(row_index* x, int32_t row) {
    var_table* t = table_of(x->table);
    if (t == nullptr) return no_text();
    if (row < 0 || row >= t->row_count) return message_text(VARTAB_MSG_INVALID_ROW);
    var_row* r = row_record(t, row);
    if (r == nullptr) return message_text(VARTAB_MSG_EMPTY_ROW);
    char name[VARTAB_ROW_NAME_SIZE]; // checked within the field, terminated or not
    const size_t len = row_name_length(r);
    std::memcpy(name, r->name, len);
    name[len] = '\0';
    if (len == 0 || check_name_in(x, name, row) != VARTAB_NAME_OK)
        return message_text(VARTAB_MSG_INVALID_NAME);
    // A top-level row needs no parent, so its parent_id is neither checked nor changed.
    if (r->depth <= 0) return fixed_text("");
    // A depth that no tree can hold (written into the row by other means than the cell setter,
    // which refuses it) fails here, not later in the build.
    if (r->depth >= VARTAB_MAX_DEPTH) return message_text(VARTAB_MSG_DEPTH_TOO_DEEP);

    // An id that no longer belongs to a row is treated like no parent at all: both lead to a new
    // search.
    const var_row* parent = r->parent_id == VARTAB_NO_PARENT ? nullptr : row_by_id(x, r->parent_id);
    if (parent == nullptr) {
        r->parent_id = parent_before(x, row, r->depth);
        if (r->parent_id == VARTAB_NO_PARENT) return message_text(VARTAB_MSG_PARENT_MISSING);
        parent = row_by_id(x, r->parent_id);
        if (parent == nullptr) return fixed_text("");
    }
    const char* failure = nullptr;
    if (parent->depth != r->depth - 1)
        failure = vartab_message(VARTAB_MSG_PARENT_DEPTH);
    else if (parent->type != VARTAB_TYPE_STRUCT)
        failure = vartab_message(VARTAB_MSG_PARENT_TYPE);
    // A link that no longer fits is reported only when no other Struct above can replace it. If
    // the parent of a row at depth 2 became an Integer, the nearest Struct of depth 1 above takes
    // over without a message.
    if (failure != nullptr) {
        r->parent_id = parent_before(x, row, r->depth);
        if (r->parent_id == VARTAB_NO_PARENT) return fixed_text(failure);
    }
    return fixed_text("");
}

} // namespace authoring_detail

extern "C" {

// Gives the topmost match. The comparison is bounded by the field, so a stored name without a
// terminator is not read past its end, and it is exact as to case.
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
