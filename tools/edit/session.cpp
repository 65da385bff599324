// The editing session: opening FILE and the edits of the form through the authoring layer.
#include "tools/edit/session.h"
#include "tools/edit/edit.h"
#include "tools/edit/session_rows.h"

#include "platform/paths.h"
#include "tools/report/texts.h"

#include <filesystem>

namespace vedit {

using vtool::take_text;

namespace {

// Call it after the edit is complete: the summary and the rows are built from the session as it
// stands at that moment.
reply with_view(session& s, const std::optional<view>& v) {
    reply r{200, json::object()};
    r.body["form"] = form_json(s);
    if (v) r.body["rows"] = view_json(s, *v);
    return r;
}

// With three rows, 0 to 2 are in range, and 3, the blank new row, only when blank_allowed is set.
bool row_in_range(const session& s, int32_t row, bool blank_allowed) {
    const int32_t n = vartab_row_count(s.table);
    return row >= 0 && (row < n || (blank_allowed && row == n));
}

reply bad_row(int32_t row) {
    return refusal(400, "bad_row", "row " + std::to_string(row) + " is not a row of the form");
}

// A form without rows still has a row array, without which the layer shows no cells, not even
// those of the blank new row: a row inserted and deleted leaves it.
vartab_handle empty_form() {
    const vartab_handle table = vartab_create(0);
    // The insertion answers the position of the new row, so anything but 0 is a failure here.
    if (table == 0 || vartab_insert_row(table, 0) != 0) {
        vartab_destroy(table);
        throw vtool::failure("out of memory");
    }
    vartab_delete_row(table, 0);
    return table;
}

// The fields the cell setter refused when the form was made, as if they had been typed.
void take_refusals(session& s, const std::vector<vtool::cell_refusal>& refused) {
    for (const vtool::cell_refusal& r : refused) {
        // Notes are kept by row id and not by position, so they stay with their row when others
        // are inserted or moved above it.
        const int32_t id = row_id(s.table, r.row);
        s.cell_messages[id] = {r.column, r.message};
        // Upper-cased to match set_cell, which keeps the text as the setter left it.
        if (r.column == VARTAB_COL_NAME) s.typed_names[id] = vtool::upper_case(r.text);
    }
}

// The rows and the function FILE holds now, as the form starts from them.
void take_as_saved(session& s) {
    // Call it once s.table holds the form to start from; later differences are measured against
    // this copy.
    s.saved = snapshot_rows(s.table);
    // Zeroed, so it reads as an empty name if nothing is written into it.
    char name[VARTAB_FUNCTION_NAME_SIZE + 4] = {};
    vartab_function_info(s.table, name, &s.saved_version);
    s.saved_function = name;
}

} // namespace

reply refusal(int status, const std::string& code, const std::string& message) {
    return {status, json{{"error", code}, {"message", message}}};
}

session::~session() {
    // The row session was opened on the table, so it has to close first. Left to the member's own
    // destructor, it would close after the table was gone.
    rows.reset();
    vartab_destroy(table);
}

// The pointer is good only until a reshape closes the row session, so fetch it anew for each use
// instead of keeping it.
vartab_row_session* form_rows(session& s) {
    if (!s.rows) s.rows = std::make_unique<vtool::row_session>(s.table);
    return s.rows->get();
}

bool form_dirty(session& s) {
    return analyse(s).differs;
}

// Results kept for an earlier generation, such as the analysis, are recognised as stale by this
// number. After a reshape the next form_rows opens a new row session.
void form_changed(session& s, bool reshape) {
    s.generation++;
    if (reshape) s.rows.reset();
}

void open_session(session& s, const edit_options& options) {
    s.path = options.file;
    // Decided by the name as given, before a link is followed: a link named a.csv is a TABLE file
    // whatever its target is called.
    s.kind = is_table_path(options.file) ? file_kind::table : file_kind::source;
    s.source_out = options.source_out;
    if (s.source_out && s.kind != file_kind::table)
        throw vtool::failure("--source " + *s.source_out +
                             ": only a TABLE file (.csv, .tsv, "
                             ".tab, .txt) is saved with a source beside it");
    if (options.separator && s.kind != file_kind::table)
        throw vtool::failure("--separator: only a TABLE file (.csv, .tsv, .tab, .txt) is read "
                             "with a separator");
    // A link is followed here, once: the editor edits the file it points to, and only that.
    if (platform::identify(s.path).kind == platform::file_kind::link) {
        // With an error code, canonical reports a broken link here instead of throwing its own
        // exception.
        std::error_code ec;
        const std::filesystem::path target =
            std::filesystem::canonical(platform::fs_path(s.path), ec);
        if (ec) throw vtool::failure(s.path + ": a link to nothing that can be opened");
        s.path = platform::utf8_path(target);
    }
    // Done after the link is resolved, so that what is held is the target and not the link.
    s.held.hold(s.path);
    if (s.source_out) {
        // A source written over FILE itself would lose the rows at the first save.
        const platform::file_identity source = s.source_held.hold(*s.source_out);
        // Two tests are needed: the identity finds one existing file under two names, and the
        // paths find a FILE that does not exist yet. Made absolute and normalised, new.csv and
        // ./new.csv compare equal. If either path cannot be resolved, the identity decides alone.
        std::error_code ec_file, ec_source;
        const std::filesystem::path file_at = std::filesystem::weakly_canonical(
            std::filesystem::absolute(platform::fs_path(s.path)), ec_file);
        const std::filesystem::path source_at = std::filesystem::weakly_canonical(
            std::filesystem::absolute(platform::fs_path(*s.source_out)), ec_source);
        if (source.same_file(s.held.identity()) || (!ec_file && !ec_source && file_at == source_at))
            throw vtool::failure("--source " + *s.source_out + ": names FILE itself");
    }
    // No contents means that FILE does not exist, which leads to the empty form below.
    s.base = file_contents(s.path);
    if (s.base && s.kind == file_kind::table) {
        std::vector<vtool::cell_refusal> refused;
        s.table = read_table_form(s.path, options.separator, s.format, refused);
        take_refusals(s, refused);
    } else if (s.base) {
        s.table = vtool::read_source_file(s.path);
    } else {
        // A bare name such as new.csv has an empty parent, meaning the current directory, and
        // skips the check.
        const std::filesystem::path dir = platform::fs_path(s.path).parent_path();
        std::error_code ec;
        if (!dir.empty() && !std::filesystem::is_directory(dir, ec))
            throw vtool::failure(s.path + ": its directory " + platform::utf8_path(dir) +
                                 " does not exist");
        s.table = empty_form();
        if (s.kind == file_kind::table) s.format = new_table_format(s.path, options.separator);
    }
    take_as_saved(s);
}

// Takes ownership of fresh, which must not be the table the session already holds, since that one
// is destroyed here. The host counts and settings of the layout panel are kept.
void take_file_as_form(session& s, vartab_handle fresh, const std::optional<std::string>& disk,
                       const std::vector<vtool::cell_refusal>& refused) {
    s.rows.reset();
    vartab_destroy(s.table);
    s.table = fresh;
    s.base = disk;
    // These are keyed by ids of the old table, which could match unrelated rows of the new one.
    s.cell_messages.clear();
    s.typed_names.clear();
    take_refusals(s, refused);
    take_as_saved(s);
    form_changed(s, true);
}

reply set_cell(session& s, int32_t row, int32_t column, std::string text,
               const std::optional<view>& v) {
    if (!row_in_range(s, row, true)) return bad_row(row);
    if (column < 0 || column > 4)
        return refusal(400, "bad_column", "column " + std::to_string(column) + " is not 0 to 4");
    // A row appended at the end keeps the row session open.
    if (row == vartab_row_count(s.table) && vartab_insert_row(s.table, row) != row)
        return refusal(500, "memory", "out of memory: the row could not be added");
    // Read after a possible append, so the blank new row has an id by now.
    const int32_t id = row_id(s.table, row);
    // Taken before the setter runs, to tell below whether this edit removed a name.
    const bool had_name = row_record(s.table, row)->name[0] != '\0';
    vartab_text value = {0, text.data()};
    // The setter works on text in place, so text may differ from what the request sent from here
    // on.
    const std::string message =
        take_text(vartab_session_set_cell(form_rows(s), column, row, &value));
    // There is one note per row, not per cell: an edit of any column replaces or clears it.
    if (message.empty())
        s.cell_messages.erase(id);
    else
        s.cell_messages[id] = {column, message};
    if (column == VARTAB_COL_NAME) {
        // What the author typed (the layer upper-cased it in place) stays beside an empty name,
        // so that it can be corrected where it stands.
        const bool named = row_record(s.table, row)->name[0] != '\0';
        // Kept only if something was typed and the row still has no name; clearing the cell or
        // giving a valid name drops it.
        if (!named && !text.empty())
            s.typed_names[id] = text;
        else
            s.typed_names.erase(id);
        // Runs only when the row goes from named to unnamed, not when one name replaces another.
        if (had_name && !named) release_dimensions_of(s, id);
    }
    // No reshape: both the cell and an appended row leave the row session usable.
    form_changed(s, false);
    reply r = with_view(s, v);
    // Looked up after the edit, so the reply carries the refused name just stored, if there is
    // one.
    const auto typed = s.typed_names.find(id);
    r.body["cell"] = {
        {"row", row},
        {"column", column},
        {"text", take_text(vartab_session_cell_text(form_rows(s), column, row))},
        {"typed", column == VARTAB_COL_NAME && typed != s.typed_names.end() ? typed->second : ""},
        {"message", message}};
    return r;
}

reply insert_row(session& s, int32_t row, const std::optional<view>& v) {
    if (!row_in_range(s, row, true)) return bad_row(row);
    // Inserting before existing rows shifts them, so the row session closes before the table
    // changes; an insertion at the end does not need that.
    if (row < vartab_row_count(s.table)) form_changed(s, true);
    if (vartab_insert_row(s.table, row) != row)
        return refusal(500, "memory", "out of memory: the row could not be inserted");
    form_changed(s, false);
    return with_view(s, v);
}

reply delete_row(session& s, int32_t row, const std::optional<view>& v) {
    if (!row_in_range(s, row, false)) return bad_row(row);
    // Has to be read before the deletion, after which another row stands at this position.
    const int32_t id = row_id(s.table, row);
    const int32_t before = vartab_row_count(s.table);
    form_changed(s, true);
    vartab_delete_row(s.table, row);
    // Success is judged by the row count: if there were 5 rows and there are still 5, nothing was
    // deleted, and the row's notes stay.
    if (vartab_row_count(s.table) == before)
        return refusal(500, "memory", "out of memory: the row could not be deleted");
    s.cell_messages.erase(id);
    s.typed_names.erase(id);
    // The position now belongs to the row that followed: after deleting row 2 of 5, this passes
    // the id of the former row 3.
    move_comments_of(s.format, id, row_id(s.table, row));
    release_dimensions_of(s, id);
    return with_view(s, v);
}

reply move_row(session& s, int32_t from, int32_t to, const std::optional<view>& v) {
    if (!row_in_range(s, from, false)) return bad_row(from);
    if (!row_in_range(s, to, false)) return bad_row(to);
    // Answered without a new generation, so results kept for the form stay valid.
    if (from == to) return with_view(s, v);
    form_changed(s, true);
    vartab_move_row(s.table, from, to);
    // Starts at the lower position, since rows before it have not moved: for a move from 7 to 3
    // that is 3.
    relink_parents(s, from < to ? from : to);
    return with_view(s, v);
}

reply set_function(session& s, const std::optional<std::string>& name,
                   const std::optional<int64_t>& version, const std::optional<view>& v) {
    // For a TABLE file a version is always refused, and a name unless a source is written beside
    // it.
    if (s.kind == file_kind::table && (version || (name && !s.source_out)))
        return refusal(400, "table",
                       "a TABLE file holds no function name or version: its source takes the "
                       "name from --source (or the CMake function) and the rows' version");
    if (name) {
        const std::string upper = vtool::upper_case(*name);
        // Checked after upper-casing, so heat1 is accepted and written as HEAT1.
        if (!vtool::is_function_name(upper))
            return refusal(
                400, "bad_function",
                "function name \"" + *name +
                    "\": expected 1 to 8 letters, digits or '_', starting with a letter");
        // A second copy, because the library takes a writable pointer and upper is const.
        std::string text = upper;
        vartab_text value = {0, text.data()};
        vartab_set_function_name(s.table, &value);
    }
    if (version) {
        // Guards the cast below for any caller; the function route already limits the value to
        // this range.
        if (*version < INT32_MIN || *version > INT32_MAX)
            return refusal(400, "bad_version", "version: expected a 32-bit integer");
        vtool::set_table_version(s.table, static_cast<int32_t>(*version));
    }
    // With neither given, the form is only reported and its generation stays.
    if (name || version) form_changed(s, false);
    return with_view(s, v);
}

} // namespace vedit
