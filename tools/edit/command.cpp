// The `edit` subcommand of the vartab tool.
#include "tools/edit/edit.h"
#include "tools/edit/table_format.h"
#include "tools/report/table_rows.h"
#include "tools/report/texts.h"
#include "tools/vartab/commands.h"

#include <iostream>

namespace vtool {

int run_edit(const std::string& file, bool open_browser, const std::optional<std::string>& source,
             const std::optional<std::string>& separator) {
    vedit::edit_options options{file, open_browser, source, std::nullopt};
    if (separator) options.separator = separator_of(*separator);
    try {
        return vedit::run_edit(options);
    } catch (const vedit::table_not_opened& e) {
        // Each fault on a line of its own, as `vartab new` prints them.
        for (const std::string& fault : e.faults)
            std::cerr << shown(fault) << '\n';
        throw failure(e.verdict);
    }
}

} // namespace vtool
