// The `edit` subcommand of the vartab tool.
#include "tools/edit/edit.h"
#include "tools/report/table_rows.h"
#include "tools/vartab/commands.h"

namespace vtool {

int run_edit(const std::string& file, bool open_browser, const std::optional<std::string>& source,
             const std::optional<std::string>& separator) {
    vedit::edit_options options{file, open_browser, source, std::nullopt};
    if (separator) options.separator = separator_of(*separator);
    return vedit::run_edit(options);
}

} // namespace vtool
