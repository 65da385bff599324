// The session's views: the form's summary, the rows of a view with their messages and hints,
// the state the page starts from, the choice lists and the search by name.
#include "tools/edit/session.h"
#include "tools/edit/session_hints.h"
#include "tools/edit/session_model.h"
#include "tools/edit/session_rows.h"

#include "tools/report/texts.h"

#include <algorithm>

namespace vedit {

using vtool::take_text;

namespace {

// Indexed by column number, so the order must follow the VARTAB_COL constants. The same strings
// are the keys of a row's cells in the JSON and the field names that row_problem carries, so a
// change here must be made in all three.
const char* const column_keys[5] = {"name", "type", "dimension", "depth", "io"};

// The choice texts of a column for a row, as the layer lists them.
json choice_list(vartab_handle table, int32_t column, int32_t row) {
    // Starts as an array, so that a column without choices is sent as [] and not as null.
    json list = json::array();
    const int32_t n = vartab_choice_count(table, column, row);
    for (int32_t c = 0; c < n; c++)
        list.push_back(take_text(vartab_choice_text(table, column, row, c)));
    return list;
}

// Judges the characters only: an empty name fails, while one that is too long passes and is left
// to the length hint in name_block.
bool valid_name_chars(const std::string& name) {
    if (name.empty() || !vartab_is_name_start(static_cast<unsigned char>(name[0]))) return false;
    for (unsigned char c : name)
        if (!vartab_is_name_char(c)) return false;
    return true;
}

// One failure of a row, in one block: the layer's texts (the cell's message, the row check),
// the row rules' findings on the same field, and the editor's hint under them.
struct block {
    std::vector<std::string> texts;
    std::string hint;
    bool error = false;   // a row check or a finding that stops a save
    bool warning = false; // a cell's message, or a finding that does not

    // An error outranks a warning when a block has both; a block that holds nothing but a hint is
    // a "note".
    json to_json() const {
        return {{"kind", error     ? "error"
                         : warning ? "warning"
                                   : "note"},
                {"texts", texts},
                {"hint", hint}};
    }
};

// Sorts what is known against one row into blocks by field. It keeps references to the session,
// the analysis and the check's text, so it must not outlive them; view_json uses it as a temporary
// within one statement.
class row_messages {
  public:
    row_messages(const session& s, const form_analysis& a, int32_t row, int32_t id,
                 const std::string& row_check)
        : s_(s), a_(a), row_(row), id_(id), check_(row_check) {
        const std::string& name = a.rows[static_cast<size_t>(row)].name;
        // Duplicates are filed under the first row of the name. If rows 2 and 5 share a name,
        // first_of[5] is 2 and the entry at 2 lists both: row 5 then has an earlier holder and its
        // name fails, row 2 has none. A name held once has no entry, and the pointer stays null.
        const auto dup = a.duplicates.find(a.first_of[static_cast<size_t>(row)]);
        if (dup != a.duplicates.end()) duplicates_ = &dup->second;
        // The row check judges the name first: a failure is about the name when the name is
        // empty, cannot be a name, or an earlier row holds it.
        name_failed_ = !check_.empty() &&
                       (!valid_name_chars(name) || (duplicates_ && duplicates_->front() < row));
    }

    // Blocks come in column order, then one block for each warning of the rules, which field_block
    // leaves out. A field with neither text nor hint gives no block.
    json blocks() const {
        json out = json::array();
        for (const block& b :
             {name_block(), field_block(VARTAB_COL_TYPE), field_block(VARTAB_COL_DIMENSION),
              depth_block(), field_block(VARTAB_COL_IO)})
            if (!b.texts.empty() || !b.hint.empty()) out.push_back(b.to_json());
        for (const row_problem& p : problems())
            if (p.warning) {
                block w;
                w.texts.push_back("warning: " + p.text);
                w.warning = true;
                out.push_back(w.to_json());
            }
        return out;
    }

  private:
    const std::vector<row_problem>& problems() const {
        return a_.problems[static_cast<size_t>(row_)];
    }

    // The cell's message and the findings of the rules on the column's field.
    block field_block(int32_t column, bool rule_findings = true) const {
        block b;
        // Messages are kept by row id, not position, so they stay with their row when rows move.
        // The message shows only under the column it was given for.
        const auto note = s_.cell_messages.find(id_);
        if (note != s_.cell_messages.end() && note->second.column == column) {
            b.texts.push_back(note->second.message);
            b.warning = true;
        }
        if (rule_findings)
            for (const row_problem& p : problems())
                if (!p.warning && p.field == column_keys[column]) {
                    b.texts.push_back(p.text);
                    b.error = true;
                }
        return b;
    }

    // A name whose first holder is this row does not count as taken, so a row does not stand in
    // its own way when a free name is sought.
    bool taken(const std::string& name) const {
        const int32_t at = a_.first_row_named(name);
        return at >= 0 && at != row_;
    }

    // The hint comes from the first case that applies: a typed name the row does not hold, a name
    // shared with other rows, or a name longer than 16 characters.
    block name_block() const {
        // The rules' findings on the name repeat what the row check says of it.
        block b = field_block(VARTAB_COL_NAME, !name_failed_);
        if (name_failed_) {
            b.texts.push_back(check_);
            b.error = true;
        }
        const auto free_name = [this](const std::string& typed) {
            return nearest_name(typed, [this](const std::string& n) { return taken(n); });
        };
        const auto typed = s_.typed_names.find(id_);
        const std::string& name = a_.rows[static_cast<size_t>(row_)].name;
        // Text kept from typing matters only while the row's name is empty; once the row has a
        // name, the hint is about that name.
        if (typed != s_.typed_names.end() && name.empty()) {
            const int32_t holder = a_.first_row_named(typed->second);
            const std::string better = free_name(typed->second);
            if (holder >= 0)
                b.hint = same_name_hint({holder}) +
                         (better.empty() ? "" : "; nearest free name: " + better);
            else if (!better.empty())
                b.hint = "Nearest valid name: " + better;
        } else if (duplicates_ != nullptr) {
            // With the name in rows 2, 5 and 7, row 5 is told of 2 and 7 and offered a free name.
            // Row 2 is told of 5 and 7 but gets no offer, since the first holder can keep the
            // name.
            std::vector<int32_t> others;
            for (int32_t p : *duplicates_)
                if (p != row_) others.push_back(p);
            b.hint = same_name_hint(others);
            if (duplicates_->front() != row_) {
                const std::string better = free_name(name);
                if (!better.empty()) b.hint += "; nearest free name: " + better;
            }
        } else if (name.size() > 16) {
            const std::string shorter = free_name(name);
            if (!shorter.empty()) b.hint = "Nearest name the source holds: " + shorter;
        }
        return b;
    }

    block depth_block() const {
        block b = field_block(VARTAB_COL_DEPTH);
        // A row check that failed for something other than the name is shown under the depth.
        if (!name_failed_ && !check_.empty()) {
            // The cell's message stays first: {cell, finding} becomes {cell, check, finding}, and
            // without a cell message the check leads. Here b.warning is set only when field_block
            // pushed that message, so position 1 exists whenever it is used.
            b.texts.insert(b.texts.begin() + (b.warning ? 1 : 0), check_);
            b.error = true;
        }
        for (const row_problem& p : problems())
            if (p.field == "depth" && !p.accepted.empty()) b.hint = depth_hint(p.accepted);
        return b;
    }

    const session& s_;
    const form_analysis& a_;
    int32_t row_, id_;
    const std::string& check_;
    // Points into the analysis, or is null when no other row holds the name.
    const std::vector<int32_t>* duplicates_ = nullptr;
    bool name_failed_ = false;
};

json cells_of(vartab_row_session* rows, int32_t row) {
    json cells = json::object();
    for (int32_t c = 0; c < 5; c++)
        cells[column_keys[c]] = take_text(vartab_session_cell_text(rows, c, row));
    return cells;
}

} // namespace

// "name" is what the table record holds and "written" is what a save would use; "valid" judges the
// second, as the check before a save does.
json form_json(session& s) {
    const form_analysis& a = analyse(s);
    char name[VARTAB_FUNCTION_NAME_SIZE + 4] = {};
    vartab_function_info(s.table, name, nullptr);
    const int32_t version = form_version(s);
    const std::string written = written_function_name(s);
    const bool table = s.kind == file_kind::table;
    json form;
    form["file"] = s.path;
    form["kind"] = table ? "table" : "source";
    form["dirty"] = a.differs;
    // Tells whether the contents last taken as the base existed; the disk is not looked at here.
    form["on_disk"] = s.base.has_value();
    form["rows"] = vartab_row_count(s.table);
    form["generation"] = s.generation;
    // A TABLE file with no source beside it has nowhere to write a function name, so it cannot be
    // edited there.
    form["function"] = {{"name", name},
                        {"written", written},
                        {"valid", vtool::is_function_name(written)},
                        {"editable", !table || s.source_out.has_value()}};
    form["version"] = {{"value", version}, {"editable", !table}};
    form["source"] = s.source_out ? json(*s.source_out) : json(nullptr);
    return form;
}

json view_json(session& s, const view& v) {
    const form_analysis& a = analyse(s);
    vartab_row_session* rows = form_rows(s);
    const int32_t n = vartab_row_count(s.table);
    const int32_t from = std::clamp(v.from, 0, n);
    // The end is n + 1 because a blank row follows the last one. With 10 rows, from 8 and a count
    // of 5, rows 8 and 9 and the blank row 10 are sent; from 20 is clamped to 10 and gives the
    // blank row alone.
    const int32_t to = std::min(n + 1, from + std::clamp(v.count, 0, max_view_rows));
    json out = json::array();
    for (int32_t r = from; r < to; r++) {
        json row = cells_of(rows, r); // first: showing a dimension repairs a dangling one
        row["row"] = r;
        // The blank row has no record, so it gets cells but no id, check or messages.
        if (r == n) {
            row["blank"] = true;
            out.push_back(std::move(row));
            continue;
        }
        // Kept in a local because row_messages holds a reference to it.
        const std::string check = take_text(vartab_session_check_row(rows, r));
        const int32_t id = row_id(s.table, r);
        const auto typed = s.typed_names.find(id);
        row["typed"] = typed != s.typed_names.end() && a.rows[static_cast<size_t>(r)].name.empty()
                           ? typed->second
                           : "";
        row["messages"] = row_messages(s, a, r, id, check).blocks();
        // Adds to the array set just above, so it must come after that assignment.
        add_model_blocks(s, id, row["messages"]);
        out.push_back(std::move(row));
    }
    return out;
}

reply state(session& s, const std::optional<view>& v) {
    reply r{200, json::object()};
    r.body["form"] = form_json(s);
    if (v) r.body["rows"] = view_json(s, *v);
    // These two lists are taken once, for row 0; the choices of a dimension are asked for row by
    // row through choices().
    r.body["choices"] = {{"type", choice_list(s.table, VARTAB_COL_TYPE, 0)},
                         {"io", choice_list(s.table, VARTAB_COL_IO, 0)}};
    r.body["limits"] = {{"count", vtool::max_count}, {"view", max_view_rows}};
    r.body["model"] = model_json(s);
    return r;
}

reply choices(session& s, int32_t row, int32_t column) {
    const int32_t n = vartab_row_count(s.table);
    // Row n, the blank one, is accepted too, so that its lists can be opened.
    if (row < 0 || row > n)
        return refusal(400, "bad_row", "row " + std::to_string(row) + " is not a row of the form");
    if (column != VARTAB_COL_TYPE && column != VARTAB_COL_DIMENSION && column != VARTAB_COL_IO)
        return refusal(400, "bad_column", "column " + std::to_string(column) + " has no choices");
    return {200,
            json{{"row", row}, {"column", column}, {"choices", choice_list(s.table, column, row)}}};
}

// Looks for the text anywhere in a name, ignoring case, and answers 200 with -1 when nothing
// matches or there is nothing to search.
reply find_row(session& s, const std::string& text, int32_t from, bool backward) {
    const int32_t n = vartab_row_count(s.table);
    const std::string wanted = vtool::upper_case(text);
    int32_t found = -1;
    if (n > 0 && !wanted.empty()) {
        // Needs at least one row, which the condition above ensures: with none, the upper bound
        // would be below the lower.
        const int32_t start = std::clamp(from, 0, n - 1);
        for (int32_t k = 0; k < n && found < 0; k++) {
            // Goes round the whole form once, the start row first. With 5 rows, backward from 1,
            // the order is 1, 0, 4, 3, 2; adding n keeps the remainder from going negative.
            const int32_t r = backward ? (start - k + n) % n : (start + k) % n;
            const var_row* row = row_record(s.table, r);
            // The length is bounded by the field, so a name that fills it without a closing zero
            // is not read past its end.
            const std::string_view name(row->name, strnlen(row->name, sizeof row->name));
            if (vtool::upper_case(std::string(name)).find(wanted) != std::string::npos) found = r;
        }
    }
    return {200, json{{"found", found}}};
}

} // namespace vedit
