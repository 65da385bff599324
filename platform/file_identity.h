// A file known by what it is, not by its name: the identity of what a path names now (the
// device and inode on POSIX, the volume and file index on Windows), judged without following a
// link at the path's last component, and a whole-file replacement that never writes through
// such a link. For a tool that must write one file and nothing else (the editor's FILE), even
// when someone puts a link or another file in its place. file_identity_posix.cpp and
// file_identity_windows.cpp implement it.
#ifndef ORCARUTL_PLATFORM_FILE_IDENTITY_H
#define ORCARUTL_PLATFORM_FILE_IDENTITY_H

#include <cstdint>
#include <string>

namespace platform {

enum class file_kind { absent, regular, link, other };

struct file_identity {
    file_kind kind = file_kind::absent;
    uint64_t device = 0, file = 0; // for a regular file

    // The same regular file.
    bool same_file(const file_identity& o) const {
        return kind == file_kind::regular && o.kind == file_kind::regular && device == o.device &&
               file == o.file;
    }
};

// What the path names now; a link at its last component is a link, whatever it points to (a
// link in a directory above it is followed).
file_identity identify(const std::string& path);

// A regular file held: its identity stays its own while it is held. On POSIX it is held open
// (for nothing but reading, so that others may still write, rename or delete it), since the
// system hands the number of a deleted file to a new one only once nobody holds it open; on
// Windows identities are not handed on, and nothing is held open.
class held_file {
  public:
    held_file() = default;
    ~held_file();
    held_file(const held_file&) = delete;
    held_file& operator=(const held_file&) = delete;
    // Holds what the path names now (not through a link); answers its identity, and holds
    // nothing when that is no regular file.
    file_identity hold(const std::string& path);
    const file_identity& identity() const { return identity_; }
    void release();

  private:
    std::intptr_t handle_ = -1;
    file_identity identity_;
};

// Replaces the file at path by the bytes as a whole: a fresh temporary in its directory, written
// and flushed to the device, then moved over the path in one step. The move replaces whatever
// the last component is (a link is replaced, its target untouched) and never writes through
// it. A regular file there lends the new one its permissions. Answers the identity of the file
// now at path, or kind absent when nothing was replaced (the path is then as it was; why says
// what failed).
file_identity replace_unfollowed(const std::string& path, const std::string& bytes,
                                 std::string& why);

} // namespace platform

#endif
