// The layout panel of the session: the form's layout as the library builds it under the panel's
// host counts and Integer values, kept until the form or the values change, and answered a page
// at a time. Counts under which the layout could hold more than max_layout_elements elements are
// refused before anything is built: the estimate multiplies the counts of the arrays around
// each row (an Integer's value taken for every copy of it, so it never counts short).
#include "tools/edit/session_layout.h"
#include "tools/edit/session_rows.h"

#include "tools/report/texts.h"

#include <algorithm>
#include <climits>

namespace vedit {

namespace {

using vtool::declared_row;

int64_t saturating_product(int64_t a, int64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > INT64_MAX / 4 / b ? INT64_MAX / 4 : a * b;
}

// The values that name Integer rows of the form, in row order: the others wait (the author may
// be renaming a row) and are kept.
std::vector<vtool::integer_setting> applicable_settings(const session& s, const form_analysis& a) {
    std::vector<std::pair<int32_t, vtool::integer_setting>> found;
    for (const auto& [name, value] : s.settings) {
        const int32_t at = a.first_row_named(name);
        if (at >= 0 && a.rows[static_cast<size_t>(at)].type == VARTAB_TYPE_INTEGER)
            found.push_back({at, {name, value}});
    }
    std::sort(found.begin(), found.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<vtool::integer_setting> out;
    for (const auto& f : found)
        out.push_back(f.second);
    return out;
}

// A failure of the layout in the panel's words: the tools' "--set NAME" is a value set there.
std::string panel_words(const std::string& message) {
    const std::string option = "--set ";
    return message.rfind(option, 0) == 0 ? "Integer value of " + message.substr(option.size())
                                         : message;
}

bool same_counts(const vtool::host_counts& a, const vtool::host_counts& b) {
    return a.components == b.components && a.inlets == b.inlets &&
           a.material_inlets == b.material_inlets && a.heat_inlets == b.heat_inlets &&
           a.work_inlets == b.work_inlets && a.outlets == b.outlets &&
           a.material_outlets == b.material_outlets && a.heat_outlets == b.heat_outlets &&
           a.work_outlets == b.work_outlets;
}

json counts_json(const vtool::host_counts& c) {
    return {{"components", c.components},
            {"inlets", c.inlets},
            {"material_inlets", c.material_inlets},
            {"heat_inlets", c.heat_inlets},
            {"work_inlets", c.work_inlets},
            {"outlets", c.outlets},
            {"material_outlets", c.material_outlets},
            {"heat_outlets", c.heat_outlets},
            {"work_outlets", c.work_outlets}};
}

json page_json(const vtool::layout& l, const layout_page& p) {
    json entries = json::array();
    const auto window = [&](size_t size) {
        const size_t from = std::min(static_cast<size_t>(std::max(p.from, 0)), size);
        return std::make_pair(from, std::min(size, from + static_cast<size_t>(p.count)));
    };
    for (int32_t k = 0; k < VARTAB_KINDS; k++)
        if (p.list == vtool::kind_name(k)) {
            const auto& slots = l.slots[static_cast<size_t>(k)];
            const auto [from, to] = window(slots.size());
            for (size_t i = from; i < to; i++)
                entries.push_back({{"index", slots[i].index},
                                   {"row", slots[i].row},
                                   {"path", slots[i].path},
                                   {"io", vtool::io_name(slots[i].io)}});
        }
    if (p.list == "inputs" || p.list == "outputs") {
        const auto& list = p.list == "inputs" ? l.inputs : l.outputs;
        const auto [from, to] = window(list.size());
        for (size_t i = from; i < to; i++)
            entries.push_back({{"entry", list[i].entry},
                               {"row", list[i].row},
                               {"path", list[i].path},
                               {"array", vtool::kind_name(list[i].kind)},
                               {"index", list[i].index}});
    }
    return {{"from", p.from}, {"entries", entries}};
}

} // namespace

int64_t layout_elements(const std::vector<declared_row>& rows, const vtool::host_counts& counts,
                        const std::map<std::string, int32_t>& settings) {
    const size_t n = rows.size();
    std::vector<int64_t> member_copies(n, 0); // copies of a Struct row's members
    std::vector<bool> built(n, false);
    std::vector<size_t> open; // rows before, of strictly increasing depth (nearest last)
    int64_t total = 0;
    for (size_t p = 0; p < n; p++) {
        const declared_row& r = rows[p];
        if (r.depth < 0) break; // a negative depth ends the list of variables
        while (!open.empty() && rows[open.back()].depth >= r.depth)
            open.pop_back();
        int64_t copies = 1;
        if (r.depth > 0) {
            const bool enclosed = !open.empty() && rows[open.back()].depth == r.depth - 1 &&
                                  rows[open.back()].type == VARTAB_TYPE_STRUCT &&
                                  built[open.back()];
            copies = enclosed ? member_copies[open.back()] : 0;
        }
        open.push_back(p);
        if (copies == 0 && r.depth > 0) continue;
        built[p] = true;
        int64_t elements = -1;
        if (r.dimension < VARTAB_DIM_SCALAR) {
            elements = std::max<int32_t>(counts.answer(r.dimension), 0);
        } else if (r.dimension >= 0) {
            elements = 0;
            const size_t d = static_cast<size_t>(r.dimension);
            if (d < p && built[d] && rows[d].type == VARTAB_TYPE_INTEGER &&
                rows[d].dimension == VARTAB_DIM_SCALAR) {
                const auto v = settings.find(rows[d].name);
                if (v != settings.end()) elements = std::max<int32_t>(v->second, 0);
            }
        }
        total += saturating_product(copies, 1 + std::max<int64_t>(elements, 0));
        total = std::min(total, INT64_MAX / 4);
        if (r.type == VARTAB_TYPE_STRUCT)
            member_copies[p] = elements < 0 ? copies : saturating_product(copies, elements);
    }
    return total;
}

const panel_layout& current_layout(session& s) {
    const form_analysis& a = analyse(s);
    if (s.layout && s.layout->generation == s.generation &&
        same_counts(s.layout->counts, s.counts) && s.layout->settings == s.settings)
        return *s.layout;
    auto p = std::make_shared<panel_layout>();
    p->generation = s.generation;
    p->counts = s.counts;
    p->settings = s.settings;
    s.layout.reset(); // its memory goes before the next one is built
    p->elements = layout_elements(a.rows, s.counts, s.settings);
    if (p->elements > max_layout_elements) {
        p->refused = true;
        p->error = "The layout under these counts and values would hold up to " +
                   std::to_string(p->elements) + " elements, more than the " +
                   std::to_string(max_layout_elements) +
                   " the panel lays out: lower a count or an Integer value.";
    } else if (!a.rows.empty()) {
        const int32_t version = form_version(s);
        const std::string function = written_function_name(s);
        try {
            p->layout = vtool::layout_of_rows(a.rows, version, function, s.counts,
                                              applicable_settings(s, a));
            p->built = true;
        } catch (const vtool::failure& e) {
            p->error = panel_words(e.what());
        }
        if (!p->built) try {
                p->layout = vtool::layout_of_rows(a.rows, version, function, s.counts, {});
                p->built = true;
            } catch (const vtool::failure& e) {
                p->error = panel_words(e.what());
            }
    }
    s.layout = std::move(p);
    return *s.layout;
}

reply layout_panel(session& s, const std::optional<vtool::host_counts>& counts,
                   const std::optional<std::map<std::string, int32_t>>& settings,
                   const std::vector<layout_page>& pages, const std::string& integer_filter) {
    if (counts) s.counts = *counts;
    if (settings) s.settings = *settings;
    const panel_layout& p = current_layout(s);
    const form_analysis& a = analyse(s);
    reply r{200, json::object()};
    r.body["form"] = form_json(s);
    r.body["counts"] = counts_json(s.counts);
    r.body["settings"] = s.settings;
    r.body["limits"] = {{"count", vtool::max_count}, {"elements", max_layout_elements}};
    json layout = nullptr;
    if (p.built) {
        const vtool::layout& l = p.layout;
        layout = {{"function", l.function_name},
                  {"version", l.version},
                  {"arrays",
                   {{"integer", l.slots[0].size()},
                    {"real", l.slots[1].size()},
                    {"string", l.slots[2].size()}}},
                  {"inputs", l.inputs.size()},
                  {"outputs", l.outputs.size()}};
        json shown = json::object();
        for (const layout_page& page : pages)
            shown[page.list] = page_json(l, page);
        r.body["pages"] = shown;
    }
    r.body["layout"] = layout;
    r.body["layout_error"] = p.error;
    r.body["elements"] = p.elements;

    // The Integer rows whose values the panel takes, those the filter names first.
    const std::string filter = vtool::upper_case(integer_filter);
    json names = json::array();
    int32_t total = 0;
    for (size_t i = 0; i < a.rows.size(); i++) {
        const declared_row& d = a.rows[i];
        // A name held twice is set once: the panel's value goes to its first row.
        if (d.type == VARTAB_TYPE_INTEGER && !d.name.empty() &&
            d.name.find(filter) != std::string::npos && a.first_of[i] == static_cast<int32_t>(i)) {
            if (total < max_integer_inputs) names.push_back(d.name);
            total++;
        }
    }
    r.body["integers"] = {{"total", total}, {"names", names}};
    return r;
}

} // namespace vedit
