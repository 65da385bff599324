// FILE read, judged and written by the editor (file_guard.h): its contents, whether the path still
// names the file opened, and the one write that replaces it.
#include "tools/edit/file_guard.h"

#include "platform/paths.h"
#include "tools/report/layout.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vedit {

std::optional<std::string> file_contents(const std::string& path) {
    const platform::file_identity id = platform::identify(path);
    if (id.kind == platform::file_kind::absent) return std::nullopt;
    if (id.kind == platform::file_kind::link) throw vtool::failure(path + ": is a link");
    // Only a regular file is read: a FIFO or a device at FILE would block or never end.
    std::error_code ec;
    if (std::filesystem::is_directory(platform::fs_path(path), ec))
        throw vtool::failure(path + ": is a directory");
    if (id.kind != platform::file_kind::regular)
        throw vtool::failure(path + ": not a regular file");
    vtool::require_readable(path);
    std::ifstream in(platform::fs_path(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw vtool::failure(path + ": read error");
    return text.str();
}

std::string guard_refusal(const std::string& path, const platform::file_identity& known) {
    const platform::file_identity now = platform::identify(path);
    const bool same = now.kind == platform::file_kind::absent ||
                      (now.kind == platform::file_kind::regular &&
                       (known.kind == platform::file_kind::absent || now.same_file(known)));
    return same ? "" : path + " was replaced by a link or another file; save refused";
}

std::string write_guarded(const std::string& path, const std::string& bytes,
                          platform::held_file& held) {
    std::string why;
    // Let go for the move: Windows (and wine) refuse to replace a file that is held open.
    held.release();
    const platform::file_identity made = platform::replace_unfollowed(path, bytes, why);
    held.hold(path);
    if (made.kind == platform::file_kind::absent)
        return why.empty() ? "it could not be written" : why;
    return "";
}

} // namespace vedit
