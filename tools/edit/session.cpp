// The editing session: opening FILE, the edits of the form through the authoring layer, and the
// view of it all that every reply carries.
#include "tools/edit/session.h"
#include "tools/edit/session_rows.h"

#include "tools/report/texts.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vedit {

using vtool::take_text;

namespace {

const char* const column_keys[5] = {"name", "type", "dimension", "depth", "io"};

// The choice texts of a column for a row, as the layer lists them.
json choice_list(vartab_handle table, int32_t column, int32_t row) {
    json list = json::array();
    const int32_t n = vartab_choice_count(table, column, row);
    for (int32_t c = 0; c < n; c++)
        list.push_back(take_text(vartab_choice_text(table, column, row, c)));
    return list;
}

// The cells of a row through a row session, so that showing every row costs each the same.
json row_cells(const vtool::row_session& rows, int32_t row) {
    json cells = json::object();
    for (int32_t c = 0; c < 5; c++)
        cells[column_keys[c]] = take_text(vartab_session_cell_text(rows.get(), c, row));
    return cells;
}

reply with_state(session& s) {
    return {200, state_json(s)};
}

// A change of the rows at and after a position: their row checks are run again.
void rows_changed(session& s, int32_t from) {
    s.dirty = true;
    if (from < s.checked_rows) s.checked_rows = from < 0 ? 0 : from;
}

bool row_in_range(const session& s, int32_t row, bool blank_allowed) {
    const int32_t n = vartab_row_count(s.table);
    return row >= 0 && (row < n || (blank_allowed && row == n));
}

reply bad_row(int32_t row) {
    return refusal(400, "bad_row", "row " + std::to_string(row) + " is not a row of the form");
}

} // namespace

reply refusal(int status, const std::string& code, const std::string& message) {
    return {status, json{{"error", code}, {"message", message}}};
}

std::optional<std::string> file_contents(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        if (ec) throw vtool::failure(path + ": " + ec.message());
        return std::nullopt;
    }
    // Only a regular file is read: a FIFO or a device at FILE would block or never end.
    if (std::filesystem::is_directory(path, ec)) throw vtool::failure(path + ": is a directory");
    if (!std::filesystem::is_regular_file(path, ec))
        throw vtool::failure(path + ": not a regular file");
    vtool::require_readable(path);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw vtool::failure(path + ": read error");
    return text.str();
}

session::~session() {
    vartab_destroy(table);
}

void open_session(session& s, const std::string& path) {
    s.path = path;
    s.base = file_contents(path);
    if (s.base) {
        s.table = vtool::read_source_file(path);
    } else {
        const std::filesystem::path dir = std::filesystem::path(path).parent_path();
        std::error_code ec;
        if (!dir.empty() && !std::filesystem::is_directory(dir, ec))
            throw vtool::failure(path + ": its directory " + dir.string() + " does not exist");
        // A row inserted and deleted leaves the table its row array, without which the layer
        // shows no cells, not even those of the blank new row.
        s.table = vartab_create(0);
        if (s.table == 0 || vartab_insert_row(s.table, 0) != 0)
            throw vtool::failure("out of memory");
        vartab_delete_row(s.table, 0);
    }
}

json state_json(session& s) {
    const int32_t n = vartab_row_count(s.table);
    check_rows(s);
    json rows = json::array();
    {
        const vtool::row_session cells(s.table);
        for (int32_t r = 0; r < n; r++) // first: showing a dimension repairs a dangling one
            rows.push_back(row_cells(cells, r));
    }
    std::string layout_error;
    const vtool::layout l = form_layout(s, layout_error);
    const std::vector<std::vector<row_problem>> problems = row_problems(s, l);
    for (int32_t r = 0; r < n; r++) {
        json& row = rows[static_cast<size_t>(r)];
        const auto m = s.cell_messages.find(row_id(s.table, r));
        row["cell_message"] = m == s.cell_messages.end() ? "" : m->second;
        row["row_message"] = s.row_messages[static_cast<size_t>(r)];
        std::string text;
        for (const row_problem& p : problems[static_cast<size_t>(r)])
            text += (text.empty() ? "" : "\n") + std::string(p.warning ? "warning: " : "") + p.text;
        row["problem"] = text;
    }
    char name[VARTAB_FUNCTION_NAME_SIZE + 4] = {};
    int32_t version = 0;
    vartab_function_info(s.table, name, &version);
    const std::string written = written_function_name(s);

    json state;
    state["file"] = s.path;
    state["dirty"] = s.dirty;
    state["on_disk"] = s.base.has_value();
    state["function"] = {
        {"name", name}, {"written", written}, {"valid", vtool::is_function_name(written)}};
    state["version"] = version;
    state["rows"] = rows;
    state["blank"] = row_cells(vtool::row_session(s.table), n);
    state["choices"] = {{"type", choice_list(s.table, VARTAB_COL_TYPE, 0)},
                        {"io", choice_list(s.table, VARTAB_COL_IO, 0)}};
    const vtool::host_counts& c = s.counts;
    state["counts"] = {{"components", c.components},
                       {"inlets", c.inlets},
                       {"material_inlets", c.material_inlets},
                       {"heat_inlets", c.heat_inlets},
                       {"work_inlets", c.work_inlets},
                       {"outlets", c.outlets},
                       {"material_outlets", c.material_outlets},
                       {"heat_outlets", c.heat_outlets},
                       {"work_outlets", c.work_outlets}};
    state["settings"] = s.settings;
    json integers = json::array();
    for (int32_t r = 0; r < n; r++)
        if (take_text(vartab_cell_text(s.table, VARTAB_COL_TYPE, r)) == "Integer") {
            const std::string row_name = take_text(vartab_cell_text(s.table, VARTAB_COL_NAME, r));
            if (!row_name.empty()) integers.push_back(row_name);
        }
    state["integers"] = integers;
    state["layout"] = layout_json(l);
    state["layout_error"] = layout_error;
    return state;
}

reply set_cell(session& s, int32_t row, int32_t column, std::string text) {
    if (!row_in_range(s, row, true)) return bad_row(row);
    if (column < 0 || column > 4)
        return refusal(400, "bad_column", "column " + std::to_string(column) + " is not 0 to 4");
    if (row == vartab_row_count(s.table) && vartab_insert_row(s.table, row) != row)
        return refusal(500, "memory", "out of memory: the row could not be added");
    vartab_text value = {0, text.data()};
    const std::string message = take_text(vartab_set_cell(s.table, column, row, &value));
    const int32_t id = row_id(s.table, row);
    if (message.empty())
        s.cell_messages.erase(id);
    else
        s.cell_messages[id] = message;
    rows_changed(s, row);
    reply r = with_state(s);
    r.body["cell"] = {{"row", row},
                      {"column", column},
                      {"text", take_text(vartab_cell_text(s.table, column, row))},
                      {"message", message}};
    return r;
}

reply insert_row(session& s, int32_t row) {
    if (!row_in_range(s, row, true)) return bad_row(row);
    if (vartab_insert_row(s.table, row) != row)
        return refusal(500, "memory", "out of memory: the row could not be inserted");
    rows_changed(s, row);
    return with_state(s);
}

reply delete_row(session& s, int32_t row) {
    if (!row_in_range(s, row, false)) return bad_row(row);
    const int32_t id = row_id(s.table, row);
    const int32_t before = vartab_row_count(s.table);
    vartab_delete_row(s.table, row);
    if (vartab_row_count(s.table) == before)
        return refusal(500, "memory", "out of memory: the row could not be deleted");
    s.cell_messages.erase(id);
    rows_changed(s, row);
    return with_state(s);
}

reply move_row(session& s, int32_t from, int32_t to) {
    if (!row_in_range(s, from, false)) return bad_row(from);
    if (!row_in_range(s, to, false)) return bad_row(to);
    if (from == to) return with_state(s);
    vartab_move_row(s.table, from, to);
    const int32_t first = from < to ? from : to;
    relink_parents(s, first);
    rows_changed(s, first);
    return with_state(s);
}

reply choices(session& s, int32_t row, int32_t column) {
    if (!row_in_range(s, row, true)) return bad_row(row);
    if (column != VARTAB_COL_TYPE && column != VARTAB_COL_DIMENSION && column != VARTAB_COL_IO)
        return refusal(400, "bad_column", "column " + std::to_string(column) + " has no choices");
    return {200,
            json{{"row", row}, {"column", column}, {"choices", choice_list(s.table, column, row)}}};
}

reply set_function(session& s, const std::optional<std::string>& name,
                   const std::optional<int64_t>& version) {
    if (name) {
        const std::string upper = vtool::upper_case(*name);
        if (!vtool::is_function_name(upper))
            return refusal(
                400, "bad_function",
                "function name \"" + *name +
                    "\": expected 1 to 8 letters, digits or '_', starting with a letter");
        std::string text = upper;
        vartab_text value = {0, text.data()};
        vartab_set_function_name(s.table, &value);
    }
    if (version) {
        if (*version < INT32_MIN || *version > INT32_MAX)
            return refusal(400, "bad_version", "version: expected a 32-bit integer");
        vtool::set_table_version(s.table, static_cast<int32_t>(*version));
    }
    if (name || version) s.dirty = true;
    return with_state(s);
}

reply set_layout(session& s, const vtool::host_counts& counts,
                 const std::map<std::string, int32_t>& settings) {
    s.counts = counts;
    s.settings = settings;
    return with_state(s);
}

} // namespace vedit
