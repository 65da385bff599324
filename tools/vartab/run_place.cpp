// Where the values of a block file, its expected values and a sweep's values lie in the layout
// that the model's configuration function gives (run_place.h). The child places them all before
// it registers the configuration, so that a name the layout lacks is told by file and line
// before the model's own routines run.
#include "tools/vartab/run_place.h"

#include <cstring>

namespace vtool {

namespace {

// The rows of a table, in row order.
std::vector<const var_row*> rows_of(vartab_handle table) {
    const var_table* t = static_cast<const var_table*>(vartab_hooks()->deref(table));
    const vartab_handle* rows = static_cast<const vartab_handle*>(vartab_hooks()->deref(t->rows));
    std::vector<const var_row*> out;
    for (int32_t i = 0; i < t->row_count; i++)
        out.push_back(static_cast<const var_row*>(vartab_hooks()->deref(rows[i])));
    return out;
}

std::string row_name(const var_row* r) {
    return std::string(r->name, strnlen(r->name, VARTAB_ROW_NAME_SIZE));
}

// Whether an Integer row of that name gives another row its dimension.
bool dimensions_an_array(vartab_handle table, const std::string& name) {
    const std::vector<const var_row*> rows = rows_of(table);
    for (const var_row* r : rows)
        if (r->type == VARTAB_TYPE_INTEGER && row_name(r) == name)
            for (const var_row* other : rows)
                if (other->dimension >= 0 && other->dimension == r->id) return true;
    return false;
}

std::string declared_names(vartab_handle table) {
    const std::vector<const var_row*> rows = rows_of(table);
    std::string names;
    for (size_t i = 0; i < rows.size() && i < 30; i++)
        names += (i ? ", " : "") + row_name(rows[i]);
    if (rows.size() > 30) names += ", ...";
    return names;
}

} // namespace


slot_place locate(vartab_handle table, const std::string& where, const std::string& name,
                  int32_t element) {
    const auto fail = [&](const std::string& what) -> slot_place {
        throw failure(where + ": " + what);
    };
    const int32_t numbers[1] = {element};
    int32_t position = 0, kind = 0;
    const char* message =
        vartab_slot_by_name_one_based(table, name.c_str(), numbers, 1, &position, &kind);
    const var_table* t = static_cast<const var_table*>(vartab_hooks()->deref(table));
    if (message != nullptr) {
        if (vartab_find_node(t->root, name.c_str()) == 0)
            return fail("no variable \"" + name + "\" in the model's configuration (declared: " +
                        declared_names(table) + ")");
        if (vartab_message_outcome(message) == VARTAB_OUTCOME_STRUCTURE)
            return fail("\"" + name + "\" is a structure: give values of its members");
        return fail("element " + std::to_string(element) + " of \"" + name +
                    "\" is beyond its array");
    }
    if (element > 1) {
        // A list for a variable that lies in no array would name the same slot again.
        const int32_t first[1] = {1};
        int32_t p1 = 0, k1 = 0;
        vartab_slot_by_name_one_based(table, name.c_str(), first, 1, &p1, &k1);
        if (p1 == position)
            return fail("\"" + name + "\" lies in no array: give one value, not a list");
    }
    return {kind, position + 1};
}

// Refuses a value that does not fit the variable's kind; an expected Real may also be "NaN".
void check_kind(const std::string& where, const std::string& name, int32_t kind,
                const json_value& j, bool expected) {
    const auto fail = [&](const std::string& what) { throw failure(where + ": " + what); };
    if (kind == VARTAB_TYPE_INTEGER && (j.kind != json_value::number || !j.integral))
        fail("\"" + name + "\" is an Integer variable: give a whole number, not " +
             (j.kind == json_value::number ? j.text : j.kind_name()));
    if (kind == VARTAB_TYPE_INTEGER && !expected &&
        (j.number_value < INT32_MIN || j.number_value > INT32_MAX))
        fail("\"" + name + "\" is an Integer variable: give a whole number of 32 bits, not " +
             j.text);
    const bool nan_text = expected && j.kind == json_value::string && j.text == "NaN";
    if (kind == VARTAB_TYPE_REAL && j.kind != json_value::number && !nan_text)
        fail("\"" + name + "\" is a Real variable: give a number" +
             (expected ? std::string(" or \"NaN\"") : std::string()) + ", not " + j.kind_name());
    if (kind == VARTAB_TYPE_CHAR && j.kind != json_value::string)
        fail("\"" + name + "\" is a Char variable: give a text, not " + j.kind_name());
}

std::string where_of(const block_spec& b, const block_value& v) {
    return v.origin.empty() ? b.file + ":" + std::to_string(v.value.line) : v.origin;
}

// The block file's values with the request's after them; a value of the request replaces the
// block file's value of the same variable and element.
std::vector<block_value> merged_values(const block_spec& block,
                                       const std::vector<block_value>& overrides) {
    std::vector<block_value> out;
    for (const block_value& v : block.values) {
        bool replaced = false;
        for (const block_value& o : overrides)
            replaced = replaced || (o.name == v.name && o.element == v.element);
        if (!replaced) out.push_back(v);
    }
    out.insert(out.end(), overrides.begin(), overrides.end());
    return out;
}

// The Integer scalars the values set that dimension arrays: the layout follows them.
std::vector<integer_setting> integer_settings(vartab_handle table, const block_spec& b,
                                              const std::vector<block_value>& values) {
    std::vector<integer_setting> out;
    for (const block_value& v : values) {
        if (v.from_list || v.value.kind != json_value::number || !v.value.integral) continue;
        const int32_t numbers[1] = {1};
        int32_t position = 0, kind = -1;
        if (vartab_slot_by_name_one_based(table, v.name.c_str(), numbers, 1, &position, &kind) !=
                nullptr ||
            kind != VARTAB_TYPE_INTEGER ||
            vartab_element_count(table, v.name.c_str(), nullptr, 0) != -1 ||
            !dimensions_an_array(table, v.name))
            continue;
        if (v.value.number_value < 0 || v.value.number_value > max_count)
            throw failure(where_of(b, v) + ": \"" + v.name + "\" may dimension an array: give 0 to " +
                          std::to_string(max_count));
        out.emplace_back(v.name, static_cast<int32_t>(v.value.number_value));
    }
    return out;
}

} // namespace vtool
