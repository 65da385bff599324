// The layout panel's layout: what the host will see of the form under the panel's host counts
// and Integer values, as `vartab show` builds it, computed for the page when it asks and kept
// until the form, the counts or the values change.
#ifndef ORCARUTL_TOOLS_EDIT_SESSION_LAYOUT_H
#define ORCARUTL_TOOLS_EDIT_SESSION_LAYOUT_H

#include "tools/edit/session.h"

namespace vedit {

// The most elements (every variable and every array element of the tree) the panel lays out:
// a layout that could hold more is refused before it is built, with a message. At this size
// one layout request answers within a second and raises the editor's memory by less than
// 100 MB (bench/edit_layout.py measures it).
constexpr int64_t max_layout_elements = 350000;
// The most entries one page of a list of the panel holds, and the most Integer variables it
// offers inputs for at once (a filter finds the others).
constexpr int32_t max_page_entries = 1000;
constexpr int32_t max_integer_inputs = 24;

struct panel_layout {
    int64_t generation = -1;
    vtool::host_counts counts;
    std::map<std::string, int32_t> settings;
    bool built = false;   // layout holds the form's layout (with or without the values)
    bool refused = false; // the estimate passed max_layout_elements
    int64_t elements = 0; // the estimate
    std::string error;    // a value that could not be set, or why there is no layout
    vtool::layout layout;
};

// An upper bound of the elements the library's tree of the rows holds under the counts and the
// values (an Integer's value counted for every copy of the Integer), without building it.
int64_t layout_elements(const std::vector<vtool::declared_row>& rows,
                        const vtool::host_counts& counts,
                        const std::map<std::string, int32_t>& settings);

// The layout of the form now, under the session's counts and values.
const panel_layout& current_layout(session& s);

} // namespace vedit

#endif
