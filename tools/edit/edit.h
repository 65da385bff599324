// `vartab edit FILE`: a configuration editor in the browser, served on 127.0.0.1 only.
#ifndef ORCARUTL_TOOLS_EDIT_EDIT_H
#define ORCARUTL_TOOLS_EDIT_EDIT_H

#include <optional>
#include <string>

namespace vedit {

struct edit_options {
    std::string file;
    bool open_browser = true;
    std::optional<std::string> source_out; // a TABLE file's source, written beside it on save
    std::optional<char> separator;         // a TABLE file's separator (default: detected)
};

// Opens FILE (or an empty form when it does not exist), serves the page at a free port of
// 127.0.0.1 with a new secret token, prints the URL (with the token) as the only line on
// standard output, opens the browser unless told not to, and runs until the page asks it to
// stop or the user interrupts it. Answers the exit status; throws vtool::failure for what
// stops it from starting (FILE unreadable or no configuration source or TABLE file, no random
// source, no port).
int run_edit(const edit_options& options);

} // namespace vedit

#endif
