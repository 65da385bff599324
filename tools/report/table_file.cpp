// TABLE files: one row of the form per line, five fields (name, type, dimension, depth, io)
// written as the form's texts and separated by commas, semicolons (the export of spreadsheets in
// many locales) or tabs: the given separator, or the one of these that splits the first row (a
// header counts) into five fields. A run of tabs is one separator, so that columns may be
// aligned. Blank lines and lines whose first non-blank character is '#' are skipped. The first
// row may be a header: when its five fields are name, type, dimension, depth and io (in any
// case), it is skipped. Fields lose surrounding blanks and one pair of surrounding double quotes.
#include "platform/paths.h"
#include "tools/report/table_rows.h"
#include "tools/report/texts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <strings.h>

namespace vtool {

namespace {

constexpr size_t row_fields = 5;
const char separators[] = {',', ';', '\t'};

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(" \t");
    std::string f = s.substr(b, e - b + 1);
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = f.substr(1, f.size() - 2);
    return f;
}

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t at = line.find(separator, start);
        fields.push_back(trim(line.substr(start, at - start)));
        if (at == std::string::npos) break;
        start = separator == '\t' ? line.find_first_not_of('\t', at) : at + 1;
        if (start == std::string::npos) break;
    }
    return fields;
}

// The separator that splits the line into five fields; else the one it holds most of; else ','.
char detect(const std::string& line) {
    for (char s : separators)
        if (split(line, s).size() == row_fields) return s;
    char best = ',';
    size_t most = 0;
    for (char s : separators) {
        const size_t n = static_cast<size_t>(std::count(line.begin(), line.end(), s));
        if (n > most) {
            most = n;
            best = s;
        }
    }
    return best;
}

const char* separator_name(char s) {
    return s == ',' ? "','" : s == ';' ? "';'" : "tabs";
}

bool is_header(const std::vector<std::string>& fields) {
    static const char* const words[row_fields] = {"name", "type", "dimension", "depth", "io"};
    if (fields.size() != row_fields) return false;
    for (size_t i = 0; i < row_fields; i++)
        if (strcasecmp(fields[i].c_str(), words[i]) != 0) return false;
    return true;
}

// The longest line of a TABLE file; a row needs far less.
constexpr size_t max_line_chars = 4096;

// std::getline that keeps at most max_line_chars + 1 characters of a line (the rest of a
// longer line is skipped), so that no line costs more memory than that.
bool bounded_getline(std::istream& in, std::string& line) {
    line.clear();
    std::istream::int_type c = in.get();
    if (c == std::istream::traits_type::eof()) return false;
    for (; c != std::istream::traits_type::eof() && c != '\n'; c = in.get())
        if (line.size() <= max_line_chars) line.push_back(static_cast<char>(c));
    return true;
}

} // namespace

std::vector<table_line> read_table_file(const std::string& path, std::optional<char> separator,
                                        std::vector<std::string>& problems, char* used) {
    require_readable(path);
    std::ifstream in(platform::fs_path(path), std::ios::binary);
    if (!in) throw failure(path + ": " + std::strerror(errno));
    std::vector<table_line> rows;
    std::string line;
    bool first_row = true, detected = false;
    char sep = separator.value_or(',');
    for (int number = 1; bounded_getline(in, line); number++) {
        if (line.size() > max_line_chars)
            throw failure(path + ":" + std::to_string(number) + ": line longer than " +
                          std::to_string(max_line_chars) + " characters");
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3); // BOM
        // A NUL would cut a field where the library reads it, a control character would reach
        // the terminal in a message: a line holding one is refused, the byte shown escaped.
        const size_t control = first_control_byte(line, true);
        if (control != std::string::npos) {
            problems.push_back(path + ":" + std::to_string(number) + ":" +
                               std::to_string(control + 1) + ": a control character (" +
                               shown(line.substr(control, 1)) +
                               ") in the line, which is not read; accepted: fields of printable "
                               "text");
            continue;
        }
        const std::string content = trim(line);
        if (content.empty() || content[0] == '#') continue;
        if (first_row && !separator) {
            sep = detect(line);
            detected = true;
        }
        std::vector<std::string> fields = split(line, sep);
        const bool header = first_row && is_header(fields);
        first_row = false;
        if (header) continue;
        if (fields.size() != row_fields) {
            problems.push_back(path + ":" + std::to_string(number) +
                               ": expected 5 fields (name, type, dimension, depth, io) separated "
                               "by " +
                               separator_name(sep) + (detected ? " (as the first row is)" : "") +
                               ", found " + std::to_string(fields.size()) +
                               "; accepted separators: ',', ';' or tabs (--separator)");
            continue;
        }
        rows.push_back({number, std::move(fields)});
    }
    if (in.bad()) throw failure(path + ": read error");
    if (used != nullptr) *used = sep;
    return rows;
}

} // namespace vtool
