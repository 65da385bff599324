// vartab show FILE: the rows and the layout of a configuration source on a block with the
// given host counts and Integer values, as text or JSON: the layout that the library builds
// (layout_of), every code without meaning for the library flagged beside its variable.
#include "tools/report/texts.h"
#include "tools/vartab/commands.h"

#include <iostream>

namespace vtool {

int run_show(const std::string& file, const layout_options& options) {
    std::vector<integer_setting> settings;
    for (const std::string& t : options.settings)
        settings.push_back(parse_setting(t));
    const layout l = layout_of(file, options.counts, settings);
    if (l.source_errors > 0)
        std::cerr << "vartab: " << shown(file)
                  << ": warning: the source is not valid Fortran or not "
                  << "readable as it stands (see vartab check " << shown(file)
                  << "); the layout follows its rows as written\n";
    if (options.json)
        print_layout_json(std::cout, l, file);
    else
        print_layout(std::cout, l);
    return exit_ok;
}

} // namespace vtool
