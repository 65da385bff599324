// FILE as the editor knows it: what it held, which file it was when the editor opened it (held
// open from then on, so that its identity cannot pass to another file), and the one way the
// editor writes it. A save writes FILE (and a TABLE's --source) only while the
// path still names the file the editor opened (or last wrote), and replaces it without ever
// writing through a link put in its place.
#ifndef ORCARUTL_TOOLS_EDIT_FILE_GUARD_H
#define ORCARUTL_TOOLS_EDIT_FILE_GUARD_H

#include "platform/file_identity.h"

#include <optional>
#include <string>

namespace vedit {

// The contents of a regular file, or none when nothing is there; throws vtool::failure when
// something is there that is no regular file (a link included: it is not followed) or cannot
// be read.
std::optional<std::string> file_contents(const std::string& path);

// Why a save must not write the path, which named the file known when it was opened or last
// written: "PATH was replaced by a link or another file; save refused", or "" when it may go on
// (the file is still there, or nothing is, or a file appeared where none was).
std::string guard_refusal(const std::string& path, const platform::file_identity& known);

// Writes the bytes to the path (platform::replace_unfollowed) after guard_refusal passed;
// answers "" and holds the new file in held, or why it failed (the path as it was).
std::string write_guarded(const std::string& path, const std::string& bytes,
                          platform::held_file& held);

} // namespace vedit

#endif
