// Runs of a model, each in a child process, several at once: the parent's side of `vartab run`
// and `vartab test` (run_jobs.cpp). A run that crashes, overruns its time, ends its process
// itself or cannot be made is told as such (run_end.cpp), never the end of the others.
#ifndef ORCARUTL_TOOLS_VARTAB_RUN_JOBS_H
#define ORCARUTL_TOOLS_VARTAB_RUN_JOBS_H

#include "tools/vartab/run_outcome.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vtool {

// Runs every job, at most `parallel` at once (at least 1); done(i, outcome) is called for each
// as it ends, in the order they end (a job that cannot be started ends at once, as trouble).
void run_jobs(const std::vector<run_job>& jobs, size_t parallel,
              const std::function<void(size_t, run_outcome&&)>& done);

// The processors of the machine, at least 1: the default number of runs at once.
size_t default_parallel();

} // namespace vtool

#endif
