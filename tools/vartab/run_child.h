// The child process of `vartab run` (run_child.cpp) and what the parent hands it.
#ifndef ORCARUTL_TOOLS_VARTAB_RUN_CHILD_H
#define ORCARUTL_TOOLS_VARTAB_RUN_CHILD_H

#include "platform/process.h"
#include "platform/trace.h"
#include "tools/vartab/commands.h"
#include "tools/vartab/run.h"

#include <cstdio>

namespace vtool {

// The shared page: the diagnostic library's last routine at offset 0 (platform/trace.h), what
// the child was doing at run_phase_offset.
constexpr size_t run_page_size = 256;
constexpr size_t run_phase_offset = platform::trace_bytes;

struct run_child_context {
    const run_options* options = nullptr;
    const block_spec* block = nullptr;
    std::string library;
    platform::shared_page page;
    FILE* result = nullptr; // the report goes here
};

// The child's body for platform::run_in_child: answers the exit status.
int run_child(void* context);

} // namespace vtool

#endif
