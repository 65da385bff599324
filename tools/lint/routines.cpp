// The table of the by-name routines and their names in Fortran and C (routines.h).
#include "tools/lint/routines.h"

#include "vartab/vartab.h"

#include <cstring>

namespace vlint {

namespace {

// The argument positions in text and refused count from 0, the name being 0. USRUTL_GET_CHAR_PARAM
// lists 4 arguments and has text 2, which is TEXT in its keywords. The listed count must equal the
// number of words in keywords, whose order is the argument order.
const by_name_routine routines[] = {
    {"USRUTL_GETVAR", access::index, -1, 2, -1, refusal::none, -1, "NAME ELEMENT"},
    {"USRUTL_GET_REAL_PARAM", access::get, VARTAB_TYPE_REAL, 3, -1, refusal::none, -1,
     "NAME ELEMENT VALUE"},
    {"USRUTL_GET_INT_PARAM", access::get, VARTAB_TYPE_INTEGER, 3, -1, refusal::none, -1,
     "NAME ELEMENT VALUE"},
    {"USRUTL_GET_CHAR_PARAM", access::get, VARTAB_TYPE_CHAR, 4, 2, refusal::none, -1,
     "NAME ELEMENT TEXT LENGTH"},
    {"USRUTL_GET_HCHAR_PARAM", access::get, VARTAB_TYPE_CHAR, 5, -1, refusal::none, -1,
     "NAME ELEMENT WORDS WORD_LIMIT LENGTH"},
    {"USRUTL_SET_REAL_PARAM", access::set, VARTAB_TYPE_REAL, 3, -1, refusal::none, -1,
     "NAME ELEMENT VALUE"},
    {"USRUTL_SET_INT_PARAM", access::set, VARTAB_TYPE_INTEGER, 3, -1, refusal::no_value, 2,
     "NAME ELEMENT VALUE"},
    {"USRUTL_SET_CHAR_PARAM", access::set, VARTAB_TYPE_CHAR, 3, 2, refusal::long_text, 2,
     "NAME ELEMENT TEXT"},
    {"USRUTL_SET_HCHAR_PARAM", access::set, VARTAB_TYPE_CHAR, 4, -1, refusal::no_text, 3,
     "NAME ELEMENT WORDS LENGTH"},
};

// The name in any case against an upper-case name.
bool same_letters(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    // Equal lengths keep a[i] within the name and stop a mere prefix from matching.
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; i++) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != b[i]) return false;
    }
    return true;
}

} // namespace

// Walks the blank-separated words, counting them. For "element" in "NAME ELEMENT VALUE", NAME
// fails at 0, k moves on 5 characters, and ELEMENT matches at 1.
int32_t keyword_position(const by_name_routine& r, const std::string& keyword) {
    int32_t position = 0;
    for (const char* k = r.keywords; *k != '\0'; position++) {
        const char* end = std::strchr(k, ' ');
        const size_t n = end != nullptr ? static_cast<size_t>(end - k) : std::strlen(k);
        if (same_letters(keyword, std::string(k, n).c_str())) return position;
        k += n;
        // After the last word k already stands on the terminating null, which must not be stepped
        // over.
        if (*k == ' ') k++;
    }
    return -1;
}

int32_t c_arguments(const by_name_routine& r) {
    // USRUTL_GET_CHAR_PARAM gives 4 + 1 + 1 = 6, and USRUTL_GETVAR, without a text, 2 + 1 = 3.
    return r.listed + 1 + (r.text >= 0 ? 1 : 0);
}

const by_name_routine* fortran_routine(const std::string& name) {
    // The size test comes first so that name[0] exists. A name that passes still has to match a
    // table entry in full.
    if (name.size() < 6 || (name[0] != 'U' && name[0] != 'u')) return nullptr;
    for (const by_name_routine& r : routines)
        if (same_letters(name, r.name)) return &r;
    return nullptr;
}

const by_name_routine* c_routine(const std::string& name) {
    if (name.size() < 6) return nullptr;
    for (const by_name_routine& r : routines) {
        if (name == r.name) return &r;
        // The gfortran name: lower case and a trailing underscore.
        const size_t n = std::strlen(r.name);
        // The length test must stay ahead of name[n], which it makes the last character.
        // "usrutl_getvar_" has 14 characters against the 13 of USRUTL_GETVAR.
        if (name.size() != n + 1 || name[n] != '_') continue;
        size_t i = 0;
        // C names are case-sensitive, so mixed case matches neither spelling. Underscores compare
        // unchanged.
        while (i < n && name[i] == (r.name[i] >= 'A' && r.name[i] <= 'Z' ? r.name[i] - 'A' + 'a'
                                                                         : r.name[i]))
            i++;
        if (i == n) return &r;
    }
    return nullptr;
}

} // namespace vlint
