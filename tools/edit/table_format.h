// A TABLE file as the editor opens and saves it: the rows go into the form, and what the file
// holds beside them (its separator, aligned columns or not, its header line, its comment and
// blank lines, its line ends) is kept, so that a save writes the form's rows in the file's own
// form; lines other than rows are written back as they were. Comment lines above the first row stay
// at the top; a comment between rows stays above the row that follows it (by the row's id, wherever
// it moves; when the row is deleted, above the next one); those after the last row stay at the end.
#ifndef ORCARUTL_TOOLS_EDIT_TABLE_FORMAT_H
#define ORCARUTL_TOOLS_EDIT_TABLE_FORMAT_H

#include "tools/report/table_rows.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vedit {

struct table_format {
    char separator = ',';
    bool aligned = false;         // fields padded so that the columns line up
    bool spaced = false;          // else one blank after each separator
    std::vector<size_t> gaps;     // aligned: the widest distance from a field to the next, as read
    bool crlf = false;            // lines end in CR LF
    bool bom = false;             // the file starts with UTF-8's byte order mark
    std::vector<std::string> top; // the lines before the first row (the header line among them)
    std::map<int32_t, std::vector<std::string>> above; // lines above a row, by row id
    std::vector<std::string> bottom;                   // the lines after the last row
};

// A TABLE file that cannot be a form: what() holds every fault on a line of its own, then the
// verdict ("FILE: not opened: N lines or fields ..."); both apart for a caller that prints the
// faults as `vartab new` does, one line each.
struct table_not_opened : vtool::failure {
    table_not_opened(std::vector<std::string> faults, std::string verdict);
    std::vector<std::string> faults;
    std::string verdict;
};

// Whether the editor takes FILE for a TABLE file: its name ends in .csv, .tsv, .tab or .txt (in
// any case).
bool is_table_path(const std::string& path);

// A new table (the caller destroys it) with the rows of a TABLE file, read as `vartab new` reads
// them (the separator given, or the one its first row shows); format receives the rest of the
// file, refused the fields the cell setter refused (a name an earlier row holds, say). Throws
// table_not_opened with every fault of a line or a field that names no text of the form
// ("FILE:LINE: ..."); rows the library would build otherwise than they read are opened, and the
// form shows why.
vartab_handle read_table_form(const std::string& path, std::optional<char> separator,
                              table_format& format, std::vector<vtool::cell_refusal>& refused);
// The form of a TABLE file that does not exist yet: the separator given, else a tab for .tsv
// and .tab and ',' otherwise; aligned columns under a header line.
table_format new_table_format(const std::string& path, std::optional<char> separator);

// The lines kept above the row of id from go above the row of id to (-1: to the end).
void move_comments_of(table_format& format, int32_t from, int32_t to);

// The TABLE file of the form's rows in the format.
std::string table_text(vartab_handle table, const table_format& format);

} // namespace vedit

#endif
