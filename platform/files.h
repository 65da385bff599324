// Files as the library reads and writes them (the authoring layer's source reader and writer):
// a source opened for reading, and a file replaced as a whole in one step. files_posix.cpp and
// files_windows.cpp implement it; library code, so C-like: no exceptions, no STL.
//
// Paths are UTF-8 texts on every platform. Files are read and written as bytes: a source written
// on Windows has the same LF line ends as one written on Linux, and both read alike.
#ifndef ORCARUTL_PLATFORM_FILES_H
#define ORCARUTL_PLATFORM_FILES_H

#include <cstdint>
#include <cstdio>

namespace platform {

// Opens an existing regular file of at most max_bytes bytes for reading; null when it cannot be
// opened, or is a device, a pipe or anything else whose reading might never end, or is longer.
// Opening never waits (a pipe without a writer is refused at once).
FILE* open_file_for_reading(const char* path, int64_t max_bytes);

// Fills a stream; answers false when it could not write everything.
typedef bool (*file_filler)(FILE* f, void* context);

// Replaces the file at path as a whole. fill writes the new contents into a fresh temporary file
// in the target's directory; only when it answers true and every write, the flush to the device
// and the close succeeded is the temporary moved over the target in one step. Otherwise the
// temporary is removed and an existing target is left as it was. A target that exists but is not
// a regular file that may be replaced (a directory, a device, a read-only file, on Windows one
// that another program holds open) is refused before anything is written, and fill is not
// called. Answers true when the target now holds what fill wrote.
bool replace_file(const char* path, file_filler fill, void* context);

// Why a file could not be written at path, as the system tells it afterwards: the target is a
// directory, its file system is mounted read-only, the caller may not write the target or its
// directory, the file system has no room left, or the directory does not exist. write_refused_other
// when none of these holds.
enum write_refusal {
    write_refused_other = 0,
    write_refused_directory,
    write_refused_read_only,
    write_refused_permission,
    write_refused_no_space,
    write_refused_no_directory
};
write_refusal why_not_written(const char* path);

} // namespace platform

#endif
