// Code texts: the words of the type, dimension and IO codes in both directions, the display
// text of every form cell, and the choice lists of the coded columns.
#include "authoring/internal.h"
#include "authoring/row_index.h"
#include "vartab/detail.h"

#include <cstring>

using namespace authoring_detail;
using vartab_detail::table_of;

namespace authoring_detail {

namespace {

// Linear search by code. An unknown code gives null instead of a word, so each caller picks its
// own fallback.
const char* code_text(const vartab_code_text* table, int n, int32_t code) {
    for (int i = 0; i < n; ++i)
        if (table[i].code == code) return table[i].text;
    return nullptr;
}

// The comparison is exact, including case: a word that differs from its table entry only in case
// gives VARTAB_NO_CODE.
int32_t text_code(const vartab_code_text* table, int n, const char* text) {
    if (text == nullptr) return VARTAB_NO_CODE;
    for (int i = 0; i < n; ++i)
        if (std::strcmp(table[i].text, text) == 0) return table[i].code;
    return VARTAB_NO_CODE;
}

} // namespace

const char* type_code_text(int32_t type) {
    return code_text(vartab_type_codes, 4, type);
}
const char* dimension_code_text(int32_t dimension) {
    return code_text(vartab_dimension_codes, 10, dimension);
}
const char* io_code_text(int32_t io) {
    return code_text(vartab_io_codes, 3, io);
}

// Scans by position, so the lowest position wins if two rows share an id. Without a match
// *position is left untouched; a caller must test the returned pointer before using it.
var_row* row_with_id(const var_table* t, int32_t id, int32_t* position) {
    if (t == nullptr) return nullptr;
    for (int32_t i = 0; i < t->row_count; ++i) {
        var_row* r = row_record(t, i);
        if (r != nullptr && r->id == id) {
            if (position) *position = i;
            return r;
        }
    }
    return nullptr;
}

char* decimal_text(int32_t value, char* buf) {
    // Built from the magnitude as unsigned, so the most negative value needs no special case.
    uint32_t m = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // Digits are collected lowest first and copied out in reverse. The longest case is
    // -2147483648: magnitude 2147483648 fills 10 digits, and with the sign and the terminator buf
    // takes exactly 12 bytes.
    char digits[12];
    int n = 0;
    // The body runs once even for 0, which therefore gives "0" and not an empty text.
    do {
        digits[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    int k = 0;
    if (value < 0) buf[k++] = '-';
    while (n > 0)
        buf[k++] = digits[--n];
    buf[k] = '\0';
    return buf;
}

} // namespace authoring_detail

namespace {

vartab_text row_name(const var_row* r) {
    return copied_text(r->name, row_name_length(r));
}

// Number of Integer rows at positions 0 to row - 1, row clipped as the choice lists clip it.
int32_t integer_rows_before(const var_table* t, int32_t row) {
    // In an empty table row becomes -1 and the loop below does not run.
    if (row >= t->row_count) row = t->row_count - 1;
    int32_t n = 0;
    for (int32_t i = 0; i < row; ++i) {
        const var_row* r = row_record(t, i);
        if (r != nullptr && r->type == VARTAB_TYPE_INTEGER) ++n;
    }
    return n;
}

} // namespace

extern "C" {

int32_t vartab_type_code(const vartab_text* value) {
    return text_code(vartab_type_codes, 4, value ? value->text : nullptr);
}

int32_t vartab_io_code(const vartab_text* value) {
    return text_code(vartab_io_codes, 3, value ? value->text : nullptr);
}

// Digits only; a value beyond the 32-bit range is no depth either.
int32_t vartab_depth_value(const vartab_text* value) {
    // An absent text and an empty one both mean depth 0; only a text with a wrong character or too
    // large a value gives VARTAB_NO_CODE.
    if (value == nullptr || value->text == nullptr) return 0;
    int64_t v = 0;
    for (const char* p = value->text; *p != '\0'; ++p) {
        if (!is_digit(*p)) return VARTAB_NO_CODE;
        v = v * 10 + (*p - '0');
        // Tested after every digit, so v is at most INT32_MAX before the next multiplication and
        // the 64-bit value cannot overflow however long the text is. "2147483647" passes;
        // "2147483648" is refused at its last digit.
        if (v > INT32_MAX) return VARTAB_NO_CODE;
    }
    return static_cast<int32_t>(v);
}

int32_t vartab_dimension_code(vartab_handle table, const vartab_text* value) {
    row_index plain = row_index_of(table, false);
    return dimension_code_in(&plain, value);
}

vartab_text vartab_type_text(int32_t type) {
    const char* s = type_code_text(type);
    // A type outside the table reads as "Real" here, whereas cell_text_in shows such a type as an
    // empty text.
    return fixed_text(s ? s : "Real");
}

vartab_text vartab_io_text(int32_t io) {
    const char* s = io_code_text(io);
    return fixed_text(s ? s : "");
}

vartab_text vartab_number_text(int32_t value) {
    char buf[12];
    decimal_text(value, buf);
    return copied_text(buf, std::strlen(buf));
}

vartab_text vartab_dimension_text(vartab_handle table, int32_t dimension) {
    // Tested before the fixed words, so even a plain code such as Scalar gives no text without a
    // table.
    if (table == 0) return no_text();
    const char* s = dimension_code_text(dimension);
    if (s != nullptr) return fixed_text(s);
    const var_row* r = row_with_id(table_of(table), dimension);
    // A dimension that is no fixed code is taken as a row id; an id that no row has gives the
    // empty text.
    return r ? row_name(r) : fixed_text("");
}

vartab_text vartab_row_name_text(const var_table* t, int32_t row_id) {
    if (t == nullptr) return fixed_text("");
    // A table without a row array gives no text, while a null table or an unknown id gives the
    // empty text.
    if (t->rows == 0) return no_text();
    const var_row* r = row_with_id(t, row_id);
    return r ? row_name(r) : fixed_text("");
}

vartab_text vartab_cell_text(vartab_handle table, int32_t column, int32_t row) {
    row_index plain = row_index_of(table, false);
    return cell_text_in(&plain, column, row);
}

} // extern "C"

namespace authoring_detail {

int32_t dimension_code_in(row_index* x, const vartab_text* value) {
    const char* text = value ? value->text : nullptr;
    if (text == nullptr || text[0] == '\0' || x->table == 0) return VARTAB_NO_CODE;
    // The fixed words are tried first, so a row whose name equals one of them cannot be chosen as
    // a dimension by that name.
    int32_t code = text_code(vartab_dimension_codes, 10, text);
    if (code != VARTAB_NO_CODE) return code;
    const var_table* t = table_of(x->table);
    if (t == nullptr || t->rows == 0) return VARTAB_NO_CODE;
    // A name of 20 characters or more cannot be held by any row.
    if (strnlen(text, VARTAB_ROW_NAME_SIZE) >= VARTAB_ROW_NAME_SIZE) return VARTAB_NO_CODE;
    return integer_row_id(x, text);
}

vartab_text cell_text_in(row_index* x, int32_t column, int32_t row) {
    var_table* t = table_of(x->table);
    // row equal to row_count is let through: it is the blank new row, for which r stays null and
    // each column below supplies its default.
    if (t == nullptr || t->rows == 0 || row < 0 || row > t->row_count) return no_text();
    var_row* r = nullptr;
    if (row < t->row_count) {
        r = row_record(t, row);
        if (r == nullptr) return no_text();
    }
    const char* s = nullptr;
    switch (column) {
    case VARTAB_COL_NAME:
        return r ? row_name(r) : fixed_text("");
    case VARTAB_COL_TYPE:
        s = r ? type_code_text(r->type) : "Real";
        break;
    case VARTAB_COL_DIMENSION: {
        if (r == nullptr) return fixed_text("Scalar");
        s = dimension_code_text(r->dimension);
        if (s != nullptr) break;
        const var_row* named = row_by_id(x, r->dimension);
        // A row that exists but has no name counts as dangling too, since there would be nothing
        // to show for it.
        if (named != nullptr && named->name[0] != '\0') return row_name(named);
        r->dimension = VARTAB_DIM_SCALAR; // showing the cell repairs a dangling dimension
        // The dimension was written straight into the record, so the table has to be told. Showing
        // a cell can therefore modify the table.
        vartab_detail::rows_changed(x->table);
        s = "Scalar";
        break;
    }
    case VARTAB_COL_DEPTH:
        // Zero goes through fixed_text, so a failed copy still yields "0"; vartab_number_text
        // would give no text then.
        if (r == nullptr || r->depth == 0) return fixed_text("0");
        return vartab_number_text(r->depth);
    case VARTAB_COL_IO:
        s = r ? io_code_text(r->io) : "Input Only";
        break;
    default:
        break;
    }
    // s is null for an unknown column and for a type or IO code outside its table; all of these
    // show as empty.
    return fixed_text(s ? s : "");
}

} // namespace authoring_detail

extern "C" {

int32_t vartab_choice_count(vartab_handle table, int32_t column, int32_t row) {
    const var_table* t = table_of(table);
    if (t == nullptr || row < 0) return 0;
    switch (column) {
    case VARTAB_COL_TYPE:
        return 4;
    case VARTAB_COL_IO:
        return 3;
    case VARTAB_COL_DIMENSION:
        // The ten fixed words come first, then one choice for each Integer row above this one.
        // With Integer rows at positions 0 and 2, row 4 of a six-row table has 12 choices.
        return 10 + integer_rows_before(t, row);
    default:
        return 0;
    }
}

vartab_text vartab_choice_text(vartab_handle table, int32_t column, int32_t row, int32_t choice) {
    const var_table* t = table_of(table);
    if (t == nullptr) return no_text();
    if (row < 0 || row > t->row_count) return fixed_text("");
    const char* s = nullptr;
    switch (column) {
    case VARTAB_COL_TYPE:
        if (choice >= 0 && choice < 4) s = vartab_type_codes[choice].text;
        break;
    case VARTAB_COL_IO:
        if (choice >= 0 && choice < 3) s = vartab_io_codes[choice].text;
        break;
    case VARTAB_COL_DIMENSION: {
        // Same limit as vartab_choice_count, so a choice below it that is 10 or more always has
        // its Integer row above the edited row, although the loop below runs over the whole table.
        if (choice < 0 || choice >= 10 + integer_rows_before(t, row)) break;
        if (choice < 10) {
            s = vartab_dimension_codes[choice].text;
            break;
        }
        // k counts the Integer rows still to skip. With Integer rows at positions 0 and 2, choice
        // 11 gives k = 1: position 0 lowers it to 0 and position 2 supplies the name.
        int32_t k = choice - 10;
        for (int32_t i = 0; i < t->row_count; ++i) {
            const var_row* r = row_record(t, i);
            if (r == nullptr || r->type != VARTAB_TYPE_INTEGER) continue;
            if (k-- == 0) return row_name(r);
        }
        break;
    }
    default:
        break;
    }
    return fixed_text(s ? s : "");
}

} // extern "C"
