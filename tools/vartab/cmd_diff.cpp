// vartab diff OLD NEW: what replacing the configuration OLD by NEW changes for a block: the
// variables added, removed or changed, and every slot of the block's integer, real and string
// arrays that moves, appears or goes, so that a model author sees which stored values the host
// will find elsewhere; and a warning when the layout changes and the version does not.
#include "tools/report/diff.h"
#include "tools/report/texts.h"
#include "tools/vartab/commands.h"

#include <iostream>

namespace vtool {

namespace {

// The values of --set, then those of the side's own option, in order.
std::vector<integer_setting> settings_of(const std::vector<std::string>& both,
                                         const std::vector<std::string>& side) {
    std::vector<integer_setting> settings;
    for (const std::string& t : both)
        settings.push_back(parse_setting(t));
    for (const std::string& t : side)
        settings.push_back(parse_setting(t));
    return settings;
}

} // namespace

int run_diff(const std::string& old_file, const std::string& new_file,
             const layout_options& options) {
    const layout before =
        layout_of(old_file, options.counts, settings_of(options.settings, options.old_settings));
    const layout after =
        layout_of(new_file, options.counts, settings_of(options.settings, options.new_settings));
    const differences d = compare_layouts(before, after);
    const std::string warning = version_warning(d, before, after, old_file, new_file);
    if (!warning.empty()) std::cerr << "vartab: warning: " << shown(warning) << '\n';
    if (options.json)
        print_differences_json(std::cout, d, old_file, new_file, &before, &after);
    else
        print_differences(std::cout, d);
    return d.empty() ? exit_ok : exit_findings;
}

} // namespace vtool
