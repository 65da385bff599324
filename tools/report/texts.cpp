#include "tools/report/texts.h"

#include <algorithm>
#include <ostream>

namespace vtool {

std::string take_text(vartab_text t) {
    std::string s = t.text != nullptr ? t.text : "";
    vartab_release_text(&t);
    return s;
}

std::string upper_case(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string one_line(const std::string& message) {
    std::string out;
    bool in_break = false;
    for (char c : message) {
        if (c == '\n' || c == '\r') {
            in_break = true;
            continue;
        }
        if (in_break && !out.empty() && out.back() != ' ') out += ' ';
        in_break = false;
        out += c;
    }
    return out;
}

void columns::print(std::ostream& out) const {
    std::vector<size_t> width;
    for (const auto& row : rows_)
        for (size_t c = 0; c < row.size(); c++) {
            if (width.size() <= c) width.push_back(0);
            width[c] = std::max(width[c], row[c].size());
        }
    for (const auto& row : rows_) {
        std::string line = " ";
        for (size_t c = 0; c < row.size(); c++) {
            const size_t pad = width[c] - row[c].size();
            const bool right = c < right_.size() && right_[c];
            line += ' ';
            if (right) line.append(pad, ' ');
            line += row[c];
            if (!right && c + 1 < row.size()) line.append(pad, ' ');
            if (c + 1 < row.size()) line += ' ';
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    }
}

} // namespace vtool
