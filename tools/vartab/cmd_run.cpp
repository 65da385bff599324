// vartab run: the parent's part. It reads the block file, finds the library, starts the child
// (run_child.cpp) and reports how it ended: the report on standard output when the model ran,
// the crash with the last library call when it did not.
#include "platform/paths.h"
#include "platform/shared_library.h"
#include "tools/report/texts.h"
#include "tools/vartab/run_child.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#ifndef ORCARUTL_LIBDIR_FROM_BINDIR
#error "ORCARUTL_LIBDIR_FROM_BINDIR must be defined by the build"
#endif

namespace vtool {

namespace {

// The library to load: the one named, or the diagnostic (or production) build beside the tool
// as installed (bin/ and lib/orcarutl/diagnostic/) or as built (tools/ and diagnostic/).
std::string find_library(const run_options& o) {
    if (!o.library.empty()) {
        require_readable(o.library);
        return o.library;
    }
    const std::string dir = platform::program_directory();
    const std::string file = platform::library_file_name;
    const std::string installed = dir + "/" + ORCARUTL_LIBDIR_FROM_BINDIR;
    const std::vector<std::string> candidates =
        o.production ? std::vector<std::string>{installed + "/" + file, dir + "/../" + file}
                     : std::vector<std::string>{installed + "/orcarutl/diagnostic/" + file,
                                                dir + "/../diagnostic/" + file};
    for (const std::string& c : candidates)
        if (platform::regular_file_exists(c)) return c;
    throw failure(std::string("cannot find the ") + (o.production ? "production" : "diagnostic") +
                  " library " + file + " (looked in " + candidates[0] + " and " + candidates[1] +
                  "); name it with --library");
}

std::string page_text(const platform::shared_page& page, size_t offset, size_t size) {
    if (page.bytes == nullptr) return "";
    return std::string(page.bytes + offset, strnlen(page.bytes + offset, size));
}

} // namespace

int run_model(const run_options& o) {
    require_readable(o.model);
    const block_spec block = o.block.empty() ? block_spec{} : read_block_file(o.block);

    run_child_context c;
    c.options = &o;
    c.block = &block;
    c.library = find_library(o);
    c.page = platform::share_page(platform::trace_environment, run_page_size);
    c.result = std::tmpfile();
    if (c.result == nullptr) throw failure("cannot make a temporary file for the report");

    const platform::child_end end = platform::run_in_child(run_child, &c);
    if (end.crashed) {
        const std::string phase =
            page_text(c.page, run_phase_offset, run_page_size - run_phase_offset);
        const std::string last = page_text(c.page, 0, run_phase_offset);
        std::string message = "vartab: the model crashed: " + end.cause;
        if (!phase.empty()) message += ", in " + phase;
        if (!last.empty())
            message += "; its last library call was " + last;
        else if (o.production || c.page.bytes == nullptr)
            message += "; run it with the diagnostic library to learn its last library call";
        else if (!o.library.empty())
            message += "; no library call was recorded (the diagnostic build records them)";
        else
            message += "; it had made no library call there";
        std::cerr << shown(message) << '\n';
        std::fclose(c.result);
        return exit_crashed;
    }
    if (end.exit_code != 0) {
        std::fclose(c.result);
        return end.exit_code;
    }
    std::rewind(c.result);
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, c.result)) > 0)
        std::cout.write(buf, static_cast<std::streamsize>(n));
    std::fclose(c.result);
    std::cout.flush();
    return exit_ok;
}

} // namespace vtool
