// Paths, directories and whole files as the tools and the tests meet them (the library's own
// files are in files.h). paths.cpp holds what the standard library does alike everywhere;
// paths_posix.cpp and paths_windows.cpp the rest.
#ifndef ORCARUTL_PLATFORM_PATHS_H
#define ORCARUTL_PLATFORM_PATHS_H

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

namespace platform {

// The directory of the running program, or "" when it cannot be told.
std::string program_directory();
// Whether a regular file is there (a directory or a device is not one).
bool regular_file_exists(const std::string& path);
// Whether anything is there.
bool file_exists(const std::string& path);

// A fresh empty directory below the system's temporary directory; removed with its files by
// remove_tree.
std::string make_temp_dir(const char* prefix);
void remove_tree(const std::string& dir);

// A new directory (answers false when it could not be made), and a path as the platform's file
// functions take it beyond their usual length limit: itself on POSIX systems, the full path in
// its long form ("\\?\C:\...") on Windows.
bool make_directory(const std::string& path);
std::string native_path(const std::string& path);
// The number of regular files in a directory (of any path length).
size_t regular_files_in(const std::string& dir);
// The null device: "/dev/null", or "NUL".
extern const char* const null_device;

// Opens a file by its UTF-8 path with fopen's modes; null with errno set when it cannot.
FILE* open_file(const std::string& path, const char* mode);
// A UTF-8 path as the standard library's file functions and streams take it (on Windows a
// narrow path would be read in the ANSI code page), and such a path as UTF-8 again.
std::filesystem::path fs_path(const std::string& path);
std::string utf8_path(const std::filesystem::path& path);

// Whole files as bytes; read_file answers "" for a file that cannot be read.
void write_file(const std::string& path, const std::string& text);
std::string read_file(const std::string& path);

} // namespace platform

#endif
