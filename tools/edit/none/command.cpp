// The `edit` subcommand of a vartab tool built without the editor's packages.
#include "tools/vartab/commands.h"

namespace vtool {

int run_edit(const std::string&, bool, const std::optional<std::string>&,
             const std::optional<std::string>&) {
    throw failure("edit is not part of this build: it needs Boost's headers and nlohmann-json "
                  "(Debian: libboost-dev nlohmann-json3-dev) when the tool is built");
}

} // namespace vtool
