// TABLE files: one row of the form per line, five fields (name, type, dimension, depth, io)
// written as the form's texts and separated by commas, or by tabs on a line without a comma.
// Blank lines and lines whose first non-blank character is '#' are skipped. The first row may be
// a header: when its five fields are name, type, dimension, depth and io (in any case), it is
// skipped. Fields lose surrounding blanks and one pair of surrounding double quotes.
#include "tools/vartab/commands.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <strings.h>

namespace vtool {

namespace {

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(" \t");
    std::string f = s.substr(b, e - b + 1);
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = f.substr(1, f.size() - 2);
    return f;
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    if (line.find(',') != std::string::npos) {
        size_t start = 0;
        for (;;) {
            const size_t comma = line.find(',', start);
            fields.push_back(trim(line.substr(start, comma - start)));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return fields;
    }
    // Tab-separated: runs of tabs separate, so that columns may be aligned with several tabs.
    size_t start = 0;
    while (start < line.size()) {
        const size_t tab = line.find('\t', start);
        fields.push_back(trim(line.substr(start, tab - start)));
        if (tab == std::string::npos) break;
        start = line.find_first_not_of('\t', tab);
        if (start == std::string::npos) break;
    }
    return fields;
}

bool is_header(const std::vector<std::string>& fields) {
    static const char* const words[5] = {"name", "type", "dimension", "depth", "io"};
    if (fields.size() != 5) return false;
    for (size_t i = 0; i < 5; i++)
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

std::vector<table_line> read_table_file(const std::string& path,
                                        std::vector<std::string>& problems) {
    require_readable(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw failure(path + ": " + std::strerror(errno));
    std::vector<table_line> rows;
    std::string line;
    bool first_row = true;
    for (int number = 1; bounded_getline(in, line); number++) {
        if (line.size() > max_line_chars)
            throw failure(path + ":" + std::to_string(number) + ": line longer than " +
                          std::to_string(max_line_chars) + " characters");
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3); // BOM
        const std::string content = trim(line);
        if (content.empty() || content[0] == '#') continue;
        std::vector<std::string> fields = split(line);
        const bool header = first_row && is_header(fields);
        first_row = false;
        if (header) continue;
        if (fields.size() != 5) {
            problems.push_back(path + ":" + std::to_string(number) +
                               ": expected 5 fields (name, type, dimension, depth, io), found " +
                               std::to_string(fields.size()));
            continue;
        }
        rows.push_back({number, std::move(fields)});
    }
    if (in.bad()) throw failure(path + ": read error");
    return rows;
}

} // namespace vtool
