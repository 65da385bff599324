// The tools' small text helpers (texts.h): texts taken from the authoring layer, names and
// messages as one line, and aligned columns.
#include "tools/report/texts.h"

#include <algorithm>
#include <ostream>

namespace vtool {

// Takes over the text: it is copied before the release, and the caller must not release it again.
std::string take_text(vartab_text t) {
    std::string s = t.text != nullptr ? t.text : "";
    vartab_release_text(&t);
    return s;
}

std::string upper_case(std::string text) {
    // Compares plain ASCII ranges, so the locale has no say and the bytes of UTF-8 letters pass
    // unchanged.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool is_function_name(const std::string& name) {
    if (name.empty() || name.size() > 8) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    return true;
}

std::string function_name_from_path(const std::string& path) {
    // Backslash and colon count as separators on every platform. "dir/longconfig.for" gives
    // "longconf". Without a '.', find returns npos and the minimum is 8. ".for" gives an empty
    // name, which is_function_name refuses.
    const size_t slash = path.find_last_of("/\\:");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return base.substr(0, std::min(base.find('.'), size_t{8}));
}

namespace {

// The parameter is unsigned so that bytes from 0x80 up, as in UTF-8 text, do not turn negative and
// pass for control bytes.
bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

} // namespace

std::string shown(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!is_control(c)) {
            out += ch;
            continue;
        }
        // The high half of the byte comes first: 0x1b becomes \x1b. A backslash already in the
        // text is not escaped.
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 0xf];
    }
    return out;
}

size_t first_control_byte(const std::string& text, bool tab_allowed) {
    for (size_t i = 0; i < text.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (is_control(c) && !(tab_allowed && c == '\t')) return i;
    }
    return std::string::npos;
}

std::string one_line(const std::string& message) {
    std::string out;
    bool in_break = false;
    for (char c : message) {
        if (c == '\n' || c == '\r') {
            in_break = true;
            continue;
        }
        // The blank waits for the next character, so line ends at the start or end of the message
        // leave nothing: "a\r\n\nb" gives "a b".
        if (in_break && !out.empty() && out.back() != ' ') out += ' ';
        in_break = false;
        out += c;
    }
    return out;
}

void columns::print(std::ostream& out) const {
    // A first pass finds the widest cell of each column, in bytes. Rows may differ in length, so
    // the list grows as longer ones appear.
    std::vector<size_t> width;
    for (const auto& row : rows_)
        for (size_t c = 0; c < row.size(); c++) {
            if (width.size() <= c) width.push_back(0);
            width[c] = std::max(width[c], row[c].size());
        }
    for (const auto& row : rows_) {
        // This blank and the one put before each cell make the indent of two. Between columns, one
        // blank follows a cell and one precedes the next.
        std::string line = " ";
        for (size_t c = 0; c < row.size(); c++) {
            const size_t pad = width[c] - row[c].size();
            // Columns beyond the end of right_ are left-aligned.
            const bool right = c < right_.size() && right_[c];
            line += ' ';
            if (right) line.append(pad, ' ');
            line += row[c];
            if (!right && c + 1 < row.size()) line.append(pad, ' ');
            if (c + 1 < row.size()) line += ' ';
        }
        // Needed when the last cells are empty. A row of empty cells prints as an empty line.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    }
}

} // namespace vtool
