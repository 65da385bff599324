// vartab new TABLE -o FILE: a configuration source from a TABLE file. Each field is read as the
// form's text (type, dimension and IO in any case), the rows are judged by the rules the library
// builds them by, and the file is written, through the cell setter that the editor uses, only
// when every row is built as it reads; otherwise every fault is reported for the batch user, by
// line, row, field and what it holds, with what is accepted.
#include "platform/files.h"
#include "tools/report/rows_version.h"
#include "tools/report/table_rows.h"
#include "tools/report/texts.h"
#include "tools/vartab/commands.h"

#include <iostream>

namespace vtool {

namespace {

// Why the source could not be written, in the words of the cause.
std::string write_refusal_text(const std::string& path) {
    switch (platform::why_not_written(path.c_str())) {
    case platform::write_refused_directory:
        return "it is a directory";
    case platform::write_refused_read_only:
        return "the file system is read-only";
    case platform::write_refused_permission:
        return "permission denied";
    case platform::write_refused_no_space:
        return "no space left on the device";
    case platform::write_refused_no_directory:
        return "its directory does not exist";
    default:
        return "the file or its directory cannot be made";
    }
}

} // namespace

int run_new(const std::string& table_file, const std::string& output,
            const std::optional<std::string>& name, const std::optional<int32_t>& version,
            const std::optional<std::string>& separator) {
    std::string function = name ? *name : function_name_from_path(output);
    if (!is_function_name(function)) {
        if (name)
            throw failure("--name " + *name +
                          ": expected 1 to 8 letters, digits or '_', "
                          "starting with a letter");
        throw failure(output +
                      ": no function name can be made from this file name "
                      "(\"" +
                      function + "\"); give one with --name");
    }
    std::optional<char> sep;
    if (separator) sep = separator_of(*separator);

    table_reading t = read_table_rows(table_file, sep);
    table_owner table(t.errors() == 0 ? build_table(t, table_file, t.problems) : 0);
    for (const std::string& p : t.problems)
        std::cerr << shown(p) << '\n';
    const size_t errors = t.errors();
    if (errors > 0) {
        std::cerr << "vartab: " << shown(output) << " not written: " << errors
                  << (errors == 1 ? " fault" : " faults") << " in " << shown(table_file) << '\n';
        return exit_findings;
    }

    vartab_text fn = {0, function.data()};
    vartab_set_function_name(table.table, &fn);
    set_table_version(table.table, version ? *version : rows_version(t.rows));
    vartab_text path = {0, const_cast<char*>(output.c_str())};
    if (vartab_write_source(table.table, &path) != 0)
        throw failure(output + ": cannot be written: " + write_refusal_text(output));
    return exit_ok;
}

} // namespace vtool
