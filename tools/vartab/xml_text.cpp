// Texts inside XML (xml_text.h): any byte string made well-formed for the JUnit file and SVG.
#include "tools/vartab/xml_text.h"
#include "tools/report/json.h"

namespace vtool {

std::string xml_text(std::string_view s) {
    static const char replacement[] = "\xEF\xBF\xBD";
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            // A length of 0 means that no valid sequence starts here. Then one byte is replaced
            // and reading resumes at the next, so a valid character after a bad byte survives; a
            // noncharacter is skipped whole and gives one replacement for its three bytes.
            const size_t n = utf8_length(s, i);
            // U+FFFE and U+FFFF are no XML characters either.
            const bool noncharacter =
                n == 3 && c == 0xEF && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
                static_cast<unsigned char>(s[i + 2]) >= 0xBE;
            if (n == 0 || noncharacter) {
                out += replacement;
                i += n == 0 ? 1 : n;
            } else {
                out.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        i++;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            // A literal line end in an attribute would be turned into a space by an XML parser;
            // the reference keeps it.
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            // Tab, line feed and carriage return were handled above, so what remains below 0x20
            // are control characters that XML 1.0 does not allow even as references.
            if (c < 0x20)
                out += replacement;
            else
                out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace vtool
