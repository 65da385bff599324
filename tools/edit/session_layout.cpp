// The layout panel of the session: the form's layout as the library builds it.
#include "tools/edit/session_rows.h"

#include "tools/report/texts.h"

#include <algorithm>
#include <sstream>

namespace vedit {

namespace {

// The values that name Integer rows of the form, in row order: the others wait (the author may
// be renaming a row) and are kept.
std::vector<vtool::integer_setting> applicable_settings(const session& s) {
    std::vector<std::pair<int32_t, vtool::integer_setting>> found;
    for (const auto& [name, value] : s.settings) {
        const int32_t r = vartab_find_row(s.table, name.c_str());
        if (r >= 0 && row_record(s.table, r)->type == VARTAB_TYPE_INTEGER)
            found.push_back({r, {name, value}});
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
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

} // namespace

vtool::layout form_layout(session& s, std::string& error) {
    const std::vector<vtool::declared_row> rows = vtool::declared_rows(s.table);
    if (rows.empty()) return {};
    char name[VARTAB_FUNCTION_NAME_SIZE + 4] = {};
    int32_t version = 0;
    vartab_function_info(s.table, name, &version);
    const std::string function = written_function_name(s);
    try {
        return vtool::layout_of_rows(rows, version, function, s.counts, applicable_settings(s));
    } catch (const vtool::failure& e) {
        error = panel_words(e.what());
    }
    try {
        return vtool::layout_of_rows(rows, version, function, s.counts, {});
    } catch (const vtool::failure& e) {
        error = panel_words(e.what());
    }
    return {};
}

json layout_json(const vtool::layout& l) {
    std::ostringstream out;
    vtool::print_layout_json(out, l, "");
    json shown = json::parse(out.str(), nullptr, false);
    if (shown.is_object()) shown.erase("rows");
    return shown;
}

} // namespace vedit
