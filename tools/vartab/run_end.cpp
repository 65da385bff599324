// Every way a child of `vartab run` ends, told as the tool reports it:
//
//   the runner's mark, exit 0      the run was made: its result
//   the runner's mark, other exit  the run could not be made: the result's message
//   ended at the time limit        "did not return within S s", the process tree ended
//   a signal or an exception       "crashed", with its name
//   no mark                        the model's own code ended the process (exit, STOP,
//                                  ERROR STOP, abort without a signal), with its status
//
// The messages of the last three name what the child was doing (the routine and the
// iteration) and the last library routine the model entered.
#include "tools/vartab/run_end.h"
#include "tools/vartab/commands.h"
#include "tools/vartab/value_text.h"

#include <cstdio>

namespace vtool {

namespace {

// ", in PHASE; its last library call was X", or what stands in for the call.
std::string where_it_was(const run_job& job, const child_account& a) {
    std::string s;
    if (!a.phase.empty()) s += ", in " + a.phase;
    if (!a.last_call.empty())
        s += "; its last library call was " + a.last_call;
    else if (job.library == library_production)
        s += "; run it with the diagnostic library to learn its last library call";
    else if (job.library == library_named)
        s += "; no library call was recorded (the diagnostic build records them)";
    else
        s += "; it had made no library call there";
    return s;
}

} // namespace

int run_outcome::status() const {
    switch (kind) {
    case ran:
        return exit_ok;
    case crashed:
        return exit_crashed;
    case timed_out:
        return exit_timed_out;
    case ended_by_model:
        return exit_ended_by_model;
    case trouble:
        break;
    }
    return exit_trouble;
}

run_outcome outcome_of(const run_job& job, const child_account& a) {
    run_outcome o;
    if (a.timed_out) {
        o.kind = run_outcome::timed_out;
        o.message = "the model did not return within the time limit of " +
                    short_text(job.timeout_seconds) + " s" + where_it_was(job, a) +
                    "; its processes were ended";
    } else if (a.end.crashed) {
        o.kind = run_outcome::crashed;
        o.message = "the model crashed: " + a.end.cause + where_it_was(job, a);
    } else if (!a.marked) {
        o.kind = run_outcome::ended_by_model;
        o.message = "the model ended its process itself with exit status " +
                    std::to_string(a.end.exit_code) + " (exit, STOP or ERROR STOP)" +
                    where_it_was(job, a);
    } else {
        try {
            o.result = decode_result(a.result);
        } catch (const failure& e) {
            o.message = std::string("the model's process handed back ") + e.what();
            return o;
        }
        if (!o.result.trouble.empty()) {
            o.message = o.result.trouble;
        } else if (a.end.exit_code != 0) {
            o.message = "the model's process ended with exit status " +
                        std::to_string(a.end.exit_code) + " after its run";
        } else {
            o.kind = run_outcome::ran;
        }
    }
    return o;
}

} // namespace vtool
