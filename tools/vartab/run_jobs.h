// Runs of a model, each in a child process, several at once: the parent's side of `vartab run`
// and `vartab test`. A run that crashes, overruns its time, ends its process itself or cannot
// be made is told as such (run_end.cpp), never the end of the others.
#ifndef ORCARUTL_TOOLS_VARTAB_RUN_JOBS_H
#define ORCARUTL_TOOLS_VARTAB_RUN_JOBS_H

#include "tools/vartab/run_child.h"
#include "tools/vartab/run_result.h"

#include <cstdint>
#include <functional>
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

// Runs every job, at most `parallel` at once (at least 1); done(i, outcome) is called for each
// as it ends, in the order they end. Throws failure only for what stops every run (no child
// process can be started at all).
void run_jobs(const std::vector<run_job>& jobs, size_t parallel,
              const std::function<void(size_t, run_outcome&&)>& done);

// The processors of the machine, at least 1: the default number of runs at once.
size_t default_parallel();

} // namespace vtool

#endif
