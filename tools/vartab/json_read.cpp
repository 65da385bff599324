// A recursive-descent JSON reader (RFC 8259), bounded in depth so that no input can exhaust the
// stack. Numbers are read as doubles; \u escapes become UTF-8 (surrogate pairs joined).
#include "tools/vartab/json_read.h"

#include "tools/report/layout.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace vtool {

namespace {

// Depth counts the arrays and objects around a value. parse_json starts at 0 and value adds one
// for each level, so a number inside 64 brackets is read and one inside 65 is refused.
constexpr int max_depth = 64;

// A cursor over the text that only moves forward: each method starts at `at` and leaves it just
// past what it took. Both strings are held by reference, so they must outlive the reader.
struct reader {
    const std::string& s;
    const std::string& file;
    size_t at = 0;
    // Counted in skip_blanks alone. That is enough, since a raw line break inside a string is
    // refused and no other token can hold one.
    int line = 1;

    // Throwing ends the whole parse from any depth, so the methods return plain values and need no
    // error result.
    [[noreturn]] void fail(const std::string& what) const {
        throw failure(file + ":" + std::to_string(line) + ": " + what);
    }
    void skip_blanks() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r')) {
            if (s[at] == '\n') line++;
            at++;
        }
    }
    // The blanks stay skipped even when the answer is false, so after a failed take both `line`
    // and found() refer to the next character that matters.
    bool take(char c) {
        skip_blanks();
        if (at < s.size() && s[at] == c) {
            at++;
            return true;
        }
        return false;
    }
    void expect(char c, const char* what) {
        if (!take(c)) fail(std::string("expected ") + what + found());
    }
    std::string found() const {
        if (at >= s.size()) return " before the end of the file";
        return std::string(" before '") + s[at] + "'";
    }

    // Example: 0x20AC takes the three-byte branch and gives E2 82 AC. The caller joins or refuses
    // surrogates first, and the largest joined pair is 0x10FFFF, so four bytes are enough.
    static void put_utf8(std::string& out, unsigned long c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // Starts just after the 'u'. The length is tested once for all four digits, so the loop can
    // index without a test of its own; "00e9" gives 0xE9.
    unsigned long hex4() {
        if (at + 4 > s.size()) fail("incomplete \\u escape");
        unsigned long v = 0;
        for (int k = 0; k < 4; k++) {
            const char c = s[at++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned long>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned long>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned long>(c - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return v;
    }
    std::string string_body() { // after the opening quote
        std::string out;
        for (;;) {
            if (at >= s.size()) fail("unterminated string");
            const char c = s[at++];
            if (c == '"') return out;
            // Where char is signed, the bytes of a UTF-8 sequence are negative. Without the cast
            // they would compare below 0x20 and be refused as control characters; with it they are
            // copied as they stand.
            if (c == '\n' || static_cast<unsigned char>(c) < 0x20)
                fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= s.size()) fail("unterminated string");
            const char e = s[at++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned long c1 = hex4();
                if (c1 >= 0xD800 && c1 < 0xDC00 && at + 1 < s.size() && s[at] == '\\' &&
                    s[at + 1] == 'u') {
                    at += 2;
                    const unsigned long c2 = hex4();
                    if (c2 < 0xDC00 || c2 >= 0xE000) fail("bad surrogate pair");
                    // Each half carries ten bits. Example: D83D DE00 gives 0x10000 + (0x3D << 10)
                    // + 0x200 = 0x1F600.
                    c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
                } else if (c1 >= 0xD800 && c1 < 0xE000) {
                    fail("bad surrogate pair");
                }
                put_utf8(out, c1);
                break;
            }
            default:
                fail(std::string("bad escape \\") + e);
            }
        }
    }
    // The extent is found by hand because strtod alone would also take forms that JSON lacks, such
    // as "+1", "0x10" or "inf". It is given only the text that passed.
    json_value number() {
        json_value v;
        v.kind = json_value::number;
        v.line = line;
        const size_t start = at;
        if (at < s.size() && s[at] == '-') at++;
        if (at >= s.size() || !(s[at] >= '0' && s[at] <= '9')) fail("bad number");
        // A leading zero ends the whole part. For "01" the number is 0, and the '1' left behind is
        // refused by whoever looks for a comma, a bracket or the end.
        if (s[at] == '0')
            at++;
        else
            while (at < s.size() && s[at] >= '0' && s[at] <= '9')
                at++;
        // Tells how the number is written, not its value: 1.0 and 1e3 are both marked as not
        // integral.
        v.integral = true;
        if (at < s.size() && s[at] == '.') {
            v.integral = false;
            at++;
            if (at >= s.size() || !(s[at] >= '0' && s[at] <= '9')) fail("bad number");
            while (at < s.size() && s[at] >= '0' && s[at] <= '9')
                at++;
        }
        if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
            v.integral = false;
            at++;
            if (at < s.size() && (s[at] == '+' || s[at] == '-')) at++;
            if (at >= s.size() || !(s[at] >= '0' && s[at] <= '9')) fail("bad number");
            while (at < s.size() && s[at] >= '0' && s[at] <= '9')
                at++;
        }
        v.text = s.substr(start, at - start);
        v.number_value = std::strtod(v.text.c_str(), nullptr);
        return v;
    }
    // compare stops at the end of the text, so a cut-off "tru" simply differs. What follows the
    // word is not looked at here: in "truex" the 'x' is refused by the caller.
    bool word(const char* w) {
        const size_t n = std::strlen(w);
        if (s.compare(at, n, w) != 0) return false;
        at += n;
        return true;
    }
    json_value value(int depth) {
        if (depth > max_depth) fail("nested too deeply");
        skip_blanks();
        json_value v;
        // Taken after the blanks are skipped, so it is the line of the value itself and not of the
        // token before it.
        v.line = line;
        if (at >= s.size()) fail("expected a value before the end of the file");
        const char c = s[at];
        if (c == '{') {
            at++;
            v.kind = json_value::object;
            // The empty object has to be tried first, because the loop below demands a member name
            // at the start and after each comma. That also makes {"a":1,} an error.
            if (take('}')) return v;
            // A name given twice is refused: which one was meant cannot be told.
            std::unordered_map<std::string, int> first_line;
            do {
                skip_blanks();
                if (!take('"')) fail("expected a member name in quotes" + found());
                const int name_line = line;
                std::string name = string_body();
                // emplace leaves an existing entry alone, so for a repeated name at_name still
                // holds the line of its first use, which the message quotes.
                const auto [at_name, fresh] = first_line.emplace(name, name_line);
                if (!fresh)
                    throw failure(file + ":" + std::to_string(name_line) + ": \"" + name +
                                  "\" given twice in one object (first at line " +
                                  std::to_string(at_name->second) + "); accepted: each name once");
                expect(':', "':'");
                v.members.push_back(value(depth + 1));
                // The key is set after the push because value() builds a nameless value. The name
                // can be moved out, as first_line keeps its own copy.
                v.members.back().key = std::move(name);
            } while (take(','));
            expect('}', "',' or '}'");
        } else if (c == '[') {
            at++;
            v.kind = json_value::array;
            if (take(']')) return v;
            // As with objects, a comma must be followed by a value: [1,] fails on the ']' with
            // "unexpected".
            do
                v.items.push_back(value(depth + 1));
            while (take(','));
            expect(']', "',' or ']'");
        } else if (c == '"') {
            at++;
            v.kind = json_value::string;
            v.text = string_body();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            return number();
        } else if (word("true")) {
            v.kind = json_value::boolean;
            v.flag = true;
        } else if (word("false")) {
            v.kind = json_value::boolean;
        } else if (word("null")) {
            v.kind = json_value::null;
        } else {
            fail(std::string("unexpected '") + c + "'");
        }
        return v;
    }
};

} // namespace

// A linear scan. The pointer leads into `members`, so it holds only while this value lives and its
// members are unchanged. A value that the parser made as another kind has no members and gives
// null.
const json_value* json_value::member(const std::string& name) const {
    const json_value* found = nullptr;
    for (const json_value& m : members)
        if (m.key == name) found = &m;
    return found;
}

// Worded with an article where one fits, so that it can stand inside a message; the default branch
// is the object.
const char* json_value::kind_name() const {
    switch (kind) {
    case null:
        return "null";
    case boolean:
        return "true or false";
    case number:
        return "a number";
    case string:
        return "a string";
    case array:
        return "a list";
    default:
        return "an object";
    }
}

json_value parse_json(const std::string& text, const std::string& file) {
    reader r{text, file};
    json_value v = r.value(0);
    // Blanks may follow the document, but nothing else: "{} x" is refused at the 'x'. An empty
    // text has already failed in value().
    r.skip_blanks();
    if (r.at < text.size())
        r.fail(std::string("unexpected '") + text[r.at] + "' after the document");
    return v;
}

} // namespace vtool
