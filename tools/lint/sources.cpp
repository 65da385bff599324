// Reading the model sources for the lint: each file's language from its extension, INCLUDE
// files found beside the including file or in the directories given, then the scan and the
// checks (lint.h).
#include "tools/lint/lint.h"

#include "platform/paths.h"

#include <filesystem>

namespace vlint {

namespace {

// The language of a file from its extension: false when the extension names none.
bool form_of(const std::string& path, const lint_options& o, source_form& form) {
    const std::string ext = std::filesystem::path(path).extension().string();
    // Compared before the extension is lowered, and returned from at once, so a forced Fortran
    // form never changes how these files are read.
    static const char* const c[] = {".c", ".cc", ".cpp", ".cxx", ".c++", ".C",
                                    ".h", ".hh", ".hpp", ".hxx", ".h++"};
    for (const char* e : c)
        if (ext == e) {
            form = source_form::c;
            return true;
        }
    static const char* const fixed[] = {".f", ".for", ".ftn", ".f77", ".fpp"};
    static const char* const free[] = {".f90", ".f95", ".f03", ".f08", ".f18"};
    std::string lower = ext;
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    // The loops only record a match, because the forced form below can still replace it.
    bool known = false;
    for (const char* e : fixed)
        if (lower == e) {
            form = source_form::fixed;
            known = true;
        }
    for (const char* e : free)
        if (lower == e) {
            form = source_form::free;
            known = true;
        }
    // Applies to unknown extensions as well, so with a forced form no file is turned away for its
    // extension.
    if (o.form_forced) {
        form = o.fortran_form;
        return true;
    }
    return known;
}

bool find_include(const std::string& name, const std::string& from, const lint_options& o,
                  std::string& path, std::string& text, std::string& message) {
    namespace fs = std::filesystem;
    // The order decides which file wins when several directories hold the same name: the including
    // file's own directory comes first, then include_dirs as given.
    std::vector<std::string> dirs{platform::utf8_path(platform::fs_path(from).parent_path())};
    for (const std::string& d : o.include_dirs)
        dirs.push_back(d);
    for (const std::string& d : dirs) {
        // Joined as written, so that the findings name the file as the user names it.
        const std::string p = d.empty() || platform::fs_path(name).is_absolute() ? name
                              : d.back() == '/' || d.back() == '\\'              ? d + name
                                                                                 : d + "/" + name;
        // With an error code, exists reports a failure as false instead of throwing, and the
        // search goes on to the next directory.
        std::error_code ec;
        if (!fs::exists(platform::fs_path(p), ec)) continue;
        path = p;
        try {
            // The first file that exists settles the search. If reading it fails, later
            // directories are not tried, and the message tells why.
            text = vtool::read_text_file(path);
        } catch (const vtool::failure& e) {
            message = e.what();
            return false;
        }
        return true;
    }
    message = "the file is not found beside " + from +
              (o.include_dirs.empty() ? "" : " nor in the directories given with -I");
    return false;
}

} // namespace

lint_report lint_sources(const std::vector<std::string>& paths,
                         const std::vector<vtool::declared_row>& rows, const lint_options& o) {
    scan_result scan;
    scan_options so;
    so.fixed_line_length = o.fixed_line_length;
    // The callback holds o by reference, which is sound because so and every scan that uses it end
    // within this function.
    so.include = [&](const std::string& name, const std::string& from, std::string& path,
                     std::string& text, std::string& message) {
        return find_include(name, from, o, path, text, message);
    };
    // All sources add to one scan result, in the order given. A source that fails becomes a
    // problem and the loop goes on, so the others are still checked.
    for (const std::string& path : paths) {
        if (!form_of(path, o, so.form)) {
            // A file that was not scanned is still listed, and its problem has the position 0, 0
            // because it concerns no line.
            scan.files.push_back(path);
            scan.problems.push_back({path,
                                     {},
                                     "the language is not known from the file's extension (a "
                                     "Fortran source: give --fixed-form or --free-form)"});
            continue;
        }
        std::string text;
        try {
            text = vtool::read_text_file(path);
        } catch (const vtool::failure& e) {
            scan.files.push_back(path);
            const std::string m = e.what();
            // The finding carries the path itself, so a leading "PATH: " is cut from the message:
            // for "a.f", "a.f: no access" becomes "no access". A message without that prefix is
            // kept whole.
            const bool named = m.compare(0, path.size() + 2, path + ": ") == 0;
            scan.problems.push_back({path, {}, named ? m.substr(path.size() + 2) : m});
            continue;
        }
        scan_source_text(path, text, so, scan);
    }
    return lint_scan(scan, rows, o);
}

} // namespace vlint
