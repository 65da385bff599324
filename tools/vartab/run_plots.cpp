// What the plots of `vartab run` show: the values of the report (sweep_plot: after the last
// call at each point; calls_plot: after each call), with the texts the CSV prints.
#include "tools/vartab/run_sweep.h"

#include <cmath>
#include <sstream>

namespace vtool {

namespace {

bool is_number(const run_slot& s) {
    return s.kind == VARTAB_TYPE_INTEGER || s.kind == VARTAB_TYPE_REAL;
}

// Call it only for slots that pass is_number, since every kind but Integer is read as a Real.
double number_of(const run_slot& s, const run_value& v) {
    return s.kind == VARTAB_TYPE_INTEGER ? static_cast<double>(v.integer) : v.real;
}

// An empty y chooses nothing here, though to the plots it means the default choice, so both
// callers test y.empty() themselves.
bool chosen(const std::string& path, const std::vector<std::string>& y) {
    for (const std::string& name : y)
        if (path_is_named(path, name)) return true;
    return false;
}

// Whether the values differ anywhere (NaN counts as a value of its own).
bool changes(const std::vector<double>& v) {
    // Comparing with the first value is enough: if none differs from it, they are all the same. 1
    // then NaN is a change, NaN then NaN is not, and fewer than two values never change.
    for (size_t i = 1; i < v.size(); i++)
        if (v[i] != v[0] && !(std::isnan(v[i]) && std::isnan(v[0]))) return true;
    return false;
}

// The label of a series with its unit, and the y axis's label: the unit all series share.
void label_units(plot_data& p, const block_spec& b, const std::vector<std::string>& paths) {
    // paths[k] must be the path of p.series[k], so the callers push to both together.
    std::string common;
    bool same = !paths.empty();
    for (size_t k = 0; k < paths.size(); k++) {
        const std::string u = unit_of(b.units, paths[k]);
        if (k == 0) common = u;
        // Two series in bar give the axis "value (bar)" and plain labels. One in bar and one in K
        // give the axis "value", and each label carries its own unit. When none has a unit, they
        // count as the same and nothing is added.
        same = same && u == common;
    }
    p.y_label = same && !common.empty() ? "value (" + common + ")" : "value";
    for (size_t k = 0; k < p.series.size(); k++) {
        const std::string u = unit_of(b.units, paths[k]);
        if (!same && !u.empty()) p.series[k].label += " (" + u + ")";
    }
}

// Callers pass every number of the report, not just those drawn, so a constant can be named; a
// Char variable is refused like an unknown name.
void refuse_unknown(const std::vector<std::string>& y, const std::vector<std::string>& paths) {
    for (const std::string& name : y) {
        bool found = false;
        for (const std::string& p : paths)
            found = found || path_is_named(p, name);
        if (!found) throw failure("--y " + name + ": no variable of the report that numbers has this name");
    }
}

} // namespace

// Needs at least one sweep: the first is the x axis. points[q], t.slot_of[q] and plan.points[q]
// must all speak of the same point.
plot_data sweep_plot(const run_report& h, const run_plan& plan, const sweep_table& t,
                     const std::vector<point_outcome>& points, const std::vector<std::string>& y) {
    plot_data p;
    const sweep_axis& xa = plan.sweeps[0];
    const std::string unit = unit_of(h.block->units, t.inputs[0]);
    p.title = h.model + ": " + h.routine + " over " + t.inputs[0];
    p.x_label = t.inputs[0] + (unit.empty() ? "" : " (" + unit + ")");
    for (size_t i = 0; i < xa.values.size(); i++) {
        p.x.push_back(xa.values[i]);
        p.x_text.push_back(sweep_value(xa, i).value.text);
    }
    // Series per output, and with a second sweep per value of it too.
    const size_t groups = plan.sweeps.size() > 1 ? plan.sweeps[1].values.size() : 1;
    // `numbered` gets each numeric output once, for refuse_unknown; `paths` gets one entry per
    // series drawn, so in a grid a path can occur several times.
    std::vector<std::string> numbered, paths;
    for (size_t o = 0; o < t.outputs.size(); o++) {
        const run_slot& s = t.outputs[o];
        if (!is_number(s)) continue;
        numbered.push_back(s.path);
        if (!y.empty() && !chosen(s.path, y)) continue;
        for (size_t g = 0; g < groups; g++) {
            plot_series series;
            series.label = s.path;
            if (groups > 1)
                series.label += ", " + t.inputs[1] + "=" + sweep_value(plan.sweeps[1], g).value.text;
            // Every x starts as NaN with an empty text, and keeps them where the point has no slot
            // for this output.
            series.y.assign(p.x.size(), NAN);
            series.y_text.assign(p.x.size(), "");
            for (size_t q = 0; q < points.size(); q++) {
                // In a grid, point {2, 1} belongs to the series of the second sweep's value 1 and
                // fills its place 2; the other series pass over it.
                if (groups > 1 && plan.points[q][1] != g) continue;
                const size_t i = plan.points[q][0];
                const int32_t slot = t.slot_of[q][o];
                // A point whose run left no states must have a negative slot here, as
                // states.back() below needs at least one.
                if (slot < 0) continue;
                const run_result& r = points[q].outcome.result;
                const run_value& v = r.states.back()[static_cast<size_t>(slot)];
                series.y[i] = number_of(s, v);
                series.y_text[i] = value_text(s, v);
            }
            // A variable named by --y is drawn even if constant. Without --y the test is made per
            // series, so a grid may show an output for one value of the second sweep and leave it
            // out for another.
            if (!y.empty() || changes(series.y)) {
                p.series.push_back(series);
                paths.push_back(s.path);
            }
        }
    }
    refuse_unknown(y, numbered);
    label_units(p, *h.block, paths);
    return p;
}

plot_data calls_plot(const run_report& h, const std::vector<std::string>& y) {
    const run_result& r = *h.result;
    plot_data p;
    p.title = h.model + ": " + h.routine + ", call by call";
    p.x_label = "call";
    // State 0 is the one before the first call, so the x values run from 0 to the number of calls.
    for (size_t k = 0; k < r.states.size(); k++) {
        p.x.push_back(static_cast<double>(k));
        p.x_text.push_back(std::to_string(k));
    }
    std::vector<std::string> numbered, paths;
    for (size_t i = 0; i < r.slots.size(); i++) {
        const run_slot& s = r.slots[i];
        if (!is_number(s)) continue;
        numbered.push_back(s.path);
        plot_series series;
        series.label = s.path;
        // state[i] belongs to slots[i] in every state, which gives the series one value per x.
        for (const std::vector<run_value>& state : r.states) {
            series.y.push_back(number_of(s, state[i]));
            series.y_text.push_back(value_text(s, state[i]));
        }
        // The same rule as in sweep_plot: names given decide alone, otherwise only what changes is
        // drawn.
        if (y.empty() ? changes(series.y) : chosen(s.path, y)) {
            p.series.push_back(series);
            paths.push_back(s.path);
        }
    }
    refuse_unknown(y, numbered);
    label_units(p, *h.block, paths);
    return p;
}

// The drawing is finished in memory first, so write_text_file is not reached if write_svg throws.
void save_plot(const std::string& file, const plot_data& plot) {
    std::ostringstream svg;
    write_svg(svg, plot);
    write_text_file(file, svg.str());
}

} // namespace vtool
