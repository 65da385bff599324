// Where each row of a configuration source starts: the line of the first significant character
// of its value line. The scan reads the source the way the library's reader does (fixed form:
// 'C' in column 1 makes a comment line, columns 1 to 6 and blanks are passed over) and walks the
// rows after DATA IVARIABLES/ item by item, so a row found here is the row the reader makes.
#include "tools/vartab/commands.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace vtool {

namespace {

struct significant {
    char c;
    int line;
    bool line_start; // first significant character of its line
};

std::vector<significant> significant_characters(const std::string& text) {
    std::vector<significant> out;
    int line = 1, column = 0;
    bool comment = false, first = true;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (c == '\n') line++;
            column = 0;
            comment = false;
            first = true;
            continue;
        }
        column++;
        if (column == 1 && c == 'C') comment = true;
        if (comment || column <= 6 || c == ' ' || c == '\t') continue;
        out.push_back({c, line, first});
        first = false;
    }
    return out;
}

class cursor {
  public:
    explicit cursor(std::vector<significant> chars) : s_(std::move(chars)) {}
    bool at_end() const { return i_ >= s_.size(); }
    char peek() const { return at_end() ? '\0' : s_[i_].c; }
    int line() const { return at_end() ? 0 : s_[i_].line; }
    char next() { return at_end() ? '\0' : s_[i_++].c; }
    bool is_digit() const { return !at_end() && std::isdigit(static_cast<unsigned char>(peek())); }
    // Finds the data marker, whose 'D' is the first significant character of its line.
    bool find_data_marker() {
        static const std::string marker = "DATAIVARIABLES/";
        for (; i_ + marker.size() <= s_.size(); i_++) {
            if (!s_[i_].line_start) continue;
            size_t k = 0;
            while (k < marker.size() && s_[i_ + k].c == marker[k])
                k++;
            if (k == marker.size()) {
                i_ += marker.size();
                return true;
            }
        }
        return false;
    }
    // An optionally signed number and the character after it; false when none starts here.
    bool number(char* after) {
        if (peek() == '-')
            next();
        else if (!is_digit())
            return false;
        while (is_digit())
            next();
        *after = next();
        return true;
    }

  private:
    std::vector<significant> s_;
    size_t i_ = 0;
};

} // namespace

std::vector<int> value_line_numbers(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    cursor c(significant_characters(text.str()));
    std::vector<int> lines;
    if (!c.find_data_marker() || c.peek() == '/') return lines;
    while (!c.at_end()) {
        lines.push_back(c.line());
        // Hollerith name items (nH followed by characters up to a comma), then the type.
        while (c.is_digit()) {
            long n = 0;
            while (c.is_digit() && n < 1000000)
                n = n * 10 + (c.next() - '0');
            if (c.peek() != 'H') break;
            c.next();
            for (long k = 0; k <= n && !c.at_end(); k++)
                if (c.next() == ',') break;
        }
        c.next(); // the comma after the type number
        char after = '\0';
        if (!c.number(&after) || !c.number(&after) || !c.number(&after)) break;
        if (after == '/' || after == '\0' || c.peek() == '/') break;
    }
    return lines;
}

} // namespace vtool
