// vartab show FILE: the rows and the layout of a configuration source on a block with the
// given host counts and Integer values, as text or JSON. The layout is what the library builds:
// the rows are read as the compiled function answers them and registered through the library's
// registration path, and every code that has no meaning for the library is flagged beside its
// variable.
#include "tools/report/source_scan.h"
#include "tools/vartab/commands.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace vtool {

std::string read_text_file(const std::string& path) {
    require_readable(path);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw failure(path + ": read error");
    return text.str();
}

source_scan scan_source_file(const std::string& path) {
    source_scan scan = scan_source(read_text_file(path));
    if (!scan.function_found || !scan.data_found)
        throw failure(path +
                      ": not a configuration source (expected an INTEGER FUNCTION whose DATA "
                      "IVARIABLES value lines and DATA IVRSN can be read)");
    return scan;
}

layout layout_of(const std::string& file, const host_counts& counts,
                 const std::vector<std::string>& setting_texts) {
    std::vector<integer_setting> settings;
    for (const std::string& s : setting_texts)
        settings.push_back(parse_setting(s));
    const source_scan scan = scan_source_file(file);
    install_host_counts(counts);
    table_owner table(register_rows(rows_of(scan), scan.version));
    var_table* t = static_cast<var_table*>(vartab_hooks()->deref(table.table));
    t->version = static_cast<int32_t>(scan.version);
    std::strncpy(t->function_name, scan.function_name.c_str(), sizeof t->function_name - 1);
    set_integers(table.table, settings);
    layout l = collect_layout(table.table);
    for (const source_finding& f : scan.findings)
        if (!f.warning) l.source_errors++;
    return l;
}

int run_show(const std::string& file, const layout_options& options) {
    const layout l = layout_of(file, options.counts, options.settings);
    if (l.source_errors > 0)
        std::cerr << "vartab: " << file << ": warning: the source is not valid Fortran or not "
                  << "readable as it stands (see vartab check " << file
                  << "); the layout follows its rows as written\n";
    if (options.json)
        print_layout_json(std::cout, l, file);
    else
        print_layout(std::cout, l);
    return exit_ok;
}

} // namespace vtool
