// The Model field of the editor (session_model.h).
#include "tools/edit/session_model.h"

#include "tools/edit/session_layout.h"
#include "tools/edit/session_rows.h"

#include "platform/paths.h"

#include <filesystem>

namespace vedit {

namespace {

// Calls of one kind shown beside a row before "and N more".
constexpr size_t shown_calls = 6;

// The source's path as the lint reads it: a relative one from FILE's directory.
std::string source_path(const session& s, const std::string& source) {
    const std::filesystem::path p = platform::fs_path(source);
    if (p.is_absolute()) return source;
    // When FILE's own path has no directory part, the source is returned unchanged, which leaves
    // it relative to the working directory.
    const std::filesystem::path dir = platform::fs_path(s.path).parent_path();
    return dir.empty() ? source : platform::utf8_path(dir / p);
}

// The lint's options from the layout panel: its Integer values of the form's Integer scalars,
// and the host counts it sets to other than 1, fix the arrays' lengths, unless the layout they
// make would pass what the panel lays out.
vlint::lint_options options_of(const session& s, const std::vector<vtool::declared_row>& rows,
                               bool& given) {
    vlint::lint_options o;
    // The flag is also the caller's record of whether lengths were fixed. Past the limit, counts
    // and Integer values are dropped together and the lint gets default options.
    given = layout_elements(rows, s.counts, s.settings) <= max_layout_elements;
    if (!given) return o;
    o.counts = s.counts;
    const vtool::host_counts ones;
    // A default-built host_counts is the baseline: a code enters the given list only where the
    // panel's answer differs from it, though o.counts carries all counts either way. The scalar
    // code is no count, so it is passed over.
    for (const vartab_code_text& d : vartab_dimension_codes)
        if (d.code != VARTAB_DIM_SCALAR && s.counts.answer(d.code) != ones.answer(d.code))
            o.given.push_back(d.code);
    // A value whose name matches no Integer scalar is left out without a message. The break hands
    // a value over once even when several rows share the name.
    for (const auto& [name, value] : s.settings)
        for (const vtool::declared_row& r : rows)
            if (r.name == name && r.type == VARTAB_TYPE_INTEGER &&
                r.dimension == VARTAB_DIM_SCALAR) {
                o.settings.emplace_back(name, value);
                break;
            }
    return o;
}

} // namespace

reply model_field(session& s, const std::optional<std::vector<std::string>>& sources,
                  const std::optional<view>& v) {
    // An empty list and no list mean different things: the first clears the field, the second
    // lints the stored sources again, and is refused only when nothing is stored.
    if (sources && sources->empty()) {
        s.model.reset();
        return state(s, v);
    }
    // The new lint is built beside the old one, whose sources may still be needed just below, and
    // replaces it only when complete. A refusal therefore leaves s.model as it was.
    auto m = std::make_shared<model_lint>();
    if (sources)
        m->sources = *sources;
    else if (s.model)
        m->sources = s.model->sources;
    else
        return refusal(400, "no_sources", "the Model field names no source");
    // This reference points into the session's cached analysis, so nothing up to the last use of
    // rows may change the form and analyse it again.
    const std::vector<vtool::declared_row>& rows = analyse(s).rows;
    std::vector<std::string> paths;
    for (const std::string& source : m->sources)
        paths.push_back(source_path(s, source));
    // options_of also fills m->counts_given, which model_json later reports as "lengths_given".
    m->report = vlint::lint_sources(paths, rows, options_of(s, rows, m->counts_given));
    m->generation = s.generation;
    // The report names rows by position, which is right only for the table as it was just linted.
    // Positions become ids here, before a later move can make them point at other rows.
    const auto id_of = [&](int32_t position) {
        return position < 0 ? -1 : row_id(s.table, position);
    };
    // Calls that name no row get no entry in the map, but they stay in report.calls and so still
    // count in model_json's "checked" figure.
    for (const vlint::call_view& c : m->report.calls)
        if (c.row >= 0) m->calls[id_of(c.row)].push_back(c);
    for (const vlint::finding& f : m->report.findings)
        if (f.row >= 0)
            m->findings[id_of(f.row)].push_back(f);
        else
            m->unplaced.push_back(f);
    s.model = m;
    return state(s, v);
}

json model_json(const session& s) {
    if (!s.model) return nullptr;
    const model_lint& m = *s.model;
    json unplaced = json::array();
    for (const vlint::finding& f : m.unplaced)
        unplaced.push_back(vlint::where(f.file, f.at) + (f.warning ? ": warning: " : ": error: ") +
                           f.message);
    const vlint::lint_report& r = m.report;
    // "errors" and "warnings" are the report's totals, while "findings" lists just the unplaced
    // ones, so the numbers can exceed the list. "checked" is a difference: 12 calls with 2 not
    // literal give 10. The cast keeps that subtraction signed.
    return {{"sources", m.sources},
            {"generation", m.generation},
            {"current", m.generation == s.generation},
            {"files", r.files},
            {"checked", static_cast<int64_t>(r.calls.size()) - r.not_literal},
            {"not_literal", r.not_literal},
            {"errors", r.errors},
            {"warnings", r.warnings},
            {"unreadable", r.unreadable},
            {"lengths_given", m.counts_given},
            {"findings", unplaced}};
}

// Each finding becomes a block of its own, and all calls on the row share one note after them. The
// generation is not compared here, so blocks from a lint made before the latest change still
// appear; model_json's "current" tells the page about that.
void add_model_blocks(const session& s, int32_t row_id, json& blocks) {
    if (!s.model) return;
    const model_lint& m = *s.model;
    const auto f = m.findings.find(row_id);
    if (f != m.findings.end())
        for (const vlint::finding& x : f->second)
            blocks.push_back(
                {{"kind", x.warning ? "warning" : "error"},
                 {"texts", {"model: " + vlint::where(x.file, x.at) + ": " + x.message}},
                 {"hint", ""}});
    const auto c = m.calls.find(row_id);
    if (c == m.calls.end()) return;
    std::string text;
    // One pass over the row's calls per kind fixes the order read, set, indexed, whatever order
    // the lint met them in. Kinds without calls are skipped, giving for example "model: read at P,
    // Q; set at R".
    for (const vlint::access a : {vlint::access::get, vlint::access::set, vlint::access::index}) {
        std::vector<std::string> at;
        for (const vlint::call_view& v : c->second)
            if (v.use == a) at.push_back(vlint::where(v.file, {v.at.line, 0}));
        if (at.empty()) continue;
        text += text.empty() ? "model: " : "; ";
        text += a == vlint::access::get   ? "read at "
                : a == vlint::access::set ? "set at "
                                          : "indexed at ";
        for (size_t k = 0; k < at.size() && k < shown_calls; k++)
            text += (k ? ", " : "") + at[k];
        // With 9 places of one kind, 6 are written out and the text ends in " and 3 more".
        if (at.size() > shown_calls)
            text += " and " + std::to_string(at.size() - shown_calls) + " more";
    }
    blocks.push_back({{"kind", "note"}, {"texts", {text}}, {"hint", ""}});
}

} // namespace vedit
