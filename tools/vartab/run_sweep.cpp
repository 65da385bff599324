// The runs of a sweep told together (run_sweep.h): one line per point, as text, JSON or CSV.
#include "tools/vartab/run_sweep.h"
#include "tools/report/json.h"

#include <iomanip>
#include <ostream>

namespace vtool {

namespace {

// Lays the outcomes of a sweep out as a table and prints it as text, CSV or JSON. tabulate runs
// first: it fixes the input and output columns over the points that ran and records in slot_of
// where each output lies in each point's own result. The writers then fetch every output through
// cell_at, so a point that failed or lacks an output is handled in one place. They index
// plan.points and the outcomes by the same number, so both must be in the same order. An output
// here is a slot whose io is output or both.
bool is_output(const run_slot& s) {
    return s.io == VARTAB_IO_OUTPUT || s.io == VARTAB_IO_BOTH;
}

// The column name as the user gave it: element 1 stays plain, as in FEED_T, and element 2 becomes
// FEED_T(2). tabulate replaces it with the slot's path once a point has run.
std::string input_name(const sweep_axis& a) {
    return a.element == 1 ? a.name : a.name + "(" + std::to_string(a.element) + ")";
}

// The value of an output at a point as each format prints it.
struct cell {
    // Both pointers are set or both are null; null means the point has no value for that output.
    // They point into the outcomes, which must outlive the cell.
    const run_slot* slot = nullptr;
    const run_value* value = nullptr;
};

// Looks output o of point p up in the last state, the one after the last call. A slot number of 0
// or more is given only to points that ran, and such a result must hold at least one state.
cell cell_at(const sweep_table& t, const std::vector<point_outcome>& points, size_t p, size_t o) {
    const int32_t s = t.slot_of[p][o];
    if (s < 0) return {};
    const run_result& r = points[p].outcome.result;
    return {&r.slots[static_cast<size_t>(s)], &r.states.back()[static_cast<size_t>(s)]};
}

// Builds the rows first and prints them after, since the column widths depend on every row.
void write_text(std::ostream& out, const run_plan& plan, const sweep_table& t,
                const std::vector<point_outcome>& points) {
    std::vector<std::string> head = {"point"};
    head.insert(head.end(), t.inputs.begin(), t.inputs.end());
    for (const run_slot& s : t.outputs)
        head.push_back(s.path);
    std::vector<std::vector<std::string>> rows;
    for (size_t p = 0; p < points.size(); p++) {
        std::vector<std::string> row = {std::to_string(p + 1)};
        for (size_t k = 0; k < plan.sweeps.size(); k++)
            row.push_back(sweep_value(plan.sweeps[k], plan.points[p][k]).value.text);
        const run_outcome& o = points[p].outcome;
        if (o.kind != run_outcome::ran) {
            // This row ends here, so it has the point, the inputs and one message, however many
            // outputs there are.
            row.push_back(o.message); // spans the output columns
        } else {
            for (size_t i = 0; i < t.outputs.size(); i++) {
                const cell c = cell_at(t, points, p, i);
                row.push_back(c.slot ? value_text(*c.slot, *c.value) : "-");
            }
        }
        rows.push_back(row);
    }
    std::vector<size_t> width(head.size(), 0);
    for (size_t i = 0; i < head.size(); i++)
        width[i] = head[i].size();
    // The last cell of a row whose length differs from the head's is a failure message and must
    // not widen the first output column. With three outputs and one input the head has 5 cells and
    // a failed row 3, so its third cell is passed over. With no outputs the message lies beyond
    // the head, which the bound on i keeps out of width.
    for (const std::vector<std::string>& row : rows)
        for (size_t i = 0; i < row.size() && i < head.size(); i++)
            if (row[i].size() > width[i] && (i + 1 < row.size() || row.size() == head.size()))
                width[i] = row[i].size();
    // The point number is set to the right and the middle cells to the left. The last cell gets no
    // padding, so lines have no trailing blanks from it and a long message can run on.
    const auto line = [&](const std::vector<std::string>& row) {
        std::string s;
        for (size_t i = 0; i < row.size(); i++) {
            if (i) s += "  ";
            if (i == 0)
                s += std::string(width[0] > row[0].size() ? width[0] - row[0].size() : 0, ' ') +
                     row[0];
            else if (i + 1 < row.size())
                s += row[i] + std::string(width[i] > row[i].size() ? width[i] - row[i].size() : 0, ' ');
            else
                s += row[i];
        }
        out << s << '\n';
    };
    line(head);
    for (const std::vector<std::string>& row : rows)
        line(row);
}

void write_csv(std::ostream& out, const run_plan& plan, const sweep_table& t,
               const std::vector<point_outcome>& points) {
    out << "point";
    for (const std::string& name : t.inputs)
        out << ',' << csv_field(name);
    for (const run_slot& s : t.outputs)
        out << ',' << csv_field(s.path);
    out << ",status\n";
    for (size_t p = 0; p < points.size(); p++) {
        out << p + 1;
        for (size_t k = 0; k < plan.sweeps.size(); k++)
            out << ',' << sweep_value(plan.sweeps[k], plan.points[p][k]).value.text;
        // Runs for failed points too: their cells are empty, which keeps the status in the same
        // column on every line.
        for (size_t i = 0; i < t.outputs.size(); i++) {
            const cell c = cell_at(t, points, p, i);
            out << ',' << (c.slot ? csv_value(*c.slot, *c.value) : "");
        }
        const run_outcome& o = points[p].outcome;
        out << ',' << (o.kind == run_outcome::ran ? std::string("ran") : csv_field(o.message))
            << '\n';
    }
}

void write_json(std::ostream& out, const run_report& h, const run_plan& plan,
                const sweep_table& t, const std::vector<point_outcome>& points) {
    json_writer j(out);
    j.begin_object();
    j.key("model").value(h.model);
    j.key("routine").value(h.routine);
    j.key("configuration").value(h.config);
    j.key("calls").value(static_cast<int64_t>(plan.request.iterations));
    j.key("sweeps").begin_array();
    for (size_t k = 0; k < plan.sweeps.size(); k++) {
        const sweep_axis& a = plan.sweeps[k];
        j.begin_object();
        j.key("name").value(a.name);
        j.key("element").value(static_cast<int64_t>(a.element));
        j.key("path").value(t.inputs[k]);
        j.key("values").begin_array();
        for (double v : a.values)
            j.value(v);
        j.end_array();
        j.end_object();
    }
    j.end_array();
    j.key("points").begin_array();
    for (size_t p = 0; p < points.size(); p++) {
        const run_outcome& o = points[p].outcome;
        j.begin_object();
        j.key("point").value(static_cast<int64_t>(p + 1));
        j.key("inputs").begin_object();
        // The swept number itself is written here, not the text that the other two formats take
        // from sweep_value.
        for (size_t k = 0; k < plan.sweeps.size(); k++)
            j.key(t.inputs[k]).value(plan.sweeps[k].values[plan.points[p][k]]);
        j.end_object();
        j.key("status").value(outcome_word(o.kind));
        j.key("message");
        if (o.kind == run_outcome::ran)
            j.null_value();
        else
            j.value(o.message);
        j.key("outputs").begin_object();
        for (size_t i = 0; i < t.outputs.size(); i++) {
            const cell c = cell_at(t, points, p, i);
            // An output the point lacks is left out of the object, so a failed point has an empty
            // one.
            if (c.slot == nullptr) continue;
            j.key(c.slot->path);
            write_value_json(j, *c.slot, *c.value);
        }
        j.end_object();
        j.key("expected");
        write_checks_json(j, points[p].checks);
        j.end_object();
    }
    j.end_array();
    j.end_object();
    j.finish();
}

} // namespace

// A kind that matches no case also falls through to "trouble".
const char* outcome_word(run_outcome::kind_t kind) {
    switch (kind) {
    case run_outcome::ran:
        return "ran";
    case run_outcome::crashed:
        return "crashed";
    case run_outcome::timed_out:
        return "timed out";
    case run_outcome::ended_by_model:
        return "ended by the model";
    case run_outcome::trouble:
        break;
    }
    return "trouble";
}

// Works in two passes: the first collects the columns from all the points that ran, the second
// finds each column in each point. They cannot be merged, because a later point may still add a
// column.
sweep_table tabulate(const run_plan& plan, const std::vector<point_outcome>& points) {
    sweep_table t;
    for (const sweep_axis& a : plan.sweeps)
        t.inputs.push_back(input_name(a));
    bool named = false;
    for (const point_outcome& p : points) {
        const run_result& r = p.outcome.result;
        if (p.outcome.kind != run_outcome::ran) continue;
        // Takes the paths from the first point that ran, matching override k to sweep k. If no
        // point ran, the names from input_name remain.
        if (!named)
            for (size_t k = 0; k < r.overrides.size() && k < t.inputs.size(); k++)
                t.inputs[k] = r.slots[static_cast<size_t>(r.overrides[k])].path;
        named = true;
        for (const run_slot& s : r.slots) {
            if (!is_output(s)) continue;
            bool known = false;
            // Compares the path alone, so a path seen with two kinds makes one column, with the
            // kind that came first.
            for (const run_slot& o : t.outputs)
                known = known || o.path == s.path;
            if (!known) t.outputs.push_back(s);
        }
    }
    for (const point_outcome& p : points) {
        // Starts at -1 throughout, and a point that did not run keeps it.
        std::vector<int32_t> row(t.outputs.size(), -1);
        if (p.outcome.kind == run_outcome::ran) {
            const run_result& r = p.outcome.result;
            for (size_t i = 0; i < t.outputs.size(); i++)
                for (size_t s = 0; s < r.slots.size(); s++)
                    if (r.slots[s].path == t.outputs[i].path && r.slots[s].kind == t.outputs[i].kind)
                        row[i] = static_cast<int32_t>(s);
        }
        t.slot_of.push_back(row);
    }
    return t;
}

// Only the text form prints the heading. JSON carries the model and routine as keys, and CSV has
// just its column line and the points.
void write_sweep_report(std::ostream& out, const run_report& heading, const run_plan& plan,
                        const sweep_table& table, const std::vector<point_outcome>& points,
                        run_format format) {
    if (format == run_json) {
        write_json(out, heading, plan, table, points);
    } else if (format == run_csv) {
        write_csv(out, plan, table, points);
    } else {
        std::string registration;
        // The registration routine is taken from the first point that ran; it stays empty when
        // none did.
        for (const point_outcome& p : points)
            if (p.outcome.kind == run_outcome::ran) {
                registration = p.outcome.result.registration;
                break;
            }
        std::string swept;
        // Two inputs read as "FEED_T by FEED_P".
        for (size_t k = 0; k < table.inputs.size(); k++)
            swept += (k ? " by " : "") + table.inputs[k];
        write_run_heading(out, heading, static_cast<size_t>(plan.request.iterations), registration,
                          ", at each of " + std::to_string(points.size()) + " points of " + swept);
        write_text(out, plan, table, points);
    }
}

} // namespace vtool
