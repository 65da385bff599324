// The editor's Model field: the model's sources linted against the form's rows as `vartab lint`
// lints them (tools/lint/lint.h), under the layout panel's host counts and Integer values, so
// that the page shows beside each row where the model reads and writes it and what the lint
// finds there, and apart what names no row (a name not declared, a source that cannot be read).
#ifndef ORCARUTL_TOOLS_EDIT_SESSION_MODEL_H
#define ORCARUTL_TOOLS_EDIT_SESSION_MODEL_H

#include "tools/edit/session.h"
#include "tools/lint/lint.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vedit {

// The most sources the field takes.
constexpr size_t max_model_sources = 64;

// The last lint of the model, for the form's generation it was made for. Calls and findings are
// kept by row id, so that they stay beside their rows while rows move.
struct model_lint {
    std::vector<std::string> sources; // as the page gave them
    int64_t generation = -1;
    std::map<int32_t, std::vector<vlint::call_view>> calls;
    std::map<int32_t, std::vector<vlint::finding>> findings;
    std::vector<vlint::finding> unplaced; // findings that name no row
    vlint::lint_report report;            // its counts and files
    bool counts_given = false;            // the panel's counts and values fixed lengths
};

// The model request: the sources when given (relative ones to FILE's directory; an empty list
// clears the field), linted again in any case; answers as the state request, "model" included.
reply model_field(session& s, const std::optional<std::vector<std::string>>& sources,
                  const std::optional<view>& v);
// "model": {sources, generation, current (made for the form as it is), files, checked,
// not_literal, errors, warnings, unreadable, findings [texts of those that name no row]}; null
// while the field is empty.
json model_json(const session& s);
// Appends to a row's message blocks where the model reads and writes it and the findings on it.
void add_model_blocks(const session& s, int32_t row_id, json& blocks);

} // namespace vedit

#endif
