// The session's row records and row checks (session_rows.h): the layer's checks of each row
// kept current, the editor's own checks of what a source cannot hold, and parent links after a
// move.
#include "tools/edit/session_rows.h"

#include "tools/report/texts.h"

namespace vedit {

using vtool::take_text;

namespace {

constexpr size_t source_name_max = 16;

const char* const field_names[5] = {"name", "type", "dimension", "depth", "io"};

template <typename T> const T* record(vartab_handle h) {
    return static_cast<const T*>(vartab_hooks()->deref(h));
}

} // namespace

const var_row* row_record(vartab_handle table, int32_t row) {
    const var_table* t = record<var_table>(table);
    if (t == nullptr || t->rows == 0 || row < 0 || row >= t->row_count) return nullptr;
    return record<var_row>(record<vartab_handle>(t->rows)[row]);
}

int32_t row_id(vartab_handle table, int32_t row) {
    const var_row* r = row_record(table, row);
    return r == nullptr ? -1 : r->id;
}

void check_rows(session& s) {
    const int32_t n = vartab_row_count(s.table);
    s.row_messages.resize(static_cast<size_t>(n));
    if (s.checked_rows >= n) return;
    const vtool::row_session rows(s.table); // each row check then costs the same at any size
    for (int32_t r = s.checked_rows; r < n; r++)
        s.row_messages[static_cast<size_t>(r)] = take_text(vartab_session_check_row(rows.get(), r));
    s.checked_rows = n;
}

std::vector<std::vector<row_problem>> row_problems(const session& s, const vtool::layout& l) {
    const int32_t n = vartab_row_count(s.table);
    std::vector<std::vector<row_problem>> out(static_cast<size_t>(n));
    for (int32_t r = 0; r < n; r++) {
        std::vector<row_problem>& p = out[static_cast<size_t>(r)];
        const var_row* row = row_record(s.table, r);
        if (std::string(row->name).size() > source_name_max)
            p.push_back({"name \"" + std::string(row->name) +
                             "\": longer than 16 characters, which the source cannot hold",
                         false});
        if (static_cast<size_t>(r) >= l.rows.size()) continue;
        const bool row_check_speaks = static_cast<size_t>(r) < s.row_messages.size() &&
                                      !s.row_messages[static_cast<size_t>(r)].empty();
        for (vtool::row_fault f : l.rows[static_cast<size_t>(r)].flags) {
            if (f.field == "name" && row_check_speaks) continue;
            // In the form's words: the cell as it shows, and for a dimension the list of the
            // cell tells what is accepted.
            for (int32_t c = 0; c < 5; c++)
                if (f.field == field_names[c])
                    f.holds = "\"" + take_text(vartab_cell_text(s.table, c, r)) + "\"";
            if (f.field == "dimension") f.accepted.clear();
            p.push_back({vtool::describe(f), f.warning});
        }
    }
    return out;
}

void relink_parents(session& s, int32_t from) {
    const int32_t n = vartab_row_count(s.table);
    const vtool::row_session rows(s.table);
    for (int32_t r = from; r < n; r++) {
        const var_row* row = row_record(s.table, r);
        if (row == nullptr || row->depth <= 0) continue;
        std::string depth = std::to_string(row->depth);
        vartab_text value = {0, depth.data()};
        const std::string message =
            take_text(vartab_session_set_cell(rows.get(), VARTAB_COL_DEPTH, r, &value));
        if (!message.empty()) s.cell_messages[row_id(s.table, r)] = message;
    }
}

std::string written_function_name(const session& s) {
    char name[VARTAB_FUNCTION_NAME_SIZE + 4] = {};
    vartab_function_info(s.table, name, nullptr);
    if (name[0] != '\0') return name;
    return vtool::upper_case(vtool::function_name_from_path(s.path));
}

} // namespace vedit
