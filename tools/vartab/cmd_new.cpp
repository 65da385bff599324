// vartab new TABLE -o FILE: a configuration source from a TABLE file. Every field goes through
// the cell setter that the editor uses; the file is written only when no cell was refused and
// every row passes its check, so the source holds exactly the rows the TABLE file describes.
#include "tools/report/texts.h"
#include "tools/vartab/commands.h"

#include <iostream>

namespace vtool {

namespace {

constexpr size_t source_name_max = 16;

const char* const column_names[5] = {"name", "type", "dimension", "depth", "io"};

bool is_dimension_text(const std::string& text) {
    for (const vartab_code_text& d : vartab_dimension_codes)
        if (text == d.text) return true;
    return false;
}

} // namespace

int run_new(const std::string& table_file, const std::string& output,
            const std::optional<std::string>& name, const std::optional<int32_t>& version) {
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

    std::vector<std::string> problems;
    const std::vector<table_line> lines = read_table_file(table_file, problems);
    table_owner table(vartab_create(0));
    if (table.table == 0) throw failure("out of memory");

    const auto where = [&](int line) { return table_file + ":" + std::to_string(line) + ": "; };
    for (size_t i = 0; i < lines.size(); i++) {
        const int32_t r = static_cast<int32_t>(i);
        if (vartab_insert_row(table.table, r) != r) throw failure("out of memory");
        for (int32_t c = 0; c < 5; c++) {
            std::string text = lines[i].fields[static_cast<size_t>(c)];
            // The source keeps 16 characters of a name; a longer one would come back cut (and
            // might then repeat another row's name).
            if (c == VARTAB_COL_NAME && text.size() > source_name_max)
                problems.push_back(where(lines[i].line) + "name \"" + text +
                                   "\": longer than 16 characters, which the source cannot hold");
            // Names are kept in upper case (the cell setter upper-cases the name column), so a
            // name in the dimension column is upper-cased to find its row.
            if (c == VARTAB_COL_DIMENSION && !is_dimension_text(text)) text = upper_case(text);
            vartab_text value = {0, text.data()};
            const std::string message = take_text(vartab_set_cell(table.table, c, r, &value));
            if (!message.empty())
                problems.push_back(where(lines[i].line) + column_names[c] + " \"" +
                                   lines[i].fields[static_cast<size_t>(c)] +
                                   "\": " + one_line(message));
        }
    }
    for (size_t i = 0; i < lines.size(); i++) {
        const int32_t r = static_cast<int32_t>(i);
        const std::string message = take_text(vartab_check_row(table.table, r));
        if (!message.empty())
            problems.push_back(where(lines[i].line) + "row " + std::to_string(r + 1) + ": " +
                               one_line(message));
    }
    const std::string form = take_text(vartab_check_form(table.table));
    if (problems.empty() && !form.empty()) problems.push_back(table_file + ": " + one_line(form));

    if (!problems.empty()) {
        for (const std::string& p : problems)
            std::cerr << p << '\n';
        std::cerr << "vartab: " << output << " not written: the form check fails\n";
        return exit_findings;
    }

    vartab_text fn = {0, function.data()};
    vartab_set_function_name(table.table, &fn);
    if (version) set_table_version(table.table, *version);
    vartab_text path = {0, const_cast<char*>(output.c_str())};
    if (vartab_write_source(table.table, &path) != 0) throw failure(output + ": cannot be written");
    return exit_ok;
}

} // namespace vtool
