// The tokens of a model source that the lint reads, and the calls of the by-name routines
// among them: the routine's name, then its arguments up to the matching parenthesis. Shared by
// the Fortran and the C scanners, which make the tokens each by its own rules.
#ifndef ORCARUTL_TOOLS_LINT_TOKENS_H
#define ORCARUTL_TOOLS_LINT_TOKENS_H

#include "tools/lint/scan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vlint {

struct token {
    enum class type { identifier, text, hollerith, number, kind_prefix, punct };
    type is = type::punct;
    std::string spelling; // as written
    std::string value;    // text, hollerith: the characters it holds
    bool plain = true;    // text: of plain characters (C: no prefix that makes them wide)
    bool integer = false; // number: an integer that fits 64 bits
    int64_t number = 0;
    position at;
    size_t offset = 0; // Fortran: where it starts in its statement
};

// Whether the token is the punctuator p.
inline bool is_punct(const token& t, const char* p) {
    return t.is == token::type::punct && t.spelling == p;
}

// The language's reading of argument tokens as literals.
enum class literal_rules { fortran, c };

// The call whose routine's name is tokens[at] and whose "(" is tokens[at + 1]: its arguments
// up to the matching ")". Answers false, with a problem, when the tokens end first.
bool read_call(const std::vector<token>& tokens, size_t at, const by_name_routine* routine,
               literal_rules rules, const std::string& file, model_call& call,
               std::vector<scan_problem>& problems);

// The text in upper case (ASCII letters).
std::string upper(std::string text);

} // namespace vlint

#endif
