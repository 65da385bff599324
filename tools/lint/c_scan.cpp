// The C and C++ scanner: the source read as tokens (comments dropped, literals with their
// values, preprocessor lines skipped and #if 0 groups left out), the functions whose bodies
// hold the calls, and the calls of the by-name routines.
#include "tools/lint/preprocessor.h"
#include "tools/lint/scan_languages.h"
#include "tools/lint/tokens.h"

#include <cstring>

namespace vlint {

namespace {

// Bytes from 0x80 up count as letters, which keeps a UTF-8 name in one token. The parameter is
// unsigned because a plain char may be signed and would then hold those bytes as negative numbers.
bool ident_start(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' || c >= 0x80;
}
bool ident_char(unsigned char c) {
    return ident_start(c) || (c >= '0' && c <= '9');
}
bool digit(char c) {
    return c >= '0' && c <= '9';
}
// The -1 for other characters doubles as the end test of the digit loops in integer_value and
// escape.
int hex_value(char c) {
    if (digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A code point as UTF-8.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 comes out as two bytes: 0xe9 >> 6 is 3, giving c3, and 0xe9 & 0x3f is 0x29,
        // giving a9.
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        // Four bytes are enough because escape replaces values above 0x10ffff before it calls
        // this.
        out += static_cast<char>(0xf0 | ((cp >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// The value of an integer literal (decimal, 0x hexadecimal, 0b binary, 0 octal; ' digit
// separators; u, l, z suffixes), or false.
bool integer_value(const std::string& s, int64_t& value) {
    // Separators go first, so that the prefix, digit and suffix checks below need not know of
    // them: 1'000 is read as 1000.
    std::string d;
    for (char c : s)
        if (c != '\'') d += c;
    size_t i = 0;
    int base = 10;
    // The prefix tests need a second character, so a lone "0" stays decimal and its zero is read
    // as a digit.
    if (d.size() > 1 && d[0] == '0' && (d[1] == 'x' || d[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (d.size() > 1 && d[0] == '0' && (d[1] == 'b' || d[1] == 'B')) {
        base = 2;
        i = 2;
    } else if (d.size() > 1 && d[0] == '0') {
        base = 8;
        i = 1;
    }
    uint64_t v = 0;
    size_t start = i;
    for (; i < d.size(); i++) {
        const int h = hex_value(d[i]);
        // A character that is no digit of the base ends the number and must then pass as a suffix.
        // "089" stops at the 8 and "1.5" at the point, and both are turned down below.
        if (h < 0 || h >= base) break;
        // Tested before multiplying, since unsigned arithmetic would wrap silently; v * base + h
        // fits exactly when v is no larger than this quotient.
        if (v > (UINT64_MAX - static_cast<uint64_t>(h)) / static_cast<uint64_t>(base)) return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(h);
    }
    // "0x" without digits is no number, but "0u" is: its leading zero was passed over as the octal
    // prefix, and v is rightly 0.
    if (i == start && base != 8) return false;
    for (; i < d.size(); i++)
        if (std::strchr("uUlLzZ", d[i]) == nullptr) return false;
    // The result is signed, so 0x8000000000000000 is refused although it fits 64 bits; value is
    // left untouched whenever the answer is false.
    if (v > static_cast<uint64_t>(INT64_MAX)) return false;
    value = static_cast<int64_t>(v);
    return true;
}

// Reads the text with one cursor, i_, from which the line and column are kept up to date. File
// name, text and result are held by reference and must outlive the lexer. run moves the tokens
// out, so an object serves for one run.
class c_lexer {
  public:
    c_lexer(const std::string& file, const std::string& text, scan_result& out)
        : file_(file), s_(text), out_(out) {}

    std::vector<token> run() {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '\n') {
                advance();
                // Blanks, splices and comments leave this flag alone, so a # after an indent or a
                // block comment still begins a directive; the first token of a line clears it.
                line_start_ = true;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                advance();
                continue;
            }
            if (c == '\\' && newline_at(i_ + 1)) { // a spliced line
                advance();
                skip_newline();
                continue;
            }
            // Comments are passed over before the test for skipped groups, so an #endif inside a
            // comment does not end a group.
            if (c == '/' && peek(1) == '*') {
                block_comment();
                continue;
            }
            if (c == '/' && peek(1) == '/') {
                line_comment();
                continue;
            }
            // Directives are read in skipped groups too; otherwise the #else or #endif that ends
            // the group would go unseen.
            if (c == '#' && line_start_) {
                directive();
                continue;
            }
            line_start_ = false;
            // Skipped text is passed one character at a time without reading literals, so a lone
            // apostrophe in an #if 0 group is not reported as unclosed.
            if (pp_.skipping()) {
                advance();
                continue;
            }
            lex_token();
        }
        return std::move(tokens_);
    }

  private:
    // Past the end this gives a null character, which equals none of the characters callers look
    // for, so they need no bounds check of their own.
    char peek(size_t k) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }
    bool newline_at(size_t j) const {
        return j < s_.size() &&
               (s_[j] == '\n' || (s_[j] == '\r' && j + 1 < s_.size() && s_[j + 1] == '\n'));
    }
    // The column counts bytes from 1: with the line beginning at 10 and the cursor at 14 it is 5.
    position here() const { return {line_, static_cast<int>(i_ - line_begin_) + 1}; }
    // Moving the cursor through here keeps line_ and line_begin_ right even where a comment or
    // literal spans lines. The cursor must be inside the text.
    void advance() {
        if (s_[i_] == '\n') {
            line_++;
            line_begin_ = i_ + 1;
        }
        i_++;
    }
    // Callers have checked with newline_at, so a CR here is followed by its LF and both are
    // consumed.
    void skip_newline() {
        if (s_[i_] == '\r') advance();
        advance();
    }

    void block_comment() {
        const position at = here();
        advance();
        advance();
        while (i_ < s_.size() && !(s_[i_] == '*' && peek(1) == '/'))
            advance();
        if (i_ >= s_.size()) {
            out_.problems.push_back({file_, at, "a comment is not closed"});
            return;
        }
        advance();
        advance();
    }

    void line_comment() {
        // The LF itself is left for run, which sets line_start_ on it; a backslash before the line
        // end carries the comment on to the next line.
        while (i_ < s_.size() && s_[i_] != '\n') {
            if (s_[i_] == '\\' && newline_at(i_ + 1)) {
                advance();
                skip_newline();
                continue;
            }
            advance();
        }
    }

    // A directive up to the end of its line (continuations joined); comments in it are
    // skipped as comments.
    void directive() {
        std::string text;
        while (i_ < s_.size() && s_[i_] != '\n') {
            if (s_[i_] == '\\' && newline_at(i_ + 1)) {
                advance();
                skip_newline();
                continue;
            }
            if (s_[i_] == '/' && peek(1) == '*') {
                block_comment();
                text += ' ';
                continue;
            }
            if (s_[i_] == '/' && peek(1) == '/') {
                line_comment();
                break;
            }
            text += s_[i_];
            advance();
        }
        pp_.directive(text);
    }

    void lex_token() {
        token t;
        t.at = here();
        const size_t begin = i_;
        const unsigned char c = static_cast<unsigned char>(s_[i_]);
        if (ident_start(c)) {
            while (i_ < s_.size() && ident_char(static_cast<unsigned char>(s_[i_])))
                advance();
            const std::string word = s_.substr(begin, i_ - begin);
            // A prefix counts when the quote follows it directly; with a blank between, L is an
            // ordinary identifier and the literal a token of its own.
            if (i_ < s_.size() && (s_[i_] == '"' || s_[i_] == '\'') && is_prefix(word)) {
                literal(t, word, begin);
                return;
            }
            t.is = token::type::identifier;
            t.spelling = word;
        } else if (digit(static_cast<char>(c)) || (c == '.' && digit(peek(1)))) {
            // A preprocessing number, digit separators included.
            advance();
            while (i_ < s_.size()) {
                const char d = s_[i_];
                // A sign belongs to the number after an exponent letter, so "1e+5" is one token
                // while "1+5" is three.
                if ((d == '+' || d == '-') && std::strchr("eEpP", s_[i_ - 1]) != nullptr) {
                    advance();
                } else if (d == '\'' && i_ + 1 < s_.size() &&
                           ident_char(static_cast<unsigned char>(s_[i_ + 1]))) {
                    advance();
                } else if (ident_char(static_cast<unsigned char>(d)) || d == '.') {
                    advance();
                } else {
                    break;
                }
            }
            t.is = token::type::number;
            t.spelling = s_.substr(begin, i_ - begin);
            t.integer = integer_value(t.spelling, t.number);
        } else if (c == '"' || c == '\'') {
            literal(t, "", begin);
            return;
        } else {
            // Operators are at most two characters here, so "<<=" becomes "<<" and "=". Brackets,
            // braces and semicolons stay single, as the scanner below compares them.
            static const char* const pairs[] = {"::", "->", "&&", "||", "++", "--", "<<",
                                                ">>", "==", "!=", "<=", ">=", "+=", "-=",
                                                "*=", "/=", "%=", "&=", "|=", "^=", "##"};
            advance();
            for (const char* p : pairs)
                if (static_cast<char>(c) == p[0] && i_ < s_.size() && s_[i_] == p[1]) {
                    advance();
                    break;
                }
            t.is = token::type::punct;
            t.spelling = s_.substr(begin, i_ - begin);
        }
        tokens_.push_back(std::move(t));
    }

    static bool is_prefix(const std::string& w) {
        static const char* const prefixes[] = {"L", "u", "U", "u8", "R", "LR", "uR", "UR", "u8R"};
        for (const char* p : prefixes)
            if (w == p) return true;
        return false;
    }

    // A string or character literal at s_[i_] (its quote), after the prefix.
    void literal(token& t, const std::string& prefix, size_t begin) {
        const char quote = s_[i_];
        // R has its special meaning for strings alone. The R is cut from the prefix, so that
        // u8R"(...)" is judged as u8 when plain is set.
        const bool raw = !prefix.empty() && prefix.back() == 'R' && quote == '"';
        const std::string kind = raw ? prefix.substr(0, prefix.size() - 1) : prefix;
        advance();
        bool closed = false;
        if (raw) {
            std::string delimiter;
            while (i_ < s_.size() && s_[i_] != '(' && delimiter.size() <= 16 && s_[i_] != '\n')
                delimiter += s_[i_], advance();
            if (i_ < s_.size() && s_[i_] == '(') {
                advance();
                // The delimiter is part of the end, so a quote inside does not close the literal:
                // R"x(a)"b)x" ends at )x" and has the value a)"b.
                const std::string end = ")" + delimiter + "\"";
                const size_t at = s_.find(end, i_);
                if (at != std::string::npos) {
                    // The cursor steps through the value instead of jumping to its end, as a raw
                    // string may hold line ends that must be counted.
                    while (i_ < at)
                        t.value += s_[i_], advance();
                    for (size_t k = 0; k < end.size(); k++)
                        advance();
                    closed = true;
                }
            }
            // Where an unclosed raw string was meant to end cannot be known, so the rest of the
            // text is given up and run ends after this token.
            if (!closed) i_ = s_.size();
        } else {
            // An ordinary literal ends at the line's end at the latest; the newline is not
            // consumed, so one missing quote costs no more than the rest of its line.
            while (i_ < s_.size() && !newline_at(i_)) {
                const char c = s_[i_];
                if (c == quote) {
                    advance();
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // escape takes the backslash and what follows it, so an escaped quote does not
                    // reach the closing test above.
                    escape(t.value);
                    continue;
                }
                t.value += c;
                advance();
            }
        }
        if (!closed)
            out_.problems.push_back({file_, t.at,
                                     quote == '"' ? "a string literal is not closed"
                                                  : "a character literal is not closed"});
        t.spelling = s_.substr(begin, i_ - begin);
        if (quote == '\'') {
            t.is = token::type::number; // a character literal: a number, not a name
            t.integer = false;
        } else {
            t.is = token::type::text;
            // Raw or not, a string without an encoding prefix or with u8 is plain; L, u and U
            // strings are not.
            t.plain = kind.empty() || kind == "u8";
        }
        tokens_.push_back(std::move(t));
    }

    // An escape sequence at s_[i_] (its backslash), appended as the bytes it stands for.
    void escape(std::string& value) {
        advance();
        if (i_ >= s_.size()) return;
        // A backslash at the line's end joins the two lines and adds nothing to the value.
        if (newline_at(i_)) { // a spliced line
            skip_newline();
            return;
        }
        const char c = s_[i_];
        advance();
        // Pairs of an escape letter and the character it stands for, hence the step of two; a new
        // entry must add both.
        static const char simple[] = "n\nt\tr\ra\ab\bf\fv\v\\\\''\"\"??";
        for (size_t k = 0; simple[k] != '\0'; k += 2)
            if (simple[k] == c) {
                value += simple[k + 1];
                return;
            }
        if (c >= '0' && c <= '7') {
            int v = c - '0';
            // Two more digits at most after the first: "\101" is 64 + 0 + 1 = 65, an A. "\0" also
            // comes this way and adds a null byte.
            for (int k = 0; k < 2 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; k++) {
                v = v * 8 + (s_[i_] - '0');
                advance();
            }
            value += static_cast<char>(v & 0xff);
            return;
        }
        if (c == 'x') {
            uint32_t v = 0;
            while (i_ < s_.size() && hex_value(s_[i_]) >= 0) {
                // Hexadecimal escapes have no length limit, so the mask keeps the last eight bits
                // at each step and v cannot overflow: "\x141" gives 0x41.
                v = (v << 4 | static_cast<uint32_t>(hex_value(s_[i_]))) & 0xff;
                advance();
            }
            value += static_cast<char>(v);
            return;
        }
        if (c == 'u' || c == 'U') {
            uint32_t v = 0;
            for (int k = 0; k < (c == 'u' ? 4 : 8) && i_ < s_.size() && hex_value(s_[i_]) >= 0;
                 k++) {
                v = v << 4 | static_cast<uint32_t>(hex_value(s_[i_]));
                advance();
            }
            // Eight digits fit the 32 bits of v but can pass the last code point; U+FFFD, the
            // replacement character, then stands in.
            append_utf8(value, v > 0x10ffff ? 0xfffd : v);
            return;
        }
        value += c; // an escape the language does not define: the character itself
    }

    const std::string& file_;
    const std::string& s_;
    scan_result& out_;
    std::vector<token> tokens_;
    preprocessor_state pp_;
    size_t i_ = 0;
    int line_ = 1;
    size_t line_begin_ = 0;
    // True at the outset so that a # at the very beginning of the text is a directive.
    bool line_start_ = true;
};

// The lexer gives keywords as identifiers, so call uses this list to tell "return F(" from a
// declaration such as "int F(".
bool is_keyword_before_expression(const std::string& w) {
    static const char* const words[] = {"return",   "else",   "do",        "case",
                                        "throw",    "sizeof", "co_return", "co_yield",
                                        "co_await", "not",    "and",       "or"};
    for (const char* k : words)
        if (w == k) return true;
    return false;
}

// The brace blocks at the top of a file: a function body, a block that only holds other
// declarations (namespace, extern "C", struct and class), or another one (an initializer).
enum class block { function, transparent, other, inner };

// Goes over the tokens once with a stack of open braces. unit_ is the index in out_.units of the
// function being read, or -1 outside one, and is stored with the calls found.
class c_scanner {
  public:
    c_scanner(const std::string& file, std::vector<token>&& tokens, scan_result& out)
        : file_(file), t_(std::move(tokens)), out_(out) {}

    void run() {
        size_t head = 0; // the first token of the declaration being read at the top
        for (size_t i = 0; i < t_.size(); i++) {
            const token& t = t_[i];
            if (is_punct(t, "{")) {
                open(head, i);
                head = i + 1;
            } else if (is_punct(t, "}")) {
                if (!blocks_.empty()) {
                    // Closing an inner block keeps the unit; it ends with the function's own
                    // brace. A stray closing brace finds the stack empty and is ignored.
                    if (blocks_.back() == block::function) unit_ = -1;
                    blocks_.pop_back();
                }
                head = i + 1;
            } else if (is_punct(t, ";")) {
                head = i + 1;
            } else if (t.is == token::type::identifier && i + 1 < t_.size() &&
                       is_punct(t_[i + 1], "(")) {
                call(i);
            }
        }
    }

  private:
    // Namespaces and classes do not count as depth, so a method defined inside a class is a
    // function at the top and gets its own unit.
    bool at_top() const {
        for (block b : blocks_)
            if (b != block::transparent) return false;
        return true;
    }

    void open(size_t head, size_t brace) {
        // Loops, lambdas and the like within a body are pushed just to pair their closing braces;
        // calls in them stay with the enclosing function.
        if (!at_top()) {
            blocks_.push_back(block::inner);
            return;
        }
        bool paren = false;
        size_t first_paren = brace;
        for (size_t k = head; k < brace; k++) {
            const token& t = t_[k];
            // extern needs a string after it to be transparent: extern "C" { is, while "extern int
            // f() {" goes on to be taken as a function.
            if (t.is == token::type::identifier &&
                (t.spelling == "namespace" || t.spelling == "struct" || t.spelling == "class" ||
                 t.spelling == "union" ||
                 (t.spelling == "extern" && k + 1 < brace && t_[k + 1].is == token::type::text))) {
                blocks_.push_back(block::transparent);
                return;
            }
            if (is_punct(t, "(") && !paren) {
                paren = true;
                first_paren = k;
            }
        }
        // Braces with no parenthesis before them, as in "int a[] = {", hold no body; calls inside
        // them are recorded with unit -1.
        if (!paren) {
            blocks_.push_back(block::other);
            return;
        }
        blocks_.push_back(block::function);
        std::string name = "?";
        // Walks back from the first parenthesis to the nearest identifier: "int foo::bar(int x)"
        // is named bar. The name stays "?" if there is none.
        for (size_t k = first_paren; k-- > head;)
            if (t_[k].is == token::type::identifier) {
                name = t_[k].spelling;
                break;
            }
        // Taken before the push, so it is the new unit's own index. Units of files scanned earlier
        // into the same result stay in front, and their indexes remain valid.
        unit_ = static_cast<int32_t>(out_.units.size());
        out_.units.push_back({name, file_, t_[head < brace ? head : brace].at});
    }

    void call(size_t i) {
        const by_name_routine* r = c_routine(t_[i].spelling);
        if (r == nullptr) return;
        // A name right after another identifier is being declared, unless that identifier is a
        // keyword an expression can follow, as in "return USRUTL_GETVAR(...)".
        if (i > 0 && t_[i - 1].is == token::type::identifier &&
            !is_keyword_before_expression(t_[i - 1].spelling))
            return; // a declaration: int64_t USRUTL_GETVAR(...)
        model_call c;
        // read_call gets the problem list itself; when it answers false, no call is recorded.
        if (!read_call(t_, i, r, literal_rules::c, file_, c, out_.problems)) return;
        c.unit = unit_;
        out_.calls.push_back(std::move(c));
    }

    const std::string& file_;
    std::vector<token> t_;
    scan_result& out_;
    std::vector<block> blocks_;
    int32_t unit_ = -1;
};

} // namespace

void scan_c(const std::string& file, const std::string& text, scan_result& out) {
    // The file is listed even when it turns out to hold no calls.
    out.files.push_back(file);
    // The lexer finishes before the scanner is built, so a file's lexical problems precede those
    // of its calls in the result.
    c_scanner(file, c_lexer(file, text, out).run(), out).run();
}

} // namespace vlint
