// The runs of a sweep, told together (run_sweep.cpp): one line per point with the swept inputs
// and every output after the last call, as text, JSON or CSV; and the plots of `vartab run`
// (run_plots.cpp).
#ifndef ORCARUTL_TOOLS_VARTAB_RUN_SWEEP_H
#define ORCARUTL_TOOLS_VARTAB_RUN_SWEEP_H

#include "tools/vartab/expect.h"
#include "tools/vartab/plot.h"
#include "tools/vartab/run_plan.h"
#include "tools/vartab/run_report.h"

#include <iosfwd>
#include <vector>

namespace vtool {

struct point_outcome {
    run_outcome outcome;
    std::vector<expect_check> checks; // when it ran
};

// The columns of a sweep: the swept inputs by path, then every output (IO Output Only or Both)
// that any point has, by path, in the order the points first show them.
struct sweep_table {
    std::vector<std::string> inputs;
    std::vector<run_slot> outputs;
    std::vector<std::vector<int32_t>> slot_of; // [point][output]: the slot in its result, or -1
};
sweep_table tabulate(const run_plan& plan, const std::vector<point_outcome>& points);

// "ran", "trouble", "crashed", "timed out", "ended by the model".
const char* outcome_word(run_outcome::kind_t kind);

void write_sweep_report(std::ostream& out, const run_report& heading, const run_plan& plan,
                        const sweep_table& table, const std::vector<point_outcome>& points,
                        run_format format);

// The plot of a sweep: the outputs against the first swept input (with a second sweep, one
// series per output and value of it); the outputs `y` names, or else every number that changes.
plot_data sweep_plot(const run_report& heading, const run_plan& plan, const sweep_table& table,
                     const std::vector<point_outcome>& points, const std::vector<std::string>& y);
// The plot of a run's calls: the variables against the call number (0 before the first); the
// variables `y` names, or else every number that changes.
plot_data calls_plot(const run_report& report, const std::vector<std::string>& y);
// Writes the plot to FILE; throws failure when it cannot be written.
void save_plot(const std::string& file, const plot_data& plot);

} // namespace vtool

#endif
