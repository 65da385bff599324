// The child process of `vartab run` (run_child.cpp) and what the parent hands it: the request,
// in the wire form of wire.h, so that a child started afresh (Windows) and a fork (POSIX) take
// it the same way.
#ifndef ORCARUTL_TOOLS_VARTAB_RUN_CHILD_H
#define ORCARUTL_TOOLS_VARTAB_RUN_CHILD_H

#include "platform/trace.h"
#include "tools/vartab/run.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vtool {

// The shared page: the diagnostic library's last routine at offset 0 (platform/trace.h), the
// runner's mark at run_mark_offset, what the child was doing at run_phase_offset.
constexpr size_t run_page_size = 512;
constexpr size_t run_mark_offset = platform::trace_bytes;
constexpr size_t run_phase_offset = run_mark_offset + 1;
// The mark the runner leaves once it is done, whether the run was made or not: a child that
// ends without it was ended by the model's own code.
constexpr char run_done_mark = 'R';

// One run of a model, as the child makes it.
struct child_request {
    std::string library, model, config, registration;
    bool registration_given = false; // a missing routine is then an error, not a fallback
    std::string routine;
    int32_t iterations = 1;
    std::string block_file;              // empty: the default block
    std::vector<block_value> overrides;  // values set after the block file's (sweep points)
    std::string result_token, page_token; // platform::child_file, platform::shared_page (child.h)
};

std::string encode_request(const child_request& r);
// Throws failure for a text that is no whole request.
child_request decode_request(const std::string& text);

// The child's body for platform::start_child (platform/child.h): answers the exit status.
int run_child(const std::string& request);

} // namespace vtool

#endif
