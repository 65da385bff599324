// The editor's hints: a line of its own under the layer's messages where the editor can name the
// fix (the layer's texts stay as they are).
#ifndef ORCARUTL_TOOLS_EDIT_SESSION_HINTS_H
#define ORCARUTL_TOOLS_EDIT_SESSION_HINTS_H

#include <functional>
#include <string>
#include <vector>

namespace vedit {

// The valid name nearest to what was typed: upper case, every character that cannot be in a
// name made '_', a leading digit kept behind a '_', at most 16 characters (what the source
// holds), and, when taken says it is taken, a suffix _2, _3, ... Empty when nothing typed can
// be kept.
std::string nearest_name(const std::string& typed,
                         const std::function<bool(const std::string&)>& taken);

// "Same name as row 3" / "Same name as rows 3 and 7" / "Same name as rows 3, 7 and 9" (positions
// from 0, shown from 1).
std::string same_name_hint(const std::vector<int32_t>& others);

// "Depths accepted here: " and the accepted depths, as the row rules list them.
std::string depth_hint(const std::string& accepted);

} // namespace vedit

#endif
