// vartab check FILE: the form check of a configuration source, and every row that fails its
// row check, as FILE:LINE: messages on the line where the row's value line starts.
//
// The library's form check answers the result of the last row only (the form of an editor,
// which reports one message at a time), so a form whose failing row is not the last would pass
// it. The tool judges the form by every row: it fails when any row fails.
#include "tools/report/texts.h"
#include "tools/vartab/commands.h"

#include <iostream>

namespace vtool {

int run_check(const std::string& file) {
    // The checks repair parent links as they go, so the per-row checks and the form check each
    // run on a table fresh from the file: each then sees the rows exactly as the file has them.
    table_owner rows(read_source_file(file));
    table_owner form(read_source_file(file));
    const std::vector<int> lines = value_line_numbers(file);

    const int32_t n = vartab_row_count(rows.table);
    const row_session session(rows.table);
    int32_t failing = 0;
    for (int32_t r = 0; r < n; r++) {
        const std::string message = take_text(vartab_session_check_row(session.get(), r));
        if (message.empty()) continue;
        failing++;
        const std::string name =
            take_text(vartab_session_cell_text(session.get(), VARTAB_COL_NAME, r));
        const size_t at = static_cast<size_t>(r);
        std::cout << file << ':' << (at < lines.size() ? lines[at] : 0) << ": row " << r + 1;
        if (!name.empty()) std::cout << " (" << name << ')';
        std::cout << ": " << one_line(message) << '\n';
    }
    const std::string result = take_text(vartab_check_form(form.table));
    if (n == 0) {
        std::cout << file << ": form check fails: " << one_line(result) << '\n';
        return exit_findings;
    }
    if (failing == 0 && result.empty()) {
        std::cout << file << ": form check passes (" << n << (n == 1 ? " row" : " rows") << ")\n";
        return exit_ok;
    }
    std::cout << file << ": form check fails (" << failing << " of " << n
              << (n == 1 ? " row" : " rows") << ")\n";
    return exit_findings;
}

} // namespace vtool
