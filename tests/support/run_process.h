// Running a program as a user would: a child process with its own standard output and standard
// error, both captured, and its exit status.
#ifndef ORCARUTL_TESTS_SUPPORT_RUN_PROCESS_H
#define ORCARUTL_TESTS_SUPPORT_RUN_PROCESS_H

#include <string>
#include <vector>

struct process_result {
    int status = -1; // the exit status; -1 when the program could not run or was killed
    std::string out, err;
};

// Runs argv[0] (a path) with the arguments, in the directory cwd when it is not empty.
process_result run_process(const std::vector<std::string>& argv, const std::string& cwd = "");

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

// Whole files as text; read_file answers "" for a file that cannot be read.
void write_file(const std::string& path, const std::string& text);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

#endif
