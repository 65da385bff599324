// TABLE files as the editor opens and saves them (table_format.h): the rows through the reader of
// `vartab new`, the rest of the file kept by line, and the rows written back in the file's form.
#include "tools/edit/table_format.h"

#include "tools/edit/file_guard.h"
#include "tools/edit/session_rows.h"
#include "tools/report/texts.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <strings.h>

namespace vedit {

namespace {

// The path must be longer than the ending, so a path that is just ".csv" does not match; the tail
// is compared without regard to case.
bool ends_with_any(const std::string& path, std::initializer_list<const char*> endings) {
    for (const char* e : endings) {
        const size_t n = std::strlen(e);
        if (path.size() > n && strcasecmp(path.c_str() + path.size() - n, e) == 0) return true;
    }
    return false;
}

// read_table_form compares and erases three bytes by number, so that count must stay equal to this
// string's length.
constexpr const char utf8_bom[] = "\xEF\xBB\xBF";

// The file's lines as the TABLE reader numbers them: split at LF, a CR before it dropped.
std::vector<std::string> lines_of(const std::string& text, bool& crlf) {
    std::vector<std::string> lines;
    size_t start = 0;
    crlf = false;
    // A final LF opens no further line: "a\nb\n" gives two lines, while "a\n\n" gives "a" and an
    // empty one. The index in the result plus one is therefore the line number the rows are
    // matched by.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            // A single CR sets this for the whole file; table_text then ends its lines with CR LF.
            crlf = true;
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// How the rows space their fields: no blank after a separator (compact), one blank (spaced), or
// columns padded to line up (aligned), and for those the distance from each field's start to
// the next one's. A tab separator is written alone.
void learn_spacing(const std::string& line, table_format& f, bool& spaced, bool& aligned) {
    if (f.separator == '\t') return;
    // Positions count from the line's beginning, so an indent before the first field does not
    // widen its gap.
    std::vector<size_t> starts = {line.find_first_not_of(' ')};
    for (size_t at = line.find(f.separator); at != std::string::npos;
         at = line.find(f.separator, at + 1)) {
        size_t blanks = 0;
        while (at + 1 + blanks < line.size() && line[at + 1 + blanks] == ' ')
            blanks++;
        if (blanks == 1) spaced = true;
        // Two blanks after a separator, or one before it, is taken as padding. In "ab,  int" the
        // separator is at 2 with two blanks after it, so the next field starts at 5, the line
        // counts as aligned and the first gap is 5. The flags add up over the rows, as the caller
        // passes the same two each time.
        if (blanks > 1 || (at > 0 && line[at - 1] == ' ')) aligned = true;
        starts.push_back(at + 1 + blanks);
    }
    // A row without exactly four separators still sets the flags above but gives no distances,
    // since its fields cannot be matched to the five columns.
    if (starts.size() != 5) return;
    // Resizing keeps the distances of earlier rows, so the maximum below runs over the rows read
    // so far.
    f.gaps.resize(4, 0);
    for (size_t c = 0; c < 4; c++)
        f.gaps[c] = std::max(f.gaps[c], starts[c + 1] - starts[c]);
}

std::string joined(const std::vector<std::string>& faults, const std::string& verdict) {
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    return all + verdict;
}

} // namespace

// The base class is built before the members, so joined still reads f and v whole; the moves come
// after it.
table_not_opened::table_not_opened(std::vector<std::string> f, std::string v)
    : vtool::failure(joined(f, v)), faults(std::move(f)), verdict(std::move(v)) {}

bool is_table_path(const std::string& path) {
    return ends_with_any(path, {".csv", ".tsv", ".tab", ".txt"});
}

vartab_handle read_table_form(const std::string& path, std::optional<char> separator,
                              table_format& format, std::vector<vtool::cell_refusal>& refused) {
    vtool::table_reading t = vtool::read_table_rows(path, separator);
    // This check stands before build_table, so the exception leaves no table handle behind for
    // somebody to destroy.
    if (t.unreadable > 0) {
        std::vector<std::string> faults;
        // Warnings share the problem list and are told apart by this text alone; they are left out
        // of the faults that accompany the verdict.
        for (const std::string& p : t.problems)
            if (p.find(": warning: ") == std::string::npos) faults.push_back(p);
        throw table_not_opened(std::move(faults),
                               path + ": not opened: " + std::to_string(t.unreadable) +
                                   (t.unreadable == 1 ? " line or field" : " lines or fields") +
                                   " that the form cannot hold");
    }
    std::vector<std::string> problems;
    const vartab_handle table = vtool::build_table(t, path, problems, &refused);

    // The rest of the file, by line.
    format = {};
    format.separator = t.separator;
    // The reader hands back rows, not the text around them, so the file is read a second time for
    // its comments, blank lines and line ends.
    std::string text = file_contents(path).value_or("");
    // A byte order mark (spreadsheets write one) is no part of the first line, and stays.
    format.bom = text.compare(0, 3, utf8_bom) == 0;
    if (format.bom) text.erase(0, 3);
    const std::vector<std::string> lines = lines_of(text, format.crlf);
    // These line numbers come from the reader, so lines_of must split the text just as the reader
    // does, or comments would be tied to the wrong rows.
    std::set<int> rows_at;
    for (const vtool::table_line& l : t.lines)
        rows_at.insert(l.line);
    bool spaced = false, aligned = false;
    // Counts the row lines passed so far, which is also the position in the table of the row being
    // met; row_id turns it into the id that the comments are kept under.
    size_t row = 0;
    std::vector<std::string> pending;
    for (size_t i = 0; i < lines.size(); i++) {
        const int number = static_cast<int>(i) + 1;
        if (rows_at.count(number)) {
            learn_spacing(lines[i], format, spaced, aligned);
            if (row == 0)
                format.top = std::move(pending);
            else if (!pending.empty())
                format.above[row_id(table, static_cast<int32_t>(row))] = std::move(pending);
            // The vector may just have been moved from; clearing it gives it a known empty state
            // before it collects the next lines.
            pending.clear();
            row++;
            continue;
        }
        pending.push_back(lines[i]);
    }
    // Without a row the whole file is top, so rows added in the form later are written below its
    // header and comments.
    if (row == 0)
        format.top = std::move(pending);
    else
        format.bottom = std::move(pending);
    format.aligned = aligned;
    // Padded columns contain single blanks too, for example after the longest field, so aligned
    // wins when both were seen.
    format.spaced = spaced && !aligned;
    return table;
}

table_format new_table_format(const std::string& path, std::optional<char> separator) {
    table_format f;
    f.separator = separator.value_or(ends_with_any(path, {".tsv", ".tab"}) ? '\t' : ',');
    f.aligned = f.separator != '\t';
    const std::string sep = f.separator == '\t' ? "\t" : std::string(1, f.separator) + " ";
    // Top lines are written as they stand, so this header is not padded to the columns below it.
    f.top = {"name" + sep + "type" + sep + "dimension" + sep + "depth" + sep + "io"};
    return f;
}

void move_comments_of(table_format& format, int32_t from, int32_t to) {
    const auto at = format.above.find(from);
    if (at == format.above.end()) return;
    // The lines are taken out and the entry erased before the target is looked up; with from equal
    // to to they simply come back under the same id.
    std::vector<std::string> lines = std::move(at->second);
    format.above.erase(at);
    if (to < 0) {
        format.bottom.insert(format.bottom.begin(), lines.begin(), lines.end());
        return;
    }
    // The entry is made if the row had no comments. The moved lines go in front of its own, which
    // keeps file order when row from stood above row to.
    std::vector<std::string>& dest = format.above[to];
    dest.insert(dest.begin(), lines.begin(), lines.end());
}

std::string table_text(vartab_handle table, const table_format& format) {
    const std::vector<vtool::declared_row> rows = vtool::declared_rows(table);
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size() + 1);
    for (const vtool::declared_row& d : rows) {
        // A dimension that is a row's position is written as that row's name: with three rows, 2
        // gives the third row's name, while 3 or -1 goes to dimension_text.
        const bool named = d.dimension >= 0 && static_cast<size_t>(d.dimension) < rows.size();
        cells.push_back({d.name, vtool::type_text(d.type),
                         named ? rows[static_cast<size_t>(d.dimension)].name
                               : vtool::dimension_text(d.dimension),
                         std::to_string(d.depth), vtool::io_name(d.io)});
    }
    size_t width[5] = {};
    for (size_t c = 0; c < 5; c++) {
        for (const auto& r : cells)
            width[c] = std::max(width[c], r[c].size());
    }
    const std::string end = format.crlf ? "\r\n" : "\n";
    const auto line_of = [&](const std::vector<std::string>& f) {
        std::string line;
        for (size_t c = 0; c < 5; c++) {
            std::string cell = f[c];
            if (c == 4) {
                line += cell;
                break;
            }
            cell += format.separator;
            // The separator is already part of the cell here. With a longest name of 5 characters
            // the width is 5 + 2 = 7, so "ab," gets four blanks and "abcde," one; a gap of 10 read
            // from the file widens both to 10. The gaps are empty for a new table, hence the size
            // check.
            if (format.aligned)
                cell.resize(std::max({cell.size() + 1, width[c] + 2,
                                      c < format.gaps.size() ? format.gaps[c] : 0}),
                            ' ');
            else if (format.spaced)
                cell += ' ';
            line += cell;
        }
        return line + end;
    };
    std::string text = format.bom ? utf8_bom : "";
    for (const std::string& l : format.top)
        text += l + end;
    for (size_t p = 0; p < cells.size(); p++) {
        // Looking up by id rather than by position lets a comment follow its row when the rows are
        // reordered.
        const auto above = format.above.find(row_id(table, static_cast<int32_t>(p)));
        if (above != format.above.end())
            for (const std::string& l : above->second)
                text += l + end;
        text += line_of(cells[p]);
    }
    for (const std::string& l : format.bottom)
        text += l + end;
    return text;
}

} // namespace vedit
