// The session's rows (session_rows.h): row records, the analysis of all rows once per change
// (the row rules, the editor's own name limit, duplicate names, whether the form differs from
// FILE), and the parent links and dimensions that follow a move, a delete or a lost name.
#include "tools/edit/session_rows.h"

#include "tools/report/rows_version.h"
#include "tools/report/texts.h"

#include <cstring>

namespace vedit {

using vtool::take_text;

namespace {

constexpr size_t source_name_max = 16;

// Nothing checks the type: T has to be what the handle really holds. The result may be null, as
// row_record's test of the table shows.
template <typename T> const T* record(vartab_handle h) {
    return static_cast<const T*>(vartab_hooks()->deref(h));
}

// The problems of every row: the row rules' findings, the editor's own name limit.
std::vector<std::vector<row_problem>> problems_of(const std::vector<vtool::declared_row>& rows,
                                                  const vtool::row_judgement& judged) {
    // One list per row, at the row's position and empty where nothing is wrong. The length problem
    // comes first in a list, then the rule faults in the order they were judged.
    std::vector<std::vector<row_problem>> out(rows.size());
    for (size_t r = 0; r < rows.size(); r++)
        if (rows[r].name.size() > source_name_max)
            out[r].push_back({"name",
                              "name \"" + rows[r].name +
                                  "\": longer than 16 characters, which the source cannot hold",
                              "", false});
    for (const vtool::row_fault& f : judged.faults) {
        row_problem p;
        p.field = f.field;
        p.warning = f.warning;
        if (f.field == "depth") p.accepted = f.accepted;
        // In the form's words: the cell as it shows; for a dimension the list of the cell
        // tells what is accepted, for a depth the hint beside it.
        vtool::row_fault shown = f;
        // A fault's row is used as an index without a check, so it has to be a position in the
        // same rows that were judged.
        const vtool::declared_row& d = rows[static_cast<size_t>(f.row)];
        if (f.field == "name") shown.holds = "\"" + d.name + "\"";
        if (f.field == "type") shown.holds = "\"" + vtool::type_text(d.type) + "\"";
        if (f.field == "io") shown.holds = "\"" + vtool::io_name(d.io) + "\"";
        if (f.field == "depth") shown.holds = "\"" + std::to_string(d.depth) + "\"";
        if (f.field == "dimension") {
            // In a declared row a dimension from 0 up is the position of another row, shown by
            // that row's name. Negative codes, and positions past the end, go through
            // dimension_text instead.
            const bool named = d.dimension >= 0 && static_cast<size_t>(d.dimension) < rows.size();
            shown.holds = "\"" +
                          (named ? rows[static_cast<size_t>(d.dimension)].name
                                 : vtool::dimension_text(d.dimension)) +
                          "\"";
            shown.accepted.clear();
        }
        // Only the copy is cleared. p.accepted took the depths above, so the hint still has what
        // the text leaves out.
        if (f.field == "depth") shown.accepted.clear();
        p.text = vtool::describe(shown);
        out[static_cast<size_t>(f.row)].push_back(std::move(p));
    }
    return out;
}

} // namespace

// The table holds a handle to an array of row handles, hence the two dereferences. A missing
// table, a table without an array and a position out of range all give null.
const var_row* row_record(vartab_handle table, int32_t row) {
    const var_table* t = record<var_table>(table);
    if (t == nullptr || t->rows == 0 || row < 0 || row >= t->row_count) return nullptr;
    return record<var_row>(record<vartab_handle>(t->rows)[row]);
}

// Gives -1 where row_record finds no row. Ids stay with a row when it moves, positions do not, so
// anything kept across edits should be keyed by this.
int32_t row_id(vartab_handle table, int32_t row) {
    const var_row* r = row_record(table, row);
    return r == nullptr ? -1 : r->id;
}

// The result is cached under s.generation, so every change to the table, the function name or the
// version must also change the generation, or the old analysis is returned. The reference is good
// until an analysis for another generation replaces the cached one.
const form_analysis& analyse(session& s) {
    if (s.analysis && s.analysis_generation == s.generation) return *s.analysis;
    auto a = std::make_shared<form_analysis>();
    a->rows = vtool::declared_rows(s.table);
    vtool::row_judgement judged = vtool::judge_rows(a->rows);
    a->problems = problems_of(a->rows, judged);
    a->first_of = std::move(judged.first_of);
    // Groups rows sharing a name under the first of them. With rows 0, 3 and 7 alike, row 0 is
    // skipped as its own first, row 3 starts the group as {0, 3} and row 7 makes it {0, 3, 7}. A
    // name held once gets no group, nor does a row whose first is negative.
    for (size_t r = 0; r < a->first_of.size(); r++) {
        const int32_t first = a->first_of[r];
        if (first < 0 || first == static_cast<int32_t>(r)) continue;
        std::vector<int32_t>& at = a->duplicates[first];
        if (at.empty()) at.push_back(first);
        at.push_back(static_cast<int32_t>(r));
    }
    char name[VARTAB_FUNCTION_NAME_SIZE + 4] = {};
    int32_t version = 0;
    vartab_function_info(s.table, name, &version);
    // The version counts as a difference for a source file only; for a table file form_version
    // derives it from the rows, which are compared already.
    a->differs = !same_rows(s.table, s.saved) || s.saved_function != name ||
                 (s.kind == file_kind::source && s.saved_version != version);
    s.analysis = std::move(a);
    s.analysis_generation = s.generation;
    return *s.analysis;
}

// Returns the first_of entry of the first row with this exact name, not the loop position. Callers
// should take any negative result as no usable row.
int32_t form_analysis::first_row_named(const std::string& name) const {
    for (size_t r = 0; r < rows.size(); r++)
        if (rows[r].name == name) return first_of[r];
    return -1;
}

std::vector<row_state> snapshot_rows(vartab_handle table) {
    std::vector<row_state> out;
    const int32_t n = vartab_row_count(table);
    out.reserve(static_cast<size_t>(n));
    for (int32_t p = 0; p < n; p++) {
        const var_row* r = row_record(table, p);
        row_state st;
        st.id = r->id;
        // Copies the whole fixed-size name field, including whatever follows the terminator;
        // same_rows compares with strncmp, which stops at the terminator, so those bytes never
        // count as a change.
        std::memcpy(st.name.data(), r->name, st.name.size());
        st.type = r->type;
        st.dimension = r->dimension;
        st.depth = r->depth;
        st.io = r->io;
        out.push_back(st);
    }
    return out;
}

bool same_rows(vartab_handle table, const std::vector<row_state>& snapshot) {
    const int32_t n = vartab_row_count(table);
    // Equal counts are settled first, which keeps the snapshot index below in range.
    if (static_cast<size_t>(n) != snapshot.size()) return false;
    for (int32_t p = 0; p < n; p++) {
        const var_row* r = row_record(table, p);
        const row_state& st = snapshot[static_cast<size_t>(p)];
        // Rows are compared position by position and by id, so two rows that changed places count
        // as a difference even if their cells are alike.
        if (r->id != st.id || r->type != st.type || r->dimension != st.dimension ||
            r->depth != st.depth || r->io != st.io ||
            std::strncmp(r->name, st.name.data(), st.name.size()) != 0)
            return false;
    }
    return true;
}

// Enters each row's present depth again through the row session, so that the cell's own handling
// renews the parent link. It goes downwards, so an enclosing row is dealt with before its members;
// rows at depth 0 or less have no parent to find and are skipped.
void relink_parents(session& s, int32_t from) {
    const int32_t n = vartab_row_count(s.table);
    vartab_row_session* rows = form_rows(s);
    for (int32_t r = from; r < n; r++) {
        const var_row* row = row_record(s.table, r);
        if (row == nullptr || row->depth <= 0) continue;
        std::string depth = std::to_string(row->depth);
        // The value only points at the characters of depth, so that string has to live until the
        // call returns.
        vartab_text value = {0, depth.data()};
        const std::string message =
            take_text(vartab_session_set_cell(rows, VARTAB_COL_DEPTH, r, &value));
        // A refused depth does not stop the loop. Its message is kept under the row's id, and the
        // rows below are still relinked.
        if (!message.empty()) s.cell_messages[row_id(s.table, r)] = {VARTAB_COL_DEPTH, message};
    }
}

// The table's own records hold a dimension as a row id, unlike the declared rows, which hold a
// position, so the comparison is with id. The cell's text is asked for and dropped: the call is
// made for its effect on the row, not for the text.
void release_dimensions_of(session& s, int32_t id) {
    const int32_t n = vartab_row_count(s.table);
    vartab_row_session* rows = form_rows(s);
    for (int32_t r = 0; r < n; r++)
        if (row_record(s.table, r)->dimension == id)
            take_text(vartab_session_cell_text(rows, VARTAB_COL_DIMENSION, r));
}

// A table file's version is worked out from its rows, through the cached analysis; for a source
// file it is the one stored in the table.
int32_t form_version(session& s) {
    if (s.kind == file_kind::table) return vtool::rows_version(analyse(s).rows);
    int32_t version = 0;
    vartab_function_info(s.table, nullptr, &version);
    return version;
}

// A name stored in the table wins. Otherwise it comes from a file name in upper case: for a table
// file the source to be written, or an empty path when none is set, and for a source file its own
// path.
std::string written_function_name(const session& s) {
    char name[VARTAB_FUNCTION_NAME_SIZE + 4] = {};
    vartab_function_info(s.table, name, nullptr);
    if (name[0] != '\0') return name;
    const std::string file = s.kind == file_kind::table ? s.source_out.value_or("") : s.path;
    return vtool::upper_case(vtool::function_name_from_path(file));
}

} // namespace vedit
