// The editor's hints (session_hints.h): the nearest valid name, the rows that share a name, the
// depths a row may take.
#include "tools/edit/session_hints.h"

#include "authoring/authoring.h"

#include <cstdint>

namespace vedit {

namespace {

constexpr size_t source_name_max = 16;

} // namespace

std::string nearest_name(const std::string& typed,
                         const std::function<bool(const std::string&)>& taken) {
    std::string name;
    for (char ch : typed) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t') continue;
        const char up = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : ch;
        name += vartab_is_name_char(static_cast<unsigned char>(up)) ? up : '_';
    }
    // A name in which every character became '_' keeps nothing of what was typed, so it gets the
    // empty answer too. The check also guarantees that name[0] exists below.
    if (name.empty() || name.find_first_not_of('_') == std::string::npos) return "";
    if (!vartab_is_name_start(static_cast<unsigned char>(name[0]))) name.insert(0, 1, '_');
    // The cut comes after the '_' is put in front, so the limit holds for that case too: a
    // 16-character name that needed the '_' loses its last character.
    if (name.size() > source_name_max) name.resize(source_name_max);
    if (!taken(name)) return name;
    for (int n = 2; n < 1000; n++) {
        const std::string suffix = "_" + std::to_string(n);
        // The name gives way to the suffix, so a candidate never passes 16 characters: for n = 10,
        // "_10" takes 3 and at most 13 characters of the name stay. A shorter name is kept whole.
        std::string candidate = name.substr(0, source_name_max - suffix.size()) + suffix;
        if (!taken(candidate)) return candidate;
    }
    // With _2 to _999 all taken the answer is empty, the same as for input that cannot be kept.
    return "";
}

std::string same_name_hint(const std::vector<int32_t>& others) {
    std::string s = others.size() == 1 ? "Same name as row " : "Same name as rows ";
    for (size_t i = 0; i < others.size(); i++) {
        if (i > 0) s += i + 1 == others.size() ? " and " : ", ";
        s += std::to_string(others[i] + 1);
    }
    return s;
}

std::string depth_hint(const std::string& accepted) {
    return "Depths accepted here: " + accepted;
}

} // namespace vedit
