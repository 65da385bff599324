// What replacing one layout by another changes for a block: the variables added, removed or
// changed, and every slot of the block's integer, real and string arrays that moves, appears or
// goes (a moved slot is a stored value that the model will look for elsewhere); as text and as
// JSON, the output of `vartab diff`.
#ifndef ORCARUTL_TOOLS_REPORT_DIFF_H
#define ORCARUTL_TOOLS_REPORT_DIFF_H

#include "tools/report/layout.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace vtool {

struct field_change {
    std::string field, before, after;
};
struct row_change {
    std::string name;
    int32_t old_row, new_row; // 1-based declared rows
    std::vector<field_change> changes;
};
struct slot_move {
    int32_t kind;
    std::string path;
    int32_t before, after;            // 1-based indexes; 0 for none
    int32_t old_row = 0, new_row = 0; // declared rows of the variable; 0 for none
};
struct differences {
    std::vector<row_view> added, removed;
    std::vector<row_change> changed;
    std::vector<slot_move> moved, new_slots, gone_slots;
    bool empty() const {
        return added.empty() && removed.empty() && changed.empty() && moved.empty() &&
               new_slots.empty() && gone_slots.empty();
    }
};

// Variables are matched by name (a change is one of type, dimension, depth and IO, codes
// included), slots by path within each array.
differences compare_layouts(const layout& before, const layout& after);

// The warning when the layout changes and the version does not: a model that checks the old
// version would register the new source without notice. Empty when there is none.
std::string version_warning(const differences& d, const layout& before, const layout& after,
                            const std::string& old_file, const std::string& new_file);

// One line per change, in the order removed, added, changed variables, then moved, removed and
// added slots; nothing when there is no change.
void print_differences(std::ostream& out, const differences& d);
// The differences as one JSON object naming the two files; with the layouts, also their
// versions and the version warning. Every "row" is a declared row (see docs/tool.md).
void print_differences_json(std::ostream& out, const differences& d, const std::string& old_file,
                            const std::string& new_file, const layout* before = nullptr,
                            const layout* after = nullptr);

} // namespace vtool

#endif
