// The JSON emitter (json.h): members one to a line, strings escaped byte by byte with invalid
// UTF-8 replaced by U+FFFD.
#include "tools/report/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace vtool {

// The lead byte gives the length n, the first bits of the code point cp and min, the smallest code
// point that needs n bytes. C0, C1 and the bytes above F4 cannot start a valid sequence and fall
// to the last branch with the ASCII and continuation bytes.
size_t utf8_length(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t n = 0;
    uint32_t min = 0, cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, min = 0x80, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, min = 0x800, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, min = 0x10000, cp = c & 0x07;
    } else {
        return 0;
    }
    // Tested before the continuation bytes are read, so a sequence cut off by the end of the text
    // is not read past it.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; k++) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with cp 3 and ends with 3 * 64 + 0x29
        // = 0xE9.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Well-formed bits can still be invalid: E0 80 80 gives 0, below min 0x800 (overlong), and ED
    // A0 80 gives 0xD800, a surrogate.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

std::string json_quote(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t n = utf8_length(text, i);
            if (n == 0) {
                out += "\\ufffd";
                // Steps over one byte, not the length its lead byte promised, so a valid character
                // right after a broken sequence is kept. A text ending in E2 82 gets two
                // replacements.
                i++;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            // JSON requires escapes below 0x20; DEL is escaped too. Six characters and the
            // terminator fit in hex.
            if (c < 0x20 || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
        i++;
    }
    out += '"';
    return out;
}

void json_writer::newline() {
    out_ << '\n';
    for (size_t i = 0; i < stack_.size(); i++)
        out_ << "  ";
}

void json_writer::before_value() {
    // key() has already written the comma, the line break and the indentation, so a value after a
    // key continues on its line.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (stack_.empty()) return;
    if (!stack_.back().empty) out_ << ',';
    stack_.back().empty = false;
    newline();
}

json_writer& json_writer::key(std::string_view name) {
    if (!stack_.empty() && !stack_.back().empty) out_ << ',';
    if (!stack_.empty()) stack_.back().empty = false;
    newline();
    out_ << json_quote(name) << ": ";
    after_key_ = true;
    return *this;
}

json_writer& json_writer::open(char bracket, bool array) {
    before_value();
    out_ << bracket;
    stack_.push_back({array, true});
    return *this;
}

json_writer& json_writer::close(char bracket) {
    // The level is popped before the line break, so the bracket is indented like the line that
    // opened it; an empty one closes on the same line, as []. A level must be open, since back()
    // needs an entry.
    const bool was_empty = stack_.back().empty;
    stack_.pop_back();
    if (!was_empty) newline();
    out_ << bracket;
    return *this;
}

json_writer& json_writer::value(std::string_view text) {
    before_value();
    out_ << json_quote(text);
    return *this;
}

json_writer& json_writer::value(int64_t number) {
    before_value();
    out_ << number;
    return *this;
}

json_writer& json_writer::value(bool flag) {
    before_value();
    out_ << (flag ? "true" : "false");
    return *this;
}

json_writer& json_writer::value(double number) {
    before_value();
    if (!std::isfinite(number)) {
        out_ << "null";
        return *this;
    }
    char text[32];
    // 15 digits suffice for 0.1, while the double 0.1 + 0.2 needs 17 (0.30000000000000004). 17
    // significant digits identify any finite double, so the loop ends with a text that reads back.
    for (int digits = 15; digits <= 17; digits++) {
        std::snprintf(text, sizeof text, "%.*g", digits, number);
        if (std::strtod(text, nullptr) == number) break;
    }
    out_ << text;
    return *this;
}

json_writer& json_writer::null_value() {
    before_value();
    out_ << "null";
    return *this;
}

void json_writer::finish() {
    out_ << '\n';
}

} // namespace vtool
