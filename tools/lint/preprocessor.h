// The preprocessor lines of a source, as far as the lint follows them: every directive is
// skipped, and the lines of an "#if 0" group (up to its #else, #elif or #endif) are left out,
// as the preprocessor leaves them out. Every other condition is taken as true: both branches of
// an #ifdef are read.
#ifndef ORCARUTL_TOOLS_LINT_PREPROCESSOR_H
#define ORCARUTL_TOOLS_LINT_PREPROCESSOR_H

#include <string_view>

namespace vlint {

class preprocessor_state {
  public:
    // Takes one directive (the line from its '#' on, continuations joined).
    void directive(std::string_view line);
    // Whether the lines now are left out.
    bool skipping() const { return skipped_ > 0; }

  private:
    int open_ = 0;    // groups open since the outermost "#if 0"
    int skipped_ = 0; // 1 while inside an "#if 0" group
};

} // namespace vlint

#endif
