// The parts of paths.h that the standard library does alike on every platform. Paths are UTF-8
// texts: they reach the file system as UTF-8 paths (on Windows a narrow path would take the
// ANSI code page).
#include "platform/paths.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {

std::filesystem::path fs_path(const std::string& s) {
    return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

std::string utf8_path(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

bool file_exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(fs_path(path), ignored);
}

void remove_tree(const std::string& dir) {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(fs_path(dir), ignored);
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream f(fs_path(path), std::ios::binary);
    f << text;
}

std::string read_file(const std::string& path) {
    std::ifstream f(fs_path(path), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace platform
