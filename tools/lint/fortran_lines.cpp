// Joining the lines of a Fortran source into statements (fortran_lines.h).
#include "tools/lint/fortran_lines.h"

#include "tools/lint/preprocessor.h"

#include <cstring>
#include <string_view>

namespace vlint {

namespace {

// The largest Hollerith count taken: a larger one runs to the statement's end in any case.
constexpr int64_t hollerith_max = 1 << 24;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Characters fed one by one, in the order the compiler reads them, into statements.
class builder {
  public:
    builder(bool fixed, const std::string& file, const std::function<void(const statement&)>& take,
            std::vector<scan_problem>& problems)
        : fixed_(fixed), file_(file), take_(take), problems_(problems) {}

    // Inside a character constant (not just after a quote that may close it).
    bool in_text() const { return quote_ != 0 && !pending_close_; }
    bool in_hollerith() const { return hollerith_left_ > 0; }

    // Takes one character; answers false when a comment starts at it.
    bool feed(char c, position at) {
        if (hollerith_left_ > 0) {
            push(c, statement_char::what::hollerith, at);
            hollerith_left_--;
            return true;
        }
        if (quote_ != 0) {
            if (!pending_close_) {
                push(c, statement_char::what::text, at);
                pending_close_ = c == quote_;
                return true;
            }
            pending_close_ = false;
            if (c == quote_) { // a doubled quote stands for one
                push(c, statement_char::what::text, at);
                return true;
            }
            quote_ = 0;
        }
        if (is_blank(c)) {
            digits_ = false;
            if (!fixed_) push(' ', statement_char::what::code, at);
            return true;
        }
        if (c == '!') return false;
        if (c == ';') {
            end();
            return true;
        }
        if (c == '\'' || c == '"') {
            quote_ = c;
            text_at_ = at;
            digits_ = false;
            push(c, statement_char::what::text, at);
            last_ = c;
            return true;
        }
        if (c >= '0' && c <= '9') {
            if (!digits_) {
                digits_ = true;
                before_digits_ = last_;
                count_ = 0;
            }
            count_ = count_ * 10 + (c - '0');
            if (count_ > hollerith_max) count_ = hollerith_max;
        } else if ((c == 'H' || c == 'h') && digits_ && before_digits_ != 0 &&
                   std::strchr(",(/=", before_digits_) != nullptr) {
            digits_ = false;
            push(c, statement_char::what::hollerith, at);
            hollerith_left_ = count_;
            last_ = c;
            return true;
        } else {
            digits_ = false;
        }
        push(c, statement_char::what::code, at);
        last_ = c;
        return true;
    }

    // Ends the statement (at a line that does not continue it, or at the end of the text).
    void end() {
        if (in_text())
            problems_.push_back(
                {file_, text_at_, "a character constant is not closed before its statement ends"});
        bool any = false;
        for (const statement_char& s : chars_)
            any = any || s.c != ' ' || s.is != statement_char::what::code;
        if (any) take_(chars_);
        chars_.clear();
        quote_ = 0;
        pending_close_ = false;
        hollerith_left_ = 0;
        digits_ = false;
        last_ = 0;
    }

  private:
    void push(char c, statement_char::what is, position at) { chars_.push_back({c, is, at}); }

    const bool fixed_;
    const std::string& file_;
    const std::function<void(const statement&)>& take_;
    std::vector<scan_problem>& problems_;
    statement chars_;
    char quote_ = 0;
    bool pending_close_ = false; // a quote was read inside a constant: it closes it unless
                                 // another follows
    position text_at_;
    int64_t hollerith_left_ = 0;
    bool digits_ = false; // a run of digits is being read
    int64_t count_ = 0;
    char before_digits_ = 0;
    char last_ = 0; // the last code character other than a blank
};

// Splits the text into lines (without their line ends), calling line(text, number).
template <class F> void each_line(const std::string& text, F line) {
    size_t start = 0;
    int number = 1;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') stop--;
        line(std::string_view(text).substr(start, stop - start), number++);
        start = end + 1;
    }
}

// A preprocessor line #include "FILE" at line[hash]: the preprocessor puts the file's lines in
// its place, as INCLUDE 'FILE' does, and it is handed on as that INCLUDE line. #include <FILE>
// names a header of the compiler's own (of declarations), which is not read.
void preprocessor_include(std::string_view line, int number, size_t hash, builder& b) {
    const auto blanks = [&](size_t i) {
        while (i < line.size() && is_blank(line[i]))
            i++;
        return i;
    };
    size_t i = blanks(hash + 1);
    if (line.substr(i, 7) != "include") return;
    i = blanks(i + 7);
    if (i >= line.size() || line[i] != '"') return;
    const size_t end = line.find('"', i + 1);
    if (end == std::string_view::npos || end == i + 1) return;
    b.end();
    for (char c : std::string_view("INCLUDE"))
        b.feed(c, {number, static_cast<int>(hash) + 1});
    b.feed('"', {number, static_cast<int>(i) + 1});
    for (size_t k = i + 1; k < end; k++)
        b.feed(line[k], {number, static_cast<int>(k) + 1});
    b.feed('"', {number, static_cast<int>(end) + 1});
    b.end();
}

void read_fixed(const std::string& text, int line_length, builder& b) {
    preprocessor_state pp;
    int pad = 0;     // blanks up to the line length after the last line's statement field
    position pad_at; // where they stand
    each_line(text, [&](std::string_view line, int number) {
        if (!line.empty() && line[0] == '#') {
            pp.directive(line);
            if (!pp.skipping()) preprocessor_include(line, number, 0, b);
            return;
        }
        if (pp.skipping()) return;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || std::strchr("CcDd*", line[0]) != nullptr ||
            (line[first] == '!' && first != 5))
            return; // a comment line
        // The statement field: from column 7, or after a tab in columns 1 to 6.
        size_t field = 6;
        int column7 = 6; // the index that the compiler counts as column 7
        bool continued = line.size() > 5 && !is_blank(line[5]) && line[5] != '0';
        const size_t tab = line.find('\t');
        if (tab != std::string_view::npos && tab < 6 &&
            line.substr(0, tab).find_first_not_of(" 0123456789") == std::string_view::npos) {
            continued = tab + 1 < line.size() && line[tab + 1] >= '1' && line[tab + 1] <= '9';
            field = tab + 1 + (continued ? 1 : 0);
            column7 = static_cast<int>(field);
        }
        if (!continued)
            b.end();
        else if (b.in_text() || b.in_hollerith())
            for (int k = 0; k < pad; k++)
                b.feed(' ', pad_at);
        size_t stop = line.size();
        if (line_length > 0) {
            const size_t last = static_cast<size_t>(line_length - 7 + column7 + 1);
            if (stop > last) stop = last;
        }
        for (size_t i = field; i < stop; i++)
            if (!b.feed(line[i], {number, static_cast<int>(i) + 1})) break;
        // A constant continued onto the next line holds the blanks up to the line length.
        const int reached = static_cast<int>(stop > field ? stop : field) - column7 + 7;
        pad = line_length > 0 && reached <= line_length ? line_length - reached + 1 : 0;
        pad_at = {number, static_cast<int>(stop) + 1};
    });
    b.end();
}

void read_free(const std::string& text, builder& b) {
    preprocessor_state pp;
    bool continuing = false;
    each_line(text, [&](std::string_view line, int number) {
        const size_t first = line.find_first_not_of(" \t");
        if (!continuing && first != std::string_view::npos && line[first] == '#') {
            pp.directive(line.substr(first));
            if (!pp.skipping()) preprocessor_include(line, number, first, b);
            return;
        }
        if (pp.skipping()) return;
        size_t start = 0;
        if (first == std::string_view::npos || (line[first] == '!' && !b.in_text()))
            return; // a comment line, also between continuation lines
        if (continuing && line[first] == '&') start = first + 1;
        continuing = false;
        for (size_t i = start; i < line.size(); i++) {
            const char c = line[i];
            if (c == '&' && !b.in_hollerith()) {
                size_t k = i + 1;
                while (k < line.size() && is_blank(line[k]))
                    k++;
                if (k == line.size() || (line[k] == '!' && !b.in_text())) {
                    continuing = true;
                    break;
                }
            }
            if (!b.feed(c, {number, static_cast<int>(i) + 1})) break;
        }
        if (!continuing) b.end();
    });
    b.end();
}

} // namespace

void read_statements(const std::string& text, const std::string& file, bool fixed, int line_length,
                     const std::function<void(const statement&)>& take,
                     std::vector<scan_problem>& problems) {
    builder b(fixed, file, take, problems);
    if (fixed)
        read_fixed(text, line_length, b);
    else
        read_free(text, b);
}

} // namespace vlint
