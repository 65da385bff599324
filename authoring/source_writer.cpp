// The configuration source writer: a table written out as the fixed-form Fortran INTEGER
// FUNCTION that answers the configuration calls with the table's rows.
//
// The file is replaced, never rewritten in place (platform/files.h): the source goes to a
// fresh file in the target's directory, every write, the flush, the sync and the close are
// checked, and only a complete file is moved over the target. A failure at any point removes the
// fresh file and leaves an existing target as it was.
#include "authoring/internal.h"
#include "authoring/row_index.h"
#include "platform/files.h"

#include <cstring>

using namespace authoring_detail;
using vartab_detail::table_of;

namespace {

constexpr size_t function_name_chars = 8;

// Function name from a path: the base name after the last '\', '/' or ':', up to its first
// '.', at most 8 characters, upper-cased.
void derive_function_name(vartab_handle table, const char* path) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    char name[function_name_chars + 1];
    size_t n = 0;
    while (n < function_name_chars && base[n] != '\0' && base[n] != '.') {
        name[n] = base[n];
        ++n;
    }
    name[n] = '\0';
    vartab_text text{0, name};
    vartab_set_function_name(table, &text);
}

// The dimension as the loaded function needs it: a row id becomes that row's position.
int32_t written_dimension(row_index* rows, int32_t dimension) {
    if (dimension < 0) return dimension;
    int32_t position = -1;
    return row_by_id(rows, dimension, &position) ? position : -1;
}

// The last column of a fixed-form statement: text beyond it is not part of the source.
constexpr size_t last_column = 72;
constexpr char value_line_start[] = "     1  "; // a continuation line of the DATA statement

// One row's eight values as continuation lines, each item followed by its separator (','
// between items, the row's end after the last): on one line when it fits within column 72 (as
// every row of sensible codes does), otherwise broken between items, so that no line passes
// column 72 and no Hollerith constant is split.
bool write_value_lines(FILE* f, const char (&name)[16], const int32_t (&codes)[4], char end) {
    char items[8][16];
    for (int k = 0; k < 4; ++k)
        snprintf(items[k], sizeof items[k], "4H%.4s", name + 4 * k);
    for (int k = 0; k < 4; ++k)
        snprintf(items[4 + k], sizeof items[4 + k], "%d", static_cast<int>(codes[k]));
    char line[last_column + 1];
    size_t used = std::strlen(value_line_start);
    std::memcpy(line, value_line_start, used);
    for (int k = 0; k < 8; ++k) {
        const size_t n = std::strlen(items[k]);
        if (used > std::strlen(value_line_start) && used + 2 + n + 1 > last_column) {
            line[used] = '\0';
            if (fprintf(f, "%s\n", line) < 0) return false;
            used = std::strlen(value_line_start);
            std::memcpy(line, value_line_start, used);
        } else if (k > 0) {
            line[used++] = ' ';
            line[used++] = ' ';
        }
        std::memcpy(line + used, items[k], n);
        used += n;
        line[used++] = k < 7 ? ',' : end;
    }
    line[used] = '\0';
    return fprintf(f, "%s\n", line) >= 0;
}

bool write_rows(FILE* f, vartab_handle table, row_index* rows) {
    const var_table* t = table_of(table);
    const char* fn = t->function_name;
    const int fl = static_cast<int>(strnlen(fn, VARTAB_FUNCTION_NAME_SIZE - 1));
    const int32_t n = t->row_count;
    if (fprintf(f, "      INTEGER FUNCTION %.*s(NVARS,ICOL,IROW)\n", fl, fn) < 0) return false;
    if (fprintf(f, "      PARAMETER (IPARAM_NVARS=%d)\n", static_cast<int>(n)) < 0) return false;
    if (fputs("      INTEGER IVARIABLES(8,IPARAM_NVARS), IVRSN\n", f) < 0) return false;
    if (fputs("      DATA IVARIABLES/\n", f) < 0) return false;
    for (int32_t i = 0; i < n; ++i) {
        const var_row* r = row_record(t, i);
        if (r == nullptr) return false; // a table without a row's record cannot be written
        // The four Hollerith constants hold the first 16 characters, blank-padded.
        char name[16];
        const size_t len = row_name_length(r);
        for (size_t k = 0; k < sizeof name; ++k)
            name[k] = k < len ? r->name[k] : ' ';
        const int32_t codes[4] = {r->type, written_dimension(rows, r->dimension), r->depth, r->io};
        if (!write_value_lines(f, name, codes, i + 1 < n ? ',' : '/')) return false;
    }
    if (n >= 1 && fputs("\n", f) < 0) return false;
    if (fprintf(f, "      DATA IVRSN/%d/\n", static_cast<int>(t->version)) < 0) return false;
    if (fputs("      NVARS = IPARAM_NVARS\n", f) < 0) return false;
    if (fputs("      IF(IROW .EQ. 0) THEN\n", f) < 0) return false;
    if (fprintf(f, "          %.*s=IVRSN\n", fl, fn) < 0) return false;
    if (fputs("      ELSE IF(IROW .LE. NVARS) THEN\n", f) < 0) return false;
    if (fprintf(f, "          %.*s=IVARIABLES(ICOL,IROW)\n", fl, fn) < 0) return false;
    if (fputs("      ENDIF\n", f) < 0) return false;
    if (fputs("      RETURN\n", f) < 0) return false;
    if (fputs("      END\n", f) < 0) return false;
    return true;
}

// What the replaced file is filled with: the function name (derived from the path when the table
// has none, once the target is known to be writable) and the lines.
struct source_fill {
    vartab_handle table;
    const char* path;
};

bool fill_source(FILE* f, void* context) {
    const source_fill* c = static_cast<const source_fill*>(context);
    if (table_of(c->table)->function_name[0] == '\0') derive_function_name(c->table, c->path);
    row_index rows = row_index_of(c->table, true);
    const bool written = write_rows(f, c->table, &rows);
    row_index_release(&rows);
    return written;
}

} // namespace

extern "C" {

int32_t vartab_write_source(vartab_handle table, const vartab_text* path) {
    if (path == nullptr || path->text == nullptr || table == 0) return 1;
    const var_table* t = table_of(table);
    if (t == nullptr || t->rows == 0) return 1;

    source_fill fill{table, path->text};
    return platform::replace_file(path->text, fill_source, &fill) ? 0 : 1;
}

void vartab_set_function_name(vartab_handle table, vartab_text* name) {
    var_table* t = table_of(table);
    if (t == nullptr || name == nullptr || name->text == nullptr) return;
    size_t n = strnlen(name->text, function_name_chars + 1);
    if (n == 0 || n > function_name_chars) return;
    upper_in_place(name->text);
    std::memcpy(t->function_name, name->text, n + 1);
}

void vartab_function_info(vartab_handle table, char* name, int32_t* version) {
    const var_table* t = table_of(table);
    if (t == nullptr) return;
    if (name != nullptr) {
        size_t n = strnlen(t->function_name, VARTAB_FUNCTION_NAME_SIZE - 1);
        std::memcpy(name, t->function_name, n);
        name[n] = '\0';
    }
    if (version != nullptr) *version = t->version;
}

int32_t vartab_row_count(vartab_handle table) {
    const var_table* t = table_of(table);
    return t ? t->row_count : 0;
}

} // extern "C"
