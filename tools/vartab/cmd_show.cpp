// vartab show FILE: the rows and the layout of a configuration source on a block with the
// given host counts and Integer values, as text or JSON.
#include "tools/vartab/commands.h"

#include <iostream>

namespace vtool {

layout layout_of(const std::string& file, const layout_options& options) {
    std::vector<integer_setting> settings;
    for (const std::string& s : options.settings)
        settings.push_back(parse_setting(s));
    install_host_counts(options.counts);
    table_owner table(read_source_file(file));
    build_layout(table.table, settings);
    return collect_layout(table.table);
}

int run_show(const std::string& file, const layout_options& options) {
    const layout l = layout_of(file, options);
    if (options.json)
        print_layout_json(std::cout, l, file);
    else
        print_layout(std::cout, l);
    return exit_ok;
}

} // namespace vtool
