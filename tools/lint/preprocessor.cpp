// Following #if 0 groups through the directives of a source (preprocessor.h).
#include "tools/lint/preprocessor.h"

namespace vlint {

namespace {

// The directive's name and the rest, blanks around them dropped.
void split(std::string_view line, std::string_view& name, std::string_view& rest) {
    size_t i = 1; // after '#'
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        i++;
    size_t j = i;
    // Only lower-case letters and underscores belong to the name, so "#if(X)" splits into "if" and
    // "(X)" even without a blank.
    while (j < line.size() && ((line[j] >= 'a' && line[j] <= 'z') || line[j] == '_'))
        j++;
    name = line.substr(i, j - i);
    while (j < line.size() && (line[j] == ' ' || line[j] == '\t'))
        j++;
    size_t k = line.size();
    // Dropping a trailing '\r' lets "#if 0" in a source with CRLF line ends still compare equal to
    // "0".
    while (k > j && (line[k - 1] == ' ' || line[k - 1] == '\t' || line[k - 1] == '\r'))
        k--;
    rest = line.substr(j, k - j);
}

} // namespace

void preprocessor_state::directive(std::string_view line) {
    std::string_view name, rest;
    split(line, name, rest);
    const bool opens = name == "if" || name == "ifdef" || name == "ifndef";
    if (skipped_ == 0) {
        // What follows the 0 is tested too, so "#if 0x10" opens no skipped group.
        if (name == "if" && (rest == "0" || rest.substr(0, 2) == "0 " ||
                             rest.substr(0, 3) == "0/*" || rest.substr(0, 3) == "0//")) {
            skipped_ = 1;
            open_ = 0;
        }
        return;
    }
    if (opens) {
        open_++;
    } else if (name == "endif") {
        // With open_ at 0 this #endif closes the "#if 0" itself. After "#if 0", "#ifdef A", the
        // first #endif takes open_ from 1 to 0 and the second ends the skipping.
        if (open_ == 0)
            skipped_ = 0;
        else
            open_--;
    } else if ((name == "else" || name == "elif") && open_ == 0) {
        skipped_ = 0;
    }
}

} // namespace vlint
