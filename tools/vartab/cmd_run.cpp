// vartab run: the parent's part. It reads the block file, plans the run (run_plan.cpp), runs it
// in a child process (run_jobs.cpp) and reports how it ended: the report on standard output and
// the mismatches of expected values on standard error when the model ran, what went wrong when
// it did not. A sweep runs one child per point, several at once, and prints one line per point.
#include "tools/report/texts.h"
#include "tools/vartab/commands.h"
#include "tools/vartab/run_jobs.h"
#include "tools/vartab/run_sweep.h"

#include <iostream>
#include <map>

namespace vtool {

namespace {

run_report heading_of(const run_plan& plan, const block_spec& block) {
    run_report h;
    h.model = file_name(plan.request.model);
    h.routine = plan.request.routine;
    h.config = plan.request.config;
    h.block = &block;
    return h;
}

int run_once(const run_options& o, const block_spec& block, const run_plan& plan) {
    run_outcome outcome;
    run_jobs(plan_jobs(plan, false), 1, [&](size_t, run_outcome&& x) { outcome = std::move(x); });
    if (outcome.kind != run_outcome::ran) {
        std::cerr << "vartab: " << shown(outcome.message) << '\n';
        return outcome.status();
    }
    const std::vector<expect_check> checks = check_expected(block, outcome.result);
    run_report report = heading_of(plan, block);
    report.result = &outcome.result;
    report.checks = &checks;
    write_run_report(std::cout, report, o.format);
    std::cout.flush();
    for (const expect_check& c : checks)
        if (!c.passed) std::cerr << shown(c.mismatch) << '\n';
    if (!o.plot.empty()) save_plot(o.plot, calls_plot(report, o.plot_y));
    return failed_checks(checks) > 0 ? exit_findings : exit_ok;
}

// The first point runs alone: a run that cannot be made there (a model that cannot be loaded, a
// name the configuration lacks) is the sweep's trouble. Then the others run at once; each
// point's output goes to standard error in point order, and what went wrong at a point (or
// which expected values failed there) follows it.
int run_sweep(const run_options& o, const block_spec& block, const run_plan& plan) {
    std::vector<run_job> jobs = plan_jobs(plan, true);
    std::vector<point_outcome> points(jobs.size());
    std::vector<bool> ended(jobs.size(), false);
    size_t told = 0;
    const auto tell = [&](size_t p) {
        const point_outcome& x = points[p];
        std::cerr << x.outcome.output;
        const std::string where = "point " + std::to_string(p + 1) + " (" +
                                  point_text(plan.sweeps, plan.points[p]) + "): ";
        if (x.outcome.kind != run_outcome::ran)
            std::cerr << "vartab: " << shown(where + x.outcome.message) << '\n';
        for (const expect_check& c : x.checks)
            if (!c.passed) std::cerr << shown(where + c.mismatch) << '\n';
    };
    const auto done = [&](size_t i, run_outcome&& x) {
        points[i].outcome = std::move(x);
        if (points[i].outcome.kind == run_outcome::ran)
            points[i].checks = check_expected(block, points[i].outcome.result);
        ended[i] = true;
        while (told < ended.size() && ended[told])
            tell(told++);
    };
    std::vector<run_job> first = {jobs.front()};
    first.front().capture = false;
    run_jobs(first, 1, [&](size_t, run_outcome&& x) {
        if (x.kind == run_outcome::trouble) throw failure(x.message);
        done(0, std::move(x));
    });
    jobs.erase(jobs.begin());
    run_jobs(jobs, o.jobs > 0 ? static_cast<size_t>(o.jobs) : default_parallel(),
             [&](size_t i, run_outcome&& x) { done(i + 1, std::move(x)); });
    const sweep_table table = tabulate(plan, points);
    const run_report heading = heading_of(plan, block);
    write_sweep_report(std::cout, heading, plan, table, points, o.format);
    std::cout.flush();
    if (!o.plot.empty()) save_plot(o.plot, sweep_plot(heading, plan, table, points, o.plot_y));
    int status = exit_ok;
    for (const point_outcome& p : points) {
        if (p.outcome.kind != run_outcome::ran) return p.outcome.status();
        if (failed_checks(p.checks) > 0) status = exit_findings;
    }
    return status;
}

} // namespace

int run_model(const run_options& o) {
    const block_spec block = o.block.empty() ? default_block() : read_block_file(o.block);
    const library_choice library = find_library(o.production, o.library);
    const run_plan plan = make_plan(o.settings, block.run, block, o.block, library, 0);
    return plan.sweeps.empty() ? run_once(o, block, plan) : run_sweep(o, block, plan);
}

} // namespace vtool
