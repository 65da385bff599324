// vartab diff OLD NEW: what replacing the configuration OLD by NEW changes for a block: the
// variables added, removed or changed, and every slot of the block's integer, real and string
// arrays that moves, appears or goes, so that a model author sees which stored values the host
// will find elsewhere.
#include "tools/report/diff.h"
#include "tools/vartab/commands.h"

#include <iostream>

namespace vtool {

int run_diff(const std::string& old_file, const std::string& new_file,
             const layout_options& options) {
    const layout before = layout_of(old_file, options);
    const layout after = layout_of(new_file, options);
    const differences d = compare_layouts(before, after);
    if (options.json)
        print_differences_json(std::cout, d, old_file, new_file);
    else
        print_differences(std::cout, d);
    return d.empty() ? exit_ok : exit_findings;
}

} // namespace vtool
