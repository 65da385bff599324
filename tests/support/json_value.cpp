/*
 * Parses JSON text by recursive descent into a tree of json_value nodes. parse_json runs one
 * parser over the text; its value method calls itself for members and items, and a single index
 * moves forward through the input. The first failure stores a message with its position, and false
 * then passes up through every level.
 */
#include "tests/support/json_value.h"

#include <cstdlib>

namespace {

// One shared null node that both operator[] answer for an absent key or index, so a chain such as
// v["a"][3]["b"] is valid at every step and adds nothing to the tree.
const json_value missing;

// Refers to the text without copying it, so the string must outlive the parser. The index names
// the next unread character.
struct parser {
    const std::string& s;
    size_t i = 0;
    std::string error;

    void blanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t'))
            i++;
    }
    bool fail(const char* what) {
        // Keeps the first message only. The constant false lets callers report and return in one
        // statement.
        if (error.empty()) error = std::string(what) + " at " + std::to_string(i);
        return false;
    }
    bool word(const char* w) {
        const std::string t(w);
        // Near the end of the text compare sees a shorter piece, so "tru" is simply unequal to
        // "true".
        if (s.compare(i, t.size(), t) != 0) return fail("unexpected word");
        i += t.size();
        return true;
    }
    bool str(std::string& out) {
        // With the index at the end of the text this reads the terminating null character, which
        // counts as a missing quote.
        if (s[i] != '"') return fail("expected a string");
        i++;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c == '\\') {
                if (i >= s.size()) return fail("bad escape");
                // The escaped character is consumed here, so an escaped quote never reaches the
                // loop test that ends the string.
                const char e = s[i++];
                switch (e) {
                case 'n':
                    c = '\n';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 'b':
                    c = '\b';
                    break;
                case 'f':
                    c = '\f';
                    break;
                case 'u': {
                    if (i + 4 > s.size()) return fail("bad \\u");
                    const long v = std::strtol(s.substr(i, 4).c_str(), nullptr, 16);
                    i += 4;
                    c = v < 0x80 ? static_cast<char>(v) : '?';
                    break;
                }
                default:
                    // Covers the quote, the backslash and the slash, which stand for themselves;
                    // unknown escapes are treated the same way.
                    c = e;
                }
            }
            out += c;
        }
        if (i >= s.size()) return fail("unterminated string");
        i++;
        return true;
    }
    // Skips blanks before the value but not after it; that is left to the caller. On failure v may
    // be partly filled.
    bool value(json_value& v) {
        blanks();
        if (i >= s.size()) return fail("unexpected end");
        const char c = s[i];
        if (c == '{') {
            v.kind = json_value::object;
            i++;
            blanks();
            if (i < s.size() && s[i] == '}') return ++i, true;
            for (;;) {
                blanks();
                std::string key;
                if (!str(key)) return false;
                blanks();
                if (i >= s.size() || s[i++] != ':') return fail("expected ':'");
                if (!value(v.members[key])) return false;
                blanks();
                // A comma must be followed by another member: {"a":1,} fails in str, and [1,]
                // fails likewise in the array branch.
                if (i < s.size() && s[i] == ',') {
                    i++;
                    continue;
                }
                if (i < s.size() && s[i] == '}') return ++i, true;
                return fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v.kind = json_value::array;
            i++;
            blanks();
            if (i < s.size() && s[i] == ']') return ++i, true;
            for (;;) {
                // The item is parsed in place. The reference stays good because nested calls add
                // only to the item's own lists.
                v.items.emplace_back();
                if (!value(v.items.back())) return false;
                blanks();
                if (i < s.size() && s[i] == ',') {
                    i++;
                    continue;
                }
                if (i < s.size() && s[i] == ']') return ++i, true;
                return fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v.kind = json_value::string;
            return str(v.text);
        }
        if (c == 't') {
            v.kind = json_value::boolean;
            v.flag = true;
            return word("true");
        }
        if (c == 'f') {
            v.kind = json_value::boolean;
            return word("false");
        }
        if (c == 'n') return word("null");
        char* end = nullptr;
        v.kind = json_value::number;
        v.integer = std::strtoll(s.c_str() + i, &end, 10);
        // Reached by any character that starts no other value, so no digits read means a syntax
        // error.
        if (end == s.c_str() + i) return fail("unexpected character");
        i = static_cast<size_t>(end - s.c_str());
        return true;
    }
};

} // namespace

const json_value& json_value::operator[](const std::string& key) const {
    const auto it = members.find(key);
    return it == members.end() ? missing : it->second;
}

const json_value& json_value::operator[](size_t i) const {
    return i < items.size() ? items[i] : missing;
}

bool parse_json(const std::string& text, json_value* out, std::string* error) {
    parser p{text, 0, {}};
    *out = json_value();
    bool ok = p.value(*out);
    p.blanks();
    // "1 2" fails here with "text after the value at 2", while trailing blanks alone are accepted.
    if (ok && p.i != text.size()) ok = p.fail("text after the value");
    if (!ok && error) *error = p.error;
    return ok;
}
