// The `edit` subcommand of the vartab tool.
#include "tools/edit/edit.h"
#include "tools/vartab/commands.h"

namespace vtool {

int run_edit(const std::string& file, bool open_browser) {
    return vedit::run_edit({file, open_browser});
}

} // namespace vtool
