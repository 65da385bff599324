// The Fortran scanner: the statements of a fixed- or free-form source (fortran_lines.h) read
// as tokens, the program units they open and close, INCLUDE lines, renames of the routines in
// USE statements, and the calls of the by-name routines.
#include "tools/lint/fortran_lines.h"
#include "tools/lint/scan_languages.h"
#include "tools/lint/tokens.h"

#include <algorithm>
#include <map>

namespace vlint {

namespace {

// INCLUDE lines nested deeper than this are refused (a file that includes itself ends here).
constexpr int include_depth_max = 16;

// Included files read for one source at most (a file included on every way through files that
// include each other several times would take exponential time otherwise).
constexpr int include_reads_max = 4096;

// The library's include file holds declarations only: a source may name it without the lint
// finding it.
constexpr const char* library_include = "usrutl.fi";

// Compares ASCII ranges, so the answer does not depend on the locale.
bool letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool digit(char c) {
    return c >= '0' && c <= '9';
}
bool name_char(char c) {
    return letter(c) || digit(c) || c == '_' || c == '$';
}

// The tokens of one statement.
std::vector<token> tokens_of(const statement& s) {
    // Each pass of the loop starts a token at s[i], or skips one blank, and moves i past it. The
    // offset kept in a token is its index in the statement, which split_calls needs to find the
    // position of a character inside a word.
    std::vector<token> out;
    const size_t n = s.size();
    // False beyond the end and at characters of constants, so a run read with it stops at a quote
    // as it does at the end.
    const auto code = [&](size_t i) { return i < n && s[i].is == statement_char::what::code; };
    size_t i = 0;
    while (i < n) {
        const statement_char& sc = s[i];
        token t;
        t.at = sc.at;
        t.offset = i;
        if (sc.is == statement_char::what::text) {
            const char q = sc.c;
            size_t j = i + 1;
            while (j < n && s[j].is == statement_char::what::text) {
                if (s[j].c == q) {
                    // Two quotes together stand for one and the constant goes on; a single one
                    // closes it. 'IT''S' gets the value IT'S, while its spelling keeps all the
                    // quotes.
                    if (j + 1 < n && s[j + 1].is == statement_char::what::text && s[j + 1].c == q) {
                        t.value += q;
                        j += 2;
                        continue;
                    }
                    j++;
                    break;
                }
                t.value += s[j++].c;
            }
            t.is = token::type::text;
            for (size_t k = i; k < j; k++)
                t.spelling += s[k].c;
            out.push_back(std::move(t));
            i = j;
            continue;
        }
        if (sc.is == statement_char::what::hollerith) {
            // nH and its characters: the count is the number token before.
            size_t j = i + 1;
            while (j < n && s[j].is == statement_char::what::hollerith)
                t.value += s[j++].c;
            t.is = token::type::hollerith;
            // The number token is taken back and merged: 3HABC becomes one token with the value
            // ABC, the spelling 3HABC and the position of the 3.
            if (!out.empty() && out.back().is == token::type::number) {
                t.at = out.back().at;
                t.spelling = out.back().spelling;
                out.pop_back();
            }
            for (size_t k = i; k < j; k++)
                t.spelling += s[k].c;
            out.push_back(std::move(t));
            i = j;
            continue;
        }
        const char c = sc.c;
        // Blanks marked as code come only from free form, where they part words; fixed form has
        // dropped them already.
        if (c == ' ') {
            i++;
            continue;
        }
        size_t j = i + 1;
        if (letter(c)) {
            while (code(j) && name_char(s[j].c))
                j++;
            // A name ending in an underscore directly before a constant, as in K_'TEXT', is the
            // kind of that constant and not a name of its own.
            t.is = s[j - 1].c == '_' && j < n && s[j].is == statement_char::what::text
                       ? token::type::kind_prefix
                       : token::type::identifier;
        } else if (digit(c) || (c == '.' && code(j) && digit(s[j].c))) {
            t.is = token::type::number;
            // A number that begins with its dot, such as .5, is never an integer.
            t.integer = digit(c);
            uint64_t v = 0;
            bool fits = true;
            j = i;
            while (code(j) && digit(s[j].c)) {
                const uint64_t d = static_cast<uint64_t>(s[j].c - '0');
                // Tests before multiplying whether v * 10 + d stays within INT64_MAX:
                // 9223372036854775807 fits and 9223372036854775808 does not. Once false, fits
                // stays false; v may then wrap, which is defined for unsigned, and the token is
                // not marked as an integer.
                fits = fits && v <= (static_cast<uint64_t>(INT64_MAX) - d) / 10;
                v = v * 10 + d;
                j++;
            }
            // A fraction, unless the dot begins an operator (1.EQ.K).
            if (code(j) && s[j].c == '.') {
                size_t k = j + 1;
                while (code(k) && letter(s[k].c))
                    k++;
                // Letters closed by a second dot are an operator, so 1.EQ.K leaves the integer 1
                // and the dot to the next token. In 1.E5 a digit follows the letter, so the dot
                // belongs to the number.
                if (!(k > j + 1 && code(k) && s[k].c == '.')) {
                    t.integer = false;
                    j++;
                    while (code(j) && digit(s[j].c))
                        j++;
                }
            }
            // An exponent.
            if (code(j) && std::string("EeDdQq").find(s[j].c) != std::string::npos) {
                size_t k = j + 1;
                if (code(k) && (s[k].c == '+' || s[k].c == '-')) k++;
                // Without a digit after the letter and its optional sign there is no exponent, and
                // the letter is left to the next token. With one the number is no integer, so 1E3
                // is not taken as 1000.
                if (code(k) && digit(s[k].c)) {
                    t.integer = false;
                    j = k;
                    while (code(j) && digit(s[j].c))
                        j++;
                }
            }
            // A kind: 1_8, 1_int64; or the kind of a character constant (1_'TEXT').
            if (code(j) && s[j].c == '_') {
                // The underscore joins the prefix and the constant after it becomes a token of its
                // own. A kind after a plain number changes only the spelling: 1_8 stays the
                // integer 1.
                if (j + 1 < n && s[j + 1].is == statement_char::what::text) {
                    t.is = token::type::kind_prefix;
                    j++;
                } else {
                    j++;
                    while (code(j) && name_char(s[j].c))
                        j++;
                }
            }
            t.integer = t.integer && fits;
            t.number = static_cast<int64_t>(v);
        } else {
            t.is = token::type::punct;
            // Joined into one token each, so that renames can ask for => as a single token.
            static const char* const pairs[] = {"//", "=>", "::", "**", "==", "/=", "<=", ">="};
            for (const char* p : pairs)
                if (c == p[0] && code(j) && s[j].c == p[1]) {
                    j++;
                    break;
                }
        }
        for (size_t k = i; k < j; k++)
            t.spelling += s[k].c;
        out.push_back(std::move(t));
        i = j;
    }
    return out;
}

// The statement's code in upper case with its blanks dropped, as fixed form reads it.
std::string compact(const std::vector<token>& tokens) {
    std::string s;
    // Character constants keep their case and quotes; the rest is raised, so that the tests on the
    // result need only upper-case words.
    for (const token& t : tokens)
        s += t.is == token::type::text ? t.spelling : upper(t.spelling);
    return s;
}

// The index may equal the length of s, which simply does not match, but must not exceed it, as
// compare would throw.
bool starts(const std::string& s, size_t at, const char* word) {
    return s.compare(at, std::char_traits<char>::length(word), word) == 0;
}

// Skips a parenthesised group at s[at] (the opening one); answers the index after it.
size_t skip_group(const std::string& s, size_t at) {
    // A group that is never closed runs to the end of s, so the index answered is one that starts
    // accepts.
    int depth = 0;
    for (size_t i = at; i < s.size(); i++) {
        if (s[i] == '(') depth++;
        if (s[i] == ')' && --depth == 0) return i + 1;
    }
    return s.size();
}

// Looks for an = outside parentheses, passing over the one in =>, /=, <= and >=. The = in
// CHARACTER(LEN=8)FUNCTIONF(X) lies inside a group and does not count.
bool assigns(const std::string& s) {
    int depth = 0;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '(') depth++;
        if (s[i] == ')') depth--;
        if (s[i] == '=' && depth == 0 && (i + 1 >= s.size() || s[i + 1] != '>') &&
            (i == 0 || std::string("=/<>").find(s[i - 1]) == std::string::npos))
            return true;
    }
    return false;
}

// The name of the subroutine, function or program that the statement opens, or "".
std::string unit_opened(const std::string& s) {
    // With the blanks gone, an assignment to a variable named FUNCTIONX looks like the start of a
    // function; the = tells them apart.
    if (assigns(s)) return "";
    size_t p = 0;
    if (starts(s, 0, "PROGRAM")) {
        p = 7;
    } else {
        static const char* const prefixes[] = {"RECURSIVE", "NON_RECURSIVE", "PURE",
                                               "IMPURE",    "ELEMENTAL",     "MODULE"};
        // Goes round until a pass strips nothing, so the prefixes may stand in any order and
        // number. MODULE before a plain name is stripped too, but no SUBROUTINE or FUNCTION
        // follows it, so a module opens no unit.
        for (bool again = true; again;) {
            again = false;
            for (const char* w : prefixes)
                if (starts(s, p, w)) {
                    p += std::char_traits<char>::length(w);
                    again = true;
                }
        }
        static const char* const types[] = {
            "DOUBLEPRECISION", "DOUBLECOMPLEX", "INTEGER", "REAL", "COMPLEX",
            "LOGICAL",         "CHARACTER",     "TYPE",    "CLASS"};
        // A type before FUNCTION, with its kind or length: INTEGER*8, REAL(8), CHARACTER*(*).
        for (const char* w : types) {
            // p moves only if FUNCTION follows the type: in INTEGER*8FUNCTIONF(X) the length ends
            // at index 9, where FUNCTION begins, and the name is F. A declaration such as INTEGERK
            // leaves p on the type, and the answer is "".
            if (!starts(s, p, w)) continue;
            size_t q = p + std::char_traits<char>::length(w);
            if (starts(s, q, "*")) {
                q++;
                if (starts(s, q, "("))
                    q = skip_group(s, q);
                else
                    while (q < s.size() && digit(s[q]))
                        q++;
            } else if (starts(s, q, "(")) {
                q = skip_group(s, q);
            }
            if (starts(s, q, "FUNCTION")) p = q;
            break;
        }
        if (starts(s, p, "SUBROUTINE"))
            p += 10;
        else if (starts(s, p, "FUNCTION"))
            p += 8;
        else
            return "";
    }
    size_t e = p;
    while (e < s.size() && name_char(s[e]))
        e++;
    if (e == p || !letter(s[p])) return "";
    // Something else after the name means another statement: REALFUNCTIONS,X declares the
    // variables FUNCTIONS and X, and its comma ends the matter here.
    if (e < s.size() && s[e] != '(' && !starts(s, e, "BIND(") && !starts(s, e, "RESULT("))
        return "";
    return s.substr(p, e - p);
}

// ENDIF, ENDDO and ENDMODULE close nothing here, in step with unit_opened, which opens neither
// blocks nor modules.
bool unit_closed(const std::string& s) {
    return s == "END" || starts(s, 0, "ENDSUBROUTINE") || starts(s, 0, "ENDFUNCTION") ||
           starts(s, 0, "ENDPROGRAM");
}

// One scanner serves a source and the files it includes: open units and renames carry over into an
// included file and back out of it, so a call in an included file belongs to the unit around the
// INCLUDE.
class fortran_scanner {
  public:
    fortran_scanner(const scan_options& o, scan_result& out) : o_(o), out_(out) {}

    // Adds the file to the list at each reading, so one included twice is listed twice. open_
    // holds it only while its statements are read, which is what lets include see a file within
    // itself.
    void read(const std::string& file, const std::string& text, int depth) {
        out_.files.push_back(file);
        open_.push_back(file);
        read_statements(
            text, file, o_.form == source_form::fixed, o_.fixed_line_length,
            [&](const statement& s) { take(file, s, depth); }, out_.problems);
        open_.pop_back();
    }

  private:
    void take(const std::string& file, const statement& s, int depth) {
        std::vector<token> t = tokens_of(s);
        if (t.empty()) return;
        // Comes before the search for calls, which needs the routine's name as a token of its own.
        if (o_.form == source_form::fixed) split_calls(s, t);
        if (t.size() == 2 && t[0].is == token::type::identifier &&
            upper(t[0].spelling) == "INCLUDE" && t[1].is == token::type::text) {
            include(file, t[1], depth);
            return;
        }
        const std::string c = compact(t);
        if (unit_closed(c)) {
            // A plain END may close something that was never opened as a unit, such as a module,
            // so the list can be empty here.
            if (!units_.empty()) units_.pop_back();
            return;
        }
        const std::string unit = unit_opened(c);
        if (!unit.empty()) {
            // The index is taken before the unit is added, so it is the place that the new unit
            // gets. A contained procedure goes on top of its host, and its END brings the host
            // back.
            units_.push_back(static_cast<int32_t>(out_.units.size()));
            out_.units.push_back({unit, file, t[0].at});
            return;
        }
        if (starts(c, 0, "USE")) renames(t);
        // Moves on by one token even after a call is read, so a call standing among the arguments
        // of another is found too.
        for (size_t i = 0; i + 1 < t.size(); i++) {
            if (t[i].is != token::type::identifier || !is_punct(t[i + 1], "(")) continue;
            const std::string name = upper(t[i].spelling);
            const by_name_routine* r = routine_named(name);
            if (r == nullptr || (i > 0 && t[i - 1].is == token::type::identifier &&
                                 upper(t[i - 1].spelling) != "CALL"))
                continue; // not a call: a declaration (FUNCTION USRUTL_GETVAR(...)) or another name
            model_call call;
            // If the call cannot be read, the rest of its statement is not searched.
            if (!read_call(t, i, r, literal_rules::fortran, file, call, out_.problems)) return;
            call.unit = units_.empty() ? -1 : units_.back();
            out_.calls.push_back(std::move(call));
        }
    }

    // Fixed form joins CALL and the routine's name into one word: they are two.
    void split_calls(const statement& s, std::vector<token>& t) const {
        // CALLUSRUTL_X(...) is split only if what follows CALL is a known routine or a rename of
        // one; CALLBACK stays whole when BACK is neither.
        for (size_t i = 0; i < t.size(); i++) {
            const std::string name = upper(t[i].spelling);
            if (t[i].is != token::type::identifier || !starts(name, 0, "CALL") ||
                routine_named(name.substr(4)) == nullptr)
                continue;
            // Copied before the word is shortened. Each character of a name is one element of the
            // statement, so offset + 4 is the first letter of the routine, and its position holds
            // even if a continuation line begins there.
            token rest = t[i];
            rest.spelling = t[i].spelling.substr(4);
            rest.offset = t[i].offset + 4;
            rest.at = s[rest.offset].at;
            t[i].spelling.resize(4);
            t.insert(t.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
        }
    }

    // Renames are asked first, so a local name wins over a routine of the same name. The keys are
    // in upper case, and the caller passes the name so.
    const by_name_routine* routine_named(const std::string& upper_name) const {
        const auto a = aliases_.find(upper_name);
        return a != aliases_.end() ? a->second : fortran_routine(upper_name);
    }

    // USE M, ONLY: LOCAL => USRUTL_...: the local name calls the routine.
    void renames(const std::vector<token>& t) {
        // A rename holds for the rest of the source, as nothing takes it out; a later one of the
        // same local name replaces it.
        for (size_t i = 0; i + 2 < t.size(); i++)
            if (t[i].is == token::type::identifier && is_punct(t[i + 1], "=>") &&
                t[i + 2].is == token::type::identifier)
                if (const by_name_routine* r = fortran_routine(t[i + 2].spelling))
                    aliases_[upper(t[i].spelling)] = r;
    }

    // Refuses by depth, then by a file within itself, then by the number read, and only then
    // reads. Each refusal is a problem at the INCLUDE line, and the scan goes on with the next
    // statement.
    void include(const std::string& file, const token& name, int depth) {
        std::string path, text, message;
        // The source itself has depth 0, so files at depths 1 to 16 are read and one at 17 is
        // refused.
        if (depth + 1 > include_depth_max) {
            out_.problems.push_back({file, name.at,
                                     "INCLUDE " + name.spelling +
                                         ": included files nest more "
                                         "than " +
                                         std::to_string(include_depth_max) + " deep"});
            return;
        }
        if (o_.include && o_.include(name.value, file, path, text, message)) {
            // Compares the path that the callback answers, not the name as written, so one file
            // reached by two spellings is recognised if both give the same path.
            if (std::find(open_.begin(), open_.end(), path) != open_.end()) {
                out_.problems.push_back(
                    {file, name.at,
                     "INCLUDE " + name.spelling + ": " + path + " is included within itself"});
                return;
            }
            // Counts over the whole source and not per level, and the count never goes down: the
            // 4096th file is read, the 4097th is refused.
            if (++included_ > include_reads_max) {
                out_.problems.push_back({file, name.at,
                                         "INCLUDE " + name.spelling + ": more than " +
                                             std::to_string(include_reads_max) +
                                             " included files are read for one source"});
                return;
            }
            read(path, text, depth + 1);
            return;
        }
        // Asked only after the callback has not supplied the file, so a copy that it does find is
        // read like any other.
        if (name.value == library_include) return;
        out_.problems.push_back({file, name.at,
                                 "INCLUDE " + name.spelling + ": " +
                                     (message.empty() ? "the file is not found" : message)});
    }

    const scan_options& o_;
    scan_result& out_;
    std::vector<int32_t> units_; // open units, innermost last
    std::map<std::string, const by_name_routine*> aliases_;
    std::vector<std::string> open_; // the files being read, the outermost first
    int included_ = 0;              // included files read for the source
};

} // namespace

void scan_fortran(const std::string& file, const std::string& text, const scan_options& o,
                  scan_result& out) {
    // A new scanner for each source, so units, renames and the count of included files start
    // empty.
    fortran_scanner(o, out).read(file, text, 0);
}

} // namespace vlint
