// One run of a model as the parent plans it (run_job) and how it came out (run_outcome): what
// run_jobs.h runs and run_end.cpp tells.
#ifndef ORCARUTL_TOOLS_VARTAB_RUN_OUTCOME_H
#define ORCARUTL_TOOLS_VARTAB_RUN_OUTCOME_H

#include "tools/vartab/run_child.h"
#include "tools/vartab/run_result.h"

#include <cstdint>
#include <string>

namespace vtool {

// Which library the run loads, for the hint a crash report gives about its last call.
enum library_kind { library_diagnostic, library_production, library_named };

struct run_job {
    child_request request; // without its tokens: run_jobs makes the files
    int64_t timeout_ms = 0; // 0: none
    double timeout_seconds = 0;
    bool capture = false; // the model's output into run_outcome::output, not standard error
    library_kind library = library_diagnostic;
};

struct run_outcome {
    enum kind_t { ran, trouble, crashed, timed_out, ended_by_model } kind = trouble;
    std::string message; // what went wrong, for all but ran (printed after "vartab: ")
    run_result result;   // ran
    std::string output;  // the model's output, when captured
    double seconds = 0;
    // The tool's exit status for this end (exit_ok for ran).
    int status() const;
};

} // namespace vtool

#endif
