// The case files of `vartab test`.
#include "tools/vartab/test_cases.h"

#include "platform/paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vtool {

namespace {

namespace fs = std::filesystem;

// Paths as UTF-8 on every platform (on Windows a narrow path would take the ANSI code page),
// written with '/'.
std::string text_of(const fs::path& p) {
    // generic_u8string yields char8_t characters in C++20, so the bytes are copied one by one into
    // a plain std::string.
    const std::u8string s = p.generic_u8string();
    return std::string(s.begin(), s.end());
}

} // namespace

// Arguments keep their given order and only the files found below one directory are sorted among
// themselves. Nothing removes duplicates, so a file named twice, or named and also found below a
// directory, is listed twice.
std::vector<std::string> case_files(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        std::error_code ec;
        const fs::path p = platform::fs_path(arg);
        if (fs::is_directory(p, ec)) {
            std::vector<std::string> found;
            for (fs::recursive_directory_iterator it(p, ec), end; !ec && it != end;
                 it.increment(ec))
                if (it->is_regular_file(ec) && it->path().extension() == ".json")
                    found.push_back(text_of(it->path()));
            // A failed open or increment ends the loop through ec, so the error has to be looked
            // at here, before a partial list could pass as complete.
            if (ec) throw failure(arg + ": " + ec.message());
            // Directory iteration has no specified order; sorting makes the order of the cases
            // repeatable.
            std::sort(found.begin(), found.end());
            if (found.empty()) throw failure(arg + ": no block files (*.json) in this directory");
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(p, ec)) {
            files.push_back(arg);
        } else if (fs::exists(p, ec)) {
            throw failure(arg + ": is not a regular file");
        } else {
            throw failure(arg + ": No such file or directory");
        }
    }
    return files;
}

} // namespace vtool
