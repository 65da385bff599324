// Small text helpers of the tools: texts handed out by the authoring layer, messages on one line,
// and aligned columns.
#ifndef ORCARUTL_TOOLS_REPORT_TEXTS_H
#define ORCARUTL_TOOLS_REPORT_TEXTS_H

#include "authoring/authoring.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace vtool {

// The text (empty for none), released.
std::string take_text(vartab_text t);

// The text with 'a'-'z' in upper case, as the form keeps names.
std::string upper_case(std::string text);

// A function name the source can carry: 1 to 8 characters, a letter first, then letters,
// digits and underscores (a Fortran name).
bool is_function_name(const std::string& name);
// The name the source writer gives a function from its file: the base name up to its first
// '.', at most 8 characters (not upper-cased, not checked).
std::string function_name_from_path(const std::string& path);

// A message on one line: every run of line ends becomes one blank.
std::string one_line(const std::string& message);

// The text as the tool shows it on a terminal: every control byte (below 0x20, and 0x7f) and
// NUL as \xHH, so that no byte of a file or an argument ever reaches the terminal raw.
std::string shown(const std::string& text);
// The position (from 0) of the first control byte or NUL of the text, tabs allowed or not;
// npos when it holds none.
size_t first_control_byte(const std::string& text, bool tab_allowed);

// Rows of cells printed as aligned columns: two blanks of indent, two between columns, cells
// left-aligned except those of right-aligned columns, no trailing blanks.
class columns {
  public:
    explicit columns(std::vector<bool> right_aligned = {}) : right_(std::move(right_aligned)) {}
    void add(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    bool empty() const { return rows_.empty(); }
    void print(std::ostream& out) const;

  private:
    std::vector<bool> right_;
    std::vector<std::vector<std::string>> rows_;
};

} // namespace vtool

#endif
