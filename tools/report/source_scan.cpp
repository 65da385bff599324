// The fixed-form reading of a configuration source; see source_scan.h.
#include "tools/report/source_scan.h"

#include "authoring/authoring.h"
#include "tools/report/texts.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vtool {

namespace {

// Turns the text of a configuration source into a scan result that holds the function's name, its
// version, its rows and a list of findings. The scanner's constructor cuts the text into lines and
// joins them into statements, and run() then walks the statements in order, picking out the few it
// knows. The DATA IVARIABLES list is read first into items and then grouped into rows, while the
// name is built twice, once as Fortran takes it and once as the editor's source reader takes it,
// so that a difference becomes a finding. Checks that compare statements with each other wait
// until the walk is over, and the findings are sorted by position last.
constexpr int label_columns = 6; // columns 1 to 5 the label, 6 the continuation mark
constexpr int last_column = 72;  // Fortran ignores what stands after it
constexpr size_t cell_chars = 4; // characters of the name that one column answers
constexpr size_t name_cells = 4; // columns 1 to 4 of a row
// Equals name_cells times cell_chars, 4 x 4, so the name built from the four columns can never be
// longer than the name kept from the source.
constexpr size_t source_name_max = 16;
constexpr size_t number_fields = 4; // type, dimension, depth, io

// Each character carries the line and column it came from, because a statement joins several lines
// and a finding must still point at the original place.
struct schar {
    char c;
    int line, column;
};

// One statement: its initial line and its continuation lines, columns 7 to 72.
struct statement {
    std::vector<schar> chars;
    int line = 0;
};

bool blank(char c) {
    return c == ' ' || c == '\t';
}
bool digit(char c) {
    return c >= '0' && c <= '9';
}

std::string rtrim(std::string s) {
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    return s;
}

// One constant of the DATA IVARIABLES list.
struct item {
    // A number followed by H turns into a Hollerith item, so every item starts as a number and
    // only take_hollerith changes the kind.
    enum { hollerith, number } kind = number;
    source_position at;
    int64_t value = 0;   // a number; a Hollerith item's count
    bool fits = true;    // a number within 32 bits
    std::string fortran; // a Hollerith item's characters as Fortran takes them (count of them)
    std::string read;    // the characters the editor's source reader keeps of it
};

class scanner {
  public:
    // The default member initialisers have run before this body, so split can already fill the
    // statements, the odd comments and the findings of single lines.
    explicit scanner(const std::string& text) { split(text); }

    // Call it once for each scanner: take_values moves the characters out of the statements, so a
    // second walk would find the rows gone.
    source_scan run() {
        // take_statement answers the last statement it used, so the increment steps over value
        // lines that were joined to the DATA statement.
        for (size_t s = 0; s < statements_.size(); s++)
            s = take_statement(s);
        if (out_.data_found && !out_.version_found)
            finding(data_end_, -1,
                    "no DATA IVRSN/N/ statement after the rows: the function has no version to "
                    "answer for IROW 0, and the editor's source reader does not read the source");
        // Where the list starts and ends is known only after the walk, so the comment lines are
        // collected while splitting and judged here. Only those strictly between the first line of
        // the statement and the line of the closing '/' count.
        for (int line : odd_comments_)
            if (out_.data_found && line > data_at_.line && line < data_end_.line)
                finding({line, 1}, -1,
                        "a comment line inside DATA IVARIABLES not marked with 'C': the editor's "
                        "source reader takes it for values; accepted: 'C' in column 1");
        if (out_.data_found && !have_nvars_)
            finding(data_at_, -1,
                    "no PARAMETER (IPARAM_NVARS=N) before DATA IVARIABLES: Fortran cannot size "
                    "the array; accepted: PARAMETER (IPARAM_NVARS=" +
                        std::to_string(out_.rows.size()) + ")");
        // Runs after the walk because the number of rows must be final. It is skipped when no
        // count could be read, which the check above reports instead.
        if (have_nvars_ && out_.data_found && nvars_ != static_cast<int64_t>(out_.rows.size()))
            finding(nvars_at_, -1,
                    "IPARAM_NVARS " + std::to_string(nvars_) + ": DATA IVARIABLES holds " +
                        std::to_string(out_.rows.size()) +
                        (out_.rows.size() == 1 ? " row" : " rows") +
                        ", so Fortran refuses the DATA statement; accepted: the number of rows, " +
                        std::to_string(out_.rows.size()));
        sort_findings();
        return out_;
    }

  private:
    // Row -1 marks a finding that belongs to no single row; otherwise the row is a position from
    // 0.
    void finding(source_position at, int32_t row, std::string message, bool warning = false) {
        out_.findings.push_back({at, row, std::move(message), warning});
    }

    // Lines count from 1. A newline at the end of the text adds no further line, and a carriage
    // return before the newline is dropped so that it is not taken for a control character.
    void split(const std::string& text) {
        int line = 0;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string l = text.substr(start, end - start);
            start = end + 1;
            line++;
            if (!l.empty() && l.back() == '\r') l.pop_back();
            take_line(l, line);
        }
    }

    // Sorts one line into nothing, a comment, the start of a statement or a continuation. Blank
    // and comment lines return before the statements are touched, so a continuation line after a
    // comment still joins the statement before it.
    void take_line(const std::string& l, int line) {
        size_t first = 0;
        while (first < l.size() && blank(l[first]))
            first++;
        if (first == l.size()) return; // a blank line
        if (l[0] == 'C' || l[0] == 'c' || l[0] == '*' || l[first] == '!') {
            if (l[0] != 'C') odd_comments_.push_back(line);
            return;
        }
        const size_t control = first_control_byte(l, true);
        if (control != std::string::npos)
            finding({line, static_cast<int>(control) + 1}, -1,
                    "a control character (" + shown(l.substr(control, 1)) +
                        "): Fortran source holds printable text, and the editor's source reader "
                        "would take it into a name; accepted: letters, digits, blanks and "
                        "Fortran's punctuation");
        // A '0' in column 6 counts like a blank and starts a new statement. The length is tested
        // first because a line may end before column 6.
        const bool continued = l.size() >= static_cast<size_t>(label_columns) &&
                               !blank(l[label_columns - 1]) && l[label_columns - 1] != '0';
        // Index 72 is column 73. Only the first character beyond the limit is reported, so a line
        // gives at most one such finding.
        for (size_t i = last_column; i < l.size(); i++)
            if (!blank(l[i])) {
                finding(
                    {line, static_cast<int>(i) + 1}, -1,
                    "text after column 72, which Fortran ignores (the editor's source reader does "
                    "not): keep every line within 72 columns");
                break;
            }
        // A continuation line at the very start still opens a statement, which keeps back() below
        // valid. That is also the only way a continued line can be the first line of its
        // statement, which the test after the loop uses to report it.
        if (!continued || statements_.empty()) statements_.push_back({{}, line});
        statement& s = statements_.back();
        for (size_t i = label_columns; i < l.size() && i < static_cast<size_t>(last_column); i++)
            s.chars.push_back({l[i], line, static_cast<int>(i) + 1});
        if (continued && s.line == line)
            finding({line, label_columns}, -1,
                    "a continuation mark in column 6 with no statement before it");
    }

    // The statement's first significant characters (blanks dropped), enough to tell the
    // statement, and for each its index in chars.
    static std::string significant(const statement& s, std::vector<size_t>* where) {
        // The cut bounds the work on long value lists, whose opening words are enough to recognise
        // them. The values themselves are read from chars and not from this text.
        constexpr size_t enough = 128;
        std::string sig;
        for (size_t i = 0; i < s.chars.size() && sig.size() < enough; i++)
            if (!blank(s.chars[i].c)) {
                sig += s.chars[i].c;
                if (where) where->push_back(i);
            }
        return sig;
    }

    // A text shorter than the prefix compares as different, so callers may index up to the length
    // of the prefix once this answers true.
    static bool starts(const std::string& s, const char* prefix) {
        return s.compare(0, std::strlen(prefix), prefix) == 0;
    }

    // Reads one statement; answers the index of the last statement it took.
    size_t take_statement(size_t s) {
        // where[k] is the index in the statement's characters of the k-th character of sig, which
        // leads from a match in the text without blanks back to a line and column.
        std::vector<size_t> where;
        const statement& st = statements_[s];
        const std::string sig = significant(st, &where);
        // The word may stand anywhere in the text, since a type can come before it.
        // "INTEGERFUNCTIONMYCONF(IROW)" has it at 7 and the parenthesis at 21, so the name takes
        // 21 - 7 - 8 = 6 characters: MYCONF.
        const size_t fn = sig.find("FUNCTION");
        if (!out_.function_found && fn != std::string::npos) {
            out_.function_found = true;
            const size_t open = sig.find('(', fn);
            out_.function_name =
                sig.substr(fn + 8, open == std::string::npos ? sig.npos : open - fn - 8);
        } else if (starts(sig, "PARAMETER(IPARAM_NVARS=")) {
            const size_t at = std::strlen("PARAMETER(IPARAM_NVARS=");
            // When nothing follows the '=', there is no character to point at, and the position
            // falls back to the statement's line with column 0.
            nvars_at_ =
                at < where.size() ? position(st.chars[where[at]]) : source_position{st.line, 0};
            size_t k = at;
            bool ok = k < sig.size() && digit(sig[k]);
            int64_t v = 0;
            // Stops adding digits once the value reaches INT32_MAX, so a long run of digits cannot
            // overflow v. For 9999999999 it stops at the tenth digit.
            while (k < sig.size() && digit(sig[k]) && v < INT32_MAX)
                v = v * 10 + (sig[k++] - '0');
            have_nvars_ = ok;
            nvars_ = v;
        } else if (!out_.data_found && starts(sig, "DATAIVARIABLES/")) {
            out_.data_found = true;
            data_at_ = {st.line, 0};
            // Reading starts just after the opening '/', found through where because blanks may
            // stand between the letters. The call empties this statement's characters, so st must
            // not be read after it.
            return take_values(s, where[std::strlen("DATAIVARIABLES/") - 1] + 1);
        } else if (out_.data_found && !out_.version_found && starts(sig, "DATAIVRSN/")) {
            take_version(st, sig, where);
        }
        return s;
    }

    static source_position position(const schar& c) { return {c.line, c.column}; }

    // Reads the version from the text without blanks, so blanks inside the number do not matter.
    void take_version(const statement& st, const std::string& sig,
                      const std::vector<size_t>& where) {
        size_t k = std::strlen("DATAIVRSN/");
        const source_position at =
            k < where.size() ? position(st.chars[where[k]]) : source_position{st.line, 0};
        const bool negative = k < sig.size() && sig[k] == '-';
        if (k < sig.size() && (sig[k] == '-' || sig[k] == '+')) k++;
        int64_t v = 0;
        const size_t first = k;
        // The loop may step just past INT32_MAX before it stops, which lets -2147483648 through: v
        // reaches 2147483648, the next character is '/', and the negated value fits. The same
        // digits without the sign fail the range test below.
        while (k < sig.size() && digit(sig[k]) && v <= INT32_MAX)
            v = v * 10 + (sig[k++] - '0');
        // Set before the value is judged, so a malformed version gives its own finding and not
        // also the one about a missing version.
        out_.version_found = true;
        if (negative) v = -v;
        if (k == first || k >= sig.size() || sig[k] != '/' || v > INT32_MAX || v < INT32_MIN) {
            finding(at, -1,
                    "DATA IVRSN holds \"" + sig.substr(std::strlen("DATAIVRSN/")) +
                        "\": the editor's source reader does not read it; accepted: DATA IVRSN/N/ "
                        "with N a 32-bit integer");
            return;
        }
        out_.version = v;
    }

    // The DATA IVARIABLES list, from index i of statement s; value lines that lack their
    // continuation mark (and so start statements of their own, which Fortran refuses) are
    // read on as the editor's source reader reads them. Answers the last statement taken.
    size_t take_values(size_t s, size_t i) {
        // Moves the characters into the cursor's buffer, where later value lines can be appended
        // without a change to pos_.
        chars_ = std::move(statements_[s].chars);
        // A provisional end, replaced when the closing '/' after a value is met. If the list has
        // no rows or breaks off, the findings that use it point at the DATA statement's line.
        data_end_ = {statements_[s].line, 0};
        pos_ = i;
        std::vector<item> items;
        for (;;) {
            skip_blanks();
            if (pos_ >= chars_.size()) {
                // The characters ran out before a closing '/'. The next statement is joined only
                // if it looks like values, and the loop then goes on at the same position, now the
                // first character of the joined line.
                if (s + 1 < statements_.size() && looks_like_values(statements_[s + 1])) {
                    s++;
                    finding({statements_[s].line, label_columns}, -1,
                            "a value line without a continuation mark in column 6: Fortran "
                            "takes it for a new statement and refuses it; accepted: '1' in "
                            "column 6");
                    chars_.insert(chars_.end(), statements_[s].chars.begin(),
                                  statements_[s].chars.end());
                    // The values now live in chars_, and the advanced s makes run() continue after
                    // this statement.
                    statements_[s].chars.clear();
                    continue;
                }
                finding(chars_.empty() ? data_end_ : position(chars_.back()), -1,
                        "the list of DATA IVARIABLES does not end with '/'");
                break;
            }
            // Ends the list only before the first value. A '/' right after a comma reaches
            // take_item, which reports it as a bad value.
            if (items.empty() && chars_[pos_].c == '/') break; // no rows
            item it;
            // take_item has already reported the problem. The items read so far still become rows.
            if (!take_item(it)) break;
            items.push_back(it);
            skip_blanks();
            if (pos_ < chars_.size() && chars_[pos_].c == ',') {
                pos_++;
                continue;
            }
            if (pos_ < chars_.size() && chars_[pos_].c == '/') {
                data_end_ = position(chars_[pos_]);
                break;
            }
            // If the characters are used up instead, nothing is reported here: the top of the loop
            // either joins the next value line or reports the missing '/'.
            if (pos_ < chars_.size()) {
                finding(position(chars_[pos_]), -1,
                        std::string("'") + chars_[pos_].c +
                            "' after a value: expected ',' or the closing '/'");
                break;
            }
        }
        make_rows(items);
        return s;
    }

    // A value line starts with a digit, of a number or of a Hollerith count, or with a minus sign.
    // Statements that start with a letter, such as DATA IVRSN or END, therefore end the list.
    bool looks_like_values(const statement& st) const {
        const std::string sig = significant(st, nullptr);
        return !sig.empty() && (digit(sig[0]) || sig[0] == '-');
    }

    void skip_blanks() {
        while (pos_ < chars_.size() && blank(chars_[pos_].c))
            pos_++;
    }

    // Digits (blanks between them are insignificant in fixed form) into v; false for none.
    bool digits(int64_t& v, bool& fits) {
        const size_t first = pos_;
        v = 0;
        fits = true;
        while (pos_ < chars_.size() && (digit(chars_[pos_].c) || blank(chars_[pos_].c))) {
            if (digit(chars_[pos_].c)) {
                // Tests before multiplying, so v never overflows. Once the limit is passed v stays
                // as it is, and every further digit finds it too large again.
                if (v > (INT64_MAX - 9) / 10)
                    fits = false;
                else
                    v = v * 10 + (chars_[pos_].c - '0');
            }
            pos_++;
        }
        // Gives back the trailing blanks, so the position stands just after the last digit. If
        // only blanks were read it returns to the start and the answer is false.
        while (pos_ > first && blank(chars_[pos_ - 1].c))
            pos_--;
        return pos_ > first;
    }

    // Reads one value from pos_ and leaves pos_ behind it. False means that no value could be read
    // and the list ends here; a value that is merely wrong is reported and still answers true.
    bool take_item(item& it) {
        const schar& c0 = chars_[pos_];
        it.at = position(c0);
        if (c0.c == '-' || c0.c == '+') {
            if (c0.c == '+')
                finding(
                    it.at, -1,
                    "a '+' sign, which the editor's source reader does not read; write the number "
                    "without it");
            pos_++;
            skip_blanks();
            if (!digits(it.value, it.fits)) return bad_value(it.at);
            if (c0.c == '-') it.value = -it.value;
        } else if (digit(c0.c)) {
            digits(it.value, it.fits);
            // Blanks may stand between the count and its H, so they are skipped before the number
            // is taken for a plain one.
            skip_blanks();
            if (pos_ < chars_.size() && (chars_[pos_].c == 'H' || chars_[pos_].c == 'h')) {
                take_hollerith(it);
                return true;
            }
        } else {
            return bad_value(it.at);
        }
        if (!it.fits || it.value > INT32_MAX || it.value < INT32_MIN) {
            it.fits = false;
            finding(it.at, -1,
                    "a number outside 32 bits: the library takes its low 32 bits and the editor's "
                    "source reader "
                    "refuses it");
        }
        return true;
    }

    // After a lone sign at the end of the list pos_ is past the last character, so the last one is
    // shown instead.
    bool bad_value(source_position at) {
        finding(at, -1,
                std::string("'") + chars_[pos_ < chars_.size() ? pos_ : chars_.size() - 1].c +
                    "' where a value of DATA IVARIABLES should stand: expected a number or a "
                    "Hollerith name item such as 4HNAME");
        return false;
    }

    // nH and what follows on its line up to the comma. Fortran takes exactly n characters,
    // blanks included; the editor's source reader takes the significant ones up to the comma or the
    // end of the line. Both agree when the comma follows the n characters (after blanks only).
    void take_hollerith(item& it) {
        it.kind = item::hollerith;
        const int line = chars_[pos_].line;
        if (chars_[pos_].c == 'h')
            finding(
                position(chars_[pos_]), -1,
                "a lower-case 'h' in a Hollerith item, which the editor's source reader does not "
                "read; accepted: 4H and four characters");
        pos_++; // the H
        std::string raw;
        // Stops at the end of the line as well as at a comma, so an item that lacks its comma
        // cannot swallow the next line. Blanks are kept because they count among Fortran's n
        // characters.
        while (pos_ < chars_.size() && chars_[pos_].line == line && chars_[pos_].c != ',')
            raw += chars_[pos_++].c;
        const bool comma = pos_ < chars_.size() && chars_[pos_].c == ',';
        // A count above 1000 or one that did not fit becomes SIZE_MAX, which keeps the padding
        // below from growing with a wild number and makes the test further down report the item.
        const size_t n = it.fits && it.value <= 1000 ? static_cast<size_t>(it.value) : SIZE_MAX;
        it.fortran = raw.substr(0, std::min(n, raw.size()));
        if (n != SIZE_MAX && it.fortran.size() < n) it.fortran.append(n - it.fortran.size(), ' ');
        // Keeps at most one character more than the count, enough to make the two readings of an
        // overlong item differ: 4HABCDE gives "ABCD" for Fortran and "ABCDE" here.
        for (char c : raw)
            if (!blank(c) && it.read.size() <= n) it.read += c;
        const size_t kept = rtrim(raw).size();
        // "4HAB  ," passes: two characters are kept and the blanks fill the count. "4HAB," fails
        // because only two characters stand before the comma, and "4HABCDE," because five are
        // kept.
        if (n == 0 || n == SIZE_MAX || kept > n || n > raw.size() || !comma)
            finding(
                it.at, -1,
                "Hollerith item " + std::to_string(it.value) + "H" + rtrim(raw) + ": the count " +
                    std::to_string(it.value) + " does not match the " + std::to_string(kept) +
                    (kept == 1 ? " character" : " characters") + " before " +
                    (comma ? "the comma" : "the end of the line") +
                    ", so Fortran and the editor's source reader read different names; accepted: "
                    "4H and four characters, then a comma");
    }

    // A row is a run of Hollerith items followed by up to four numbers. Each turn takes at least
    // one item, whichever kind comes first, so the loop ends even on a malformed list. A fifth
    // number opens a new row, which is then reported for having no name items.
    void make_rows(const std::vector<item>& items) {
        size_t i = 0;
        while (i < items.size()) {
            source_row r;
            const size_t first = i;
            r.field_at[field_name] = items[i].at;
            std::vector<const item*> names;
            while (i < items.size() && items[i].kind == item::hollerith)
                names.push_back(&items[i++]);
            const int32_t position = static_cast<int32_t>(out_.rows.size());
            if (names.size() != name_cells)
                finding(items[first].at, position,
                        row_label(position, "") + " has " + std::to_string(names.size()) +
                            " name items: the function answers a name in four columns of four "
                            "characters, so this row and every row after it are misread; "
                            "accepted: four items 4Hxxxx");
            // Defaults for a row that breaks off early; the numbers that were found overwrite them
            // from the left.
            int32_t fields[number_fields] = {VARTAB_TYPE_REAL, VARTAB_DIM_SCALAR, 0,
                                             VARTAB_IO_INPUT};
            size_t k = 0;
            for (; k < number_fields && i < items.size() && items[i].kind == item::number; k++) {
                // Relies on the field positions for type, dimension, depth and io being
                // consecutive and in the order of the fields array.
                r.field_at[field_type + k] = items[i].at;
                // Going through uint32_t keeps the low 32 bits of a number that was already
                // reported as too large: 4294967297 becomes 1.
                fields[k] = static_cast<int32_t>(static_cast<uint32_t>(items[i].value));
                i++;
            }
            if (k < number_fields)
                finding(i < items.size() ? items[i].at : data_end_, position,
                        row_label(position, "") +
                            ": expected type, dimension, depth and io after the name, found " +
                            std::to_string(k) + (k == 1 ? " number" : " numbers"));
            r.row.type = fields[0];
            r.row.dimension = fields[1];
            r.row.depth = fields[2];
            r.row.io = fields[3];
            r.row.name = name_of(names, position);
            out_.rows.push_back(r);
        }
    }

    // The name as USRUTL_SETCONFIG builds it from the four columns (trailing blanks dropped),
    // compared with the name the editor's source reader gives the row.
    std::string name_of(const std::vector<const item*>& names, int32_t position) {
        std::string built, read, fortran;
        for (size_t c = 0; c < names.size(); c++) {
            fortran += names[c]->fortran;
            read += names[c]->read;
            if (c < name_cells) {
                // Cutting to four characters first keeps the padding length below from going
                // negative. With items 5HABCDE and "4HFGH " and two blank ones, built is "ABCDFGH"
                // while read is "ABCDEFGH", which ends in the last finding of this method.
                std::string cell = names[c]->fortran.substr(0, cell_chars);
                cell.append(cell_chars - cell.size(), ' ');
                built += cell;
            }
        }
        built = rtrim(built);
        const std::string kept = upper_case(read).substr(0, source_name_max);
        // Also covers a row without name items, for which built is empty: the code below uses
        // names[0] and needs at least one.
        if (built.empty() || !vartab_is_name_start(static_cast<unsigned char>(built[0])))
            return built; // the name rules report it
        for (char c : built)
            if (!vartab_is_name_char(static_cast<unsigned char>(c))) return built;
        if (built == kept) {
            // The two names agree in their first 16 characters, so this is only a warning. Items
            // 4HABCD, 4HEFGH, 4HIJKL and 6HMNOPQR give ABCDEFGHIJKLMNOP both ways, although 18
            // characters were written.
            if (read.size() > source_name_max)
                finding(names[0]->at, position,
                        row_label(position, built) + ": name \"" + rtrim(fortran) +
                            "\" is longer than the 16 characters the source keeps: the "
                            "variable is " +
                            built,
                        true);
        } else if (upper_case(built) == kept) {
            finding(names[0]->at, position,
                    row_label(position, built) + ": name \"" + built +
                        "\" holds lower-case letters: USRUTL_SETCONFIG names the variable \"" +
                        built + "\", the editor's source reader \"" + kept +
                        "\", and names are compared with their case; accepted: upper-case names");
        } else {
            finding(
                names[0]->at, position,
                row_label(position, built) + ": USRUTL_SETCONFIG names the variable \"" + built +
                    "\" (four characters from each name item) but the editor's source reader \"" +
                    kept + "\"; accepted: four items 4Hxxxx that spell the name");
        }
        return built;
    }

    void sort_findings() {
        // The findings come from the line pass, the walk and the closing checks, so they are out
        // of order until now. The stable sort keeps those at one position in the order they were
        // made.
        std::stable_sort(out_.findings.begin(), out_.findings.end(),
                         [](const source_finding& a, const source_finding& b) {
                             return a.at.line != b.at.line ? a.at.line < b.at.line
                                                           : a.at.column < b.at.column;
                         });
    }

    std::vector<statement> statements_;
    std::vector<int> odd_comments_; // comment lines marked with 'c', '*' or '!'
    source_scan out_;
    // Stays false when the PARAMETER statement has no digit after its '=', so such a count is
    // treated as absent.
    bool have_nvars_ = false;
    int64_t nvars_ = 0;
    source_position nvars_at_, data_at_, data_end_;
    // The characters of the value list, including joined lines. This and pos_ form the cursor that
    // take_values and its helpers share; each helper leaves pos_ at the first character it did not
    // use.
    std::vector<schar> chars_;
    size_t pos_ = 0;
};

} // namespace

source_scan scan_source(const std::string& text) {
    return scanner(text).run();
}

// Drops the source positions but keeps the order, so an index into the result is the row number
// that the findings carry.
std::vector<declared_row> rows_of(const source_scan& scan) {
    std::vector<declared_row> rows;
    rows.reserve(scan.rows.size());
    for (const source_row& r : scan.rows)
        rows.push_back(r.row);
    return rows;
}

} // namespace vtool
