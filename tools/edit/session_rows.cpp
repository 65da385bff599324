#include "tools/edit/session_rows.h"

#include "tools/report/texts.h"

#include <unordered_map>

namespace vedit {

using vtool::take_text;

namespace {

constexpr size_t source_name_max = 16;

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
    for (int32_t r = s.checked_rows; r < n; r++)
        s.row_messages[static_cast<size_t>(r)] = take_text(vartab_check_row(s.table, r));
    s.checked_rows = n;
}

std::vector<std::string> row_problems(vartab_handle table) {
    const int32_t n = vartab_row_count(table);
    std::unordered_map<int32_t, int32_t> position; // row id -> position
    for (int32_t r = 0; r < n; r++)
        position[row_id(table, r)] = r;
    std::vector<std::string> problems(static_cast<size_t>(n));
    for (int32_t r = 0; r < n; r++) {
        const var_row* row = row_record(table, r);
        std::string& p = problems[static_cast<size_t>(r)];
        if (std::string(row->name).size() > source_name_max)
            p = "name longer than 16 characters, which the source cannot hold";
        if (row->dimension < 0) continue;
        const auto at = position.find(row->dimension);
        if (at == position.end()) continue; // shown, and reset, as Scalar
        const var_row* dim = row_record(table, at->second);
        std::string fault;
        if (at->second >= r)
            fault = "a row at or after this one; an Integer row before it must give the count";
        else if (dim->type != VARTAB_TYPE_INTEGER)
            fault = "not an Integer row";
        if (fault.empty()) continue;
        if (!p.empty()) p += "; ";
        p += std::string("dimension ") + dim->name + ": " + fault;
    }
    return problems;
}

void relink_parents(session& s, int32_t from) {
    const int32_t n = vartab_row_count(s.table);
    for (int32_t r = from; r < n; r++) {
        const var_row* row = row_record(s.table, r);
        if (row == nullptr || row->depth <= 0) continue;
        std::string depth = std::to_string(row->depth);
        vartab_text value = {0, depth.data()};
        const std::string message =
            take_text(vartab_set_cell(s.table, VARTAB_COL_DEPTH, r, &value));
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
