// The layout of a configuration source as the library builds it: the source read as the
// compiler reads it, its rows registered through the library's registration path, the Integer
// values set by name.
#include "platform/paths.h"
#include "tools/report/layout.h"
#include "tools/report/source_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vtool {

// Takes a configuration source from its file to a finished layout: the text is read whole,
// scanned, turned into declared rows, registered as a table, given its Integer values and walked.
// layout_of adds the file steps and the error count to layout_of_rows, which rows from elsewhere
// can enter directly. The table lives only inside layout_of_rows, but the host counts installed
// there stay in force for the process.
std::string read_text_file(const std::string& path) {
    require_readable(path);
    std::ifstream in(platform::fs_path(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw failure(path + ": read error");
    return text.str();
}

void write_text_file(const std::string& path, const std::string& text) {
    FILE* f = platform::open_file(path, "wb");
    if (f == nullptr) throw failure(path + ": " + std::strerror(errno));
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The file is closed even after a short write, and the close is checked because buffered bytes
    // may fail only then.
    if (std::fclose(f) != 0 || !written) throw failure(path + ": cannot be written");
}

source_scan scan_source_file(const std::string& path) {
    source_scan scan = scan_source(read_text_file(path));
    if (!scan.function_found || !scan.data_found)
        throw failure(path +
                      ": not a configuration source (expected an INTEGER FUNCTION whose DATA "
                      "IVARIABLES value lines and DATA IVRSN can be read)");
    return scan;
}

layout layout_of_rows(const std::vector<declared_row>& rows, int64_t version,
                      const std::string& function_name, const host_counts& counts,
                      const std::vector<integer_setting>& settings) {
    // The counts come before the registration, which asks for them when it sizes the arrays.
    install_host_counts(counts);
    // The owner destroys the table on the way out, also when set_integers throws.
    table_owner table(register_rows(rows, version));
    var_table* t = static_cast<var_table*>(vartab_hooks()->deref(table.table));
    t->version = static_cast<int32_t>(version);
    // The copy stops one byte short of the field, so a longer name is cut and the last byte stays
    // as registration left it.
    std::memcpy(t->function_name, function_name.data(),
                std::min(function_name.size(), sizeof t->function_name - 1));
    // Arrays follow the Integers that dimension them, so the walk has to come after this.
    set_integers(table.table, settings);
    return collect_layout(table.table);
}

layout layout_of(const std::string& file, const host_counts& counts,
                 const std::vector<integer_setting>& settings) {
    const source_scan scan = scan_source_file(file);
    layout l = layout_of_rows(rows_of(scan), scan.version, scan.function_name, counts, settings);
    // Warnings are left out of the count.
    for (const source_finding& f : scan.findings)
        if (!f.warning) l.source_errors++;
    return l;
}

} // namespace vtool
