// The configuration source reader: fixed-form source of a configuration function read back
// into rows, every value going through the editor's cell setter so that a row read from a file
// obeys the same rules as a row typed in.
//
// Bounds on malformed input: every number read (Hollerith count, type, dimension, depth, IO,
// version) must lie in the 32-bit range, or the reading fails as it does for a value that does
// not start as a number; a Hollerith item ends at the end of its line whatever its count says;
// a row name keeps its first 16 characters and the rest of a longer item is read and dropped;
// a depth of VARTAB_MAX_DEPTH or more fails the reading, as no tree could hold it; and at most
// VARTAB_MAX_SOURCE_BYTES bytes of a regular file are read (a source cut there fails).
#include "authoring/internal.h"
#include "authoring/row_index.h"
#include "platform/files.h"

#include <cstring>

using namespace authoring_detail;
using vartab_detail::table_of;

namespace {

constexpr int function_name_chars = 8;
constexpr size_t row_name_chars = 16;

// Reading state of one file: the significant-character stream plus the last character and
// line-start flag read from it.
struct reader {
    vartab_source src;
    int c = EOF;
    int32_t line_start = 0;
    row_index* rows = nullptr; // the cell setter's indexes over the table being read into
};

int next(reader* r) {
    r->c = vartab_next_source_char(&r->src, &r->line_start);
    return r->c;
}

// Leaves the stream just after the first occurrence of the marker; false at end of file.
// No marker repeats its first letter, so a first letter always restarts the match. Only a
// 'D' that starts its line can start the data marker.
bool find_marker(reader* r, const char* marker, bool at_line_start) {
    const size_t len = std::strlen(marker);
    size_t k = 0;
    while (next(r) != EOF) {
        if (r->c == marker[0] && (!at_line_start || r->line_start == 1))
            k = 1;
        else if (k > 0 && r->c == marker[k])
            ++k;
        else
            k = 0;
        if (k == len) return true;
    }
    return false;
}

// Digits from the current character on into *value; false beyond the 32-bit range. The
// character after the digits is left current.
bool read_digits(reader* r, int64_t limit, int64_t* value) {
    int64_t v = 0;
    while (is_digit(r->c)) {
        v = v * 10 + (r->c - '0');
        if (v > limit) return false;
        next(r);
    }
    *value = v;
    return true;
}

// An optionally negative integer starting at the next significant character; the character
// after its digits is left current (and normally dropped).
bool read_signed(reader* r, int32_t* value) {
    next(r);
    if (r->c != '-' && !is_digit(r->c)) return false;
    bool negative = r->c == '-';
    if (negative) next(r);
    int64_t v = 0;
    if (!read_digits(r, negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX, &v)) return false;
    *value = static_cast<int32_t>(negative ? -v : v);
    return true;
}

// One byte of the source, counted against VARTAB_MAX_SOURCE_BYTES; EOF beyond.
int take(vartab_source* s) {
    if (s->consumed >= VARTAB_MAX_SOURCE_BYTES) return EOF;
    s->consumed += 1;
    return getc(s->file);
}

// The version after "IVRSN/": read straight from the file, white space skipped, optional sign.
bool read_version(vartab_source* f, int32_t* version) {
    int ch;
    do
        ch = take(f);
    while (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f');
    bool negative = ch == '-';
    if (ch == '-' || ch == '+') ch = take(f);
    if (!is_digit(ch)) return false;
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t v = 0;
    for (; is_digit(ch); ch = take(f)) {
        v = v * 10 + (ch - '0');
        if (v > limit) return false;
    }
    *version = static_cast<int32_t>(negative ? -v : v);
    return true;
}

void set_cell(reader* rd, int32_t column, int32_t row, const char* text) {
    vartab_text value{0, const_cast<char*>(text)};
    vartab_text message = set_cell_in(rd->rows, column, row, &value);
    vartab_release_text(&message);
}

// The text that names a dimension read from a file. By position (a new table: the file's
// dimensions are row positions) or by id (appended rows refer to the table's ids).
void dimension_text(reader* rd, int32_t v, bool by_position, char* out) {
    const var_table* t = table_of(rd->rows->table);
    const var_row* row = nullptr;
    out[0] = '\0';
    if (v < 0) {
        const char* s = dimension_code_text(v);
        if (s != nullptr) {
            std::strcpy(out, s);
            return;
        }
    }
    if (by_position)
        row = v >= 0 && v < t->row_count ? row_record(t, v) : nullptr;
    else
        row = row_by_id(rd->rows, v);
    if (row != nullptr) {
        size_t n = row_name_length(row);
        std::memcpy(out, row->name, n);
        out[n] = '\0';
    } else if (by_position && v >= 0) {
        std::strcpy(out, "Scalar");
    }
}

// One row, its first significant character current. False when the reading fails; *more says
// whether another row follows.
bool read_row(reader* r, vartab_handle table, int32_t position, bool by_position, bool* more) {
    *more = false;
    if (vartab_insert_row(table, position) != position) return false;

    char name[row_name_chars + 1];
    size_t len = 0;
    int64_t type = 0;
    for (;;) {
        if (!is_digit(r->c)) break; // no type number: 0, and the character is dropped
        int64_t n = 0;
        if (!read_digits(r, INT32_MAX, &n)) return false;
        if (r->c != 'H') {
            type = n;
            break;
        }
        // Hollerith item: up to n + 1 characters, ending at ',' (dropped), at the end of its
        // line, or at end of file.
        bool line_ended = false;
        for (int64_t k = 0; k <= n; ++k) {
            if (next(r) == EOF || r->c == ',') break;
            if (r->line_start == 1) {
                line_ended = true;
                break;
            }
            if (len < row_name_chars) name[len++] = static_cast<char>(r->c);
        }
        if (!line_ended) next(r);
    }
    name[len] = '\0';
    set_cell(r, VARTAB_COL_NAME, position, name);
    const char* type_text = type_code_text(static_cast<int32_t>(type));
    set_cell(r, VARTAB_COL_TYPE, position, type_text ? type_text : "Real");

    int32_t v = 0;
    char text[VARTAB_ROW_NAME_SIZE + 12];
    if (!read_signed(r, &v)) return false;
    dimension_text(r, v, by_position, text);
    set_cell(r, VARTAB_COL_DIMENSION, position, text);
    if (!read_signed(r, &v) || v >= VARTAB_MAX_DEPTH) return false;
    set_cell(r, VARTAB_COL_DEPTH, position, decimal_text(v, text));
    if (!read_signed(r, &v)) return false;
    const char* io = io_code_text(v);
    set_cell(r, VARTAB_COL_IO, position, io ? io : "");

    if (r->c == '/' || r->c == EOF) return true;
    if (next(r) == '/') return true;
    *more = true;
    return true;
}

// The reading shared by both entry points. Answers true when the whole source was read.
bool read_into(vartab_handle table, const char* path, bool fresh) {
    reader r;
    r.src.file = platform::open_file_for_reading(path, VARTAB_MAX_SOURCE_BYTES);
    r.src.column = 0;
    r.src.consumed = 0;
    if (r.src.file == nullptr) return false;
    row_index rows = row_index_of(table, true);
    r.rows = &rows;
    bool ok = false;
    do {
        if (!find_marker(&r, "FUNCTION", false)) break;
        char fname[function_name_chars + 1];
        int n = 0;
        while (n < function_name_chars && next(&r) != '(' && r.c != EOF)
            fname[n++] = ascii_upper(static_cast<char>(r.c));
        if (r.c == EOF) break;
        fname[n] = '\0';
        var_table* t = table_of(table);
        if (fresh || t->function_name[0] == '\0') std::memcpy(t->function_name, fname, n + 1);

        // Without the data marker the rows meet end of file at once.
        if (find_marker(&r, "DATAIVARIABLES/", true)) next(&r);
        int32_t position = table_of(table)->row_count;
        bool rows_ok = true;
        if (r.c != '/') {
            bool more = r.c != EOF;
            while (more) {
                rows_ok = read_row(&r, table, position++, fresh, &more);
                if (!rows_ok) break;
                if (more && r.c == EOF) more = false;
            }
        }
        if (!rows_ok) break;
        int32_t version = 0;
        if (!find_marker(&r, "IVRSN/", false) || !read_version(&r.src, &version)) break;
        if (r.src.consumed >= VARTAB_MAX_SOURCE_BYTES) break; // cut short: not the whole source
        table_of(table)->version = version;
        ok = true;
    } while (false);
    fclose(r.src.file);
    row_index_release(&rows);
    return ok;
}

} // namespace

extern "C" {

int vartab_next_source_char(vartab_source* s, int32_t* line_start) {
    if (s == nullptr || s->file == nullptr) { // nothing to read from
        if (line_start) *line_start = 0;
        return EOF;
    }
    bool crossed = false;
    s->column += 1;
    int ch = take(s);
    for (;;) {
        if (ch == EOF) break;
        if (ch == '\n' || ch == '\r') {
            s->column = 1;
            crossed = true;
            ch = take(s);
            continue;
        }
        if (s->column == 1 && ch == 'C') {
            do
                ch = take(s);
            while (ch != EOF && ch != '\n' && ch != '\r');
            crossed = true;
            s->column = 1;
            ch = take(s);
            continue;
        }
        if (s->column <= 6) {
            crossed = true;
            s->column += 1;
            ch = take(s);
            continue;
        }
        if (ch == ' ' || ch == '\t') {
            s->column += 1;
            ch = take(s);
            continue;
        }
        break;
    }
    if (line_start) *line_start = (s->column == 7 || crossed) ? 1 : 0;
    return ch;
}

vartab_handle vartab_read_source(const vartab_text* path) {
    if (path == nullptr || path->text == nullptr || path->text[0] == '\0') return 0;
    vartab_handle table = vartab_create(0);
    if (table == 0) return 0;
    if (!read_into(table, path->text, true)) {
        vartab_destroy(table);
        return 0;
    }
    return table;
}

void vartab_append_source(vartab_handle table, const vartab_text* path) {
    if (table == 0 || path == nullptr || path->text == nullptr || path->text[0] == '\0') return;
    read_into(table, path->text, false);
}

} // extern "C"
