// How a child of `vartab run` ended, as the parent tells it (run_end.cpp).
#ifndef ORCARUTL_TOOLS_VARTAB_RUN_END_H
#define ORCARUTL_TOOLS_VARTAB_RUN_END_H

#include "platform/child.h"
#include "tools/vartab/run_outcome.h"

#include <string>

namespace vtool {

// What the parent knows once a child is gone.
struct child_account {
    platform::child_end end;
    bool timed_out = false; // the parent ended it at its time limit
    bool marked = false;    // the runner left its mark: the child's own code ended it
    std::string phase;      // what the child was doing (the page)
    std::string last_call;  // the last library routine the model entered (the page)
    std::string result;     // the result file's text
};

run_outcome outcome_of(const run_job& job, const child_account& account);

} // namespace vtool

#endif
