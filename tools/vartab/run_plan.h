// The plan of a model's runs: which library, model, routines, calls, time limit and sweep, from
// the command line, the block file's "run" member and the defaults (run_plan.cpp).
#ifndef ORCARUTL_TOOLS_VARTAB_RUN_PLAN_H
#define ORCARUTL_TOOLS_VARTAB_RUN_PLAN_H

#include "tools/vartab/run_outcome.h"
#include "tools/vartab/sweep.h"

#include <string>
#include <vector>

namespace vtool {

// The library to load: the one named (library_named), or the diagnostic or production build
// beside the tool, as installed or as built. Throws failure naming where it looked.
struct library_choice {
    std::string path;
    library_kind kind = library_diagnostic;
};
library_choice find_library(bool production, const std::string& library);

struct run_plan {
    child_request request; // library, model, routines, calls, block file
    library_kind library = library_diagnostic;
    double timeout = 0; // seconds; 0: none
    std::vector<sweep_axis> sweeps;
    std::vector<std::vector<size_t>> points; // one of no values without sweeps
};

// The plan: what `first` gives wins over what `second` gives, then the defaults (timeout:
// default_timeout). Throws failure for a model that neither names, a bad sweep, or an
// expected value after a call the run does not make.
run_plan make_plan(const run_settings& first, const run_settings& second, const block_spec& block,
                   const std::string& block_file, const library_choice& library,
                   double default_timeout);
// One job per point; the model's output captured when asked.
std::vector<run_job> plan_jobs(const run_plan& plan, bool capture);
// The model's file name, as reports name it.
std::string file_name(const std::string& path);

} // namespace vtool

#endif
