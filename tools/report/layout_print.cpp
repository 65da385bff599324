// The layout as text and as JSON.
#include "tools/report/json.h"
#include "tools/report/layout.h"
#include "tools/report/texts.h"

#include <ostream>

namespace vtool {

namespace {

// Renders a finished layout in two forms, aligned text tables and one JSON object, without
// changing it. The text side gathers cells in a columns object, header first, and prints it when
// the last row is in; the JSON side drives one json_writer through nested begin and end calls that
// have to pair up. Both take the layout in the same order: rows, the arrays by kind, inputs,
// outputs. Text gives an empty array or list just its heading with the count, while JSON still
// writes the key with an empty array.
std::string counted(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The notes of a row, joined, for the column beside it.
std::string notes(const row_view& r) {
    // The notes keep the order in which the rules found them; a row without flags gives an empty
    // cell.
    std::string s;
    for (const row_fault& f : r.flags)
        s += (s.empty() ? "" : "; ") + f.note;
    return s;
}

void print_list(std::ostream& out, const char* title, const std::vector<list_view>& list) {
    out << '\n' << title << ": " << counted(list.size(), "entry", "entries") << '\n';
    // The heading with its count is already out, so an empty list reads "inputs: 0 entries" with
    // no table header under it.
    if (list.empty()) return;
    columns c({true, false, false, true});
    c.add({"row", "path", "array", "index"});
    // An entry of kind -1 was not found in an array, so its index means nothing and both columns
    // show "?".
    for (const list_view& v : list)
        c.add({std::to_string(v.entry), v.path, kind_name(v.kind),
               v.kind < 0 ? "?" : std::to_string(v.index)});
    c.print(out);
}

// Unlike the text table, an entry that was not found keeps its index as a number here, so a reader
// tells it by the array "?" and not by the index.
void json_list(json_writer& j, const char* key, const std::vector<list_view>& list) {
    j.key(key).begin_array();
    for (const list_view& v : list) {
        j.begin_object();
        j.key("entry").value(int64_t{v.entry});
        j.key("row").value(int64_t{v.row});
        j.key("path").value(v.path);
        j.key("array").value(kind_name(v.kind));
        j.key("index").value(int64_t{v.index});
        j.end_object();
    }
    j.end_array();
}

void json_flags(json_writer& j, const std::vector<row_fault>& flags) {
    j.key("flags").begin_array();
    for (const row_fault& f : flags) {
        j.begin_object();
        j.key("field").value(f.field);
        j.key("holds").value(f.holds);
        j.key("severity").value(f.warning ? "warning" : "error");
        // The message is the full sentence with the accepted values; the note below is the short
        // form that the text table prints.
        j.key("message").value(describe(f));
        j.key("note").value(f.note);
        j.end_object();
    }
    j.end_array();
}

} // namespace

void print_layout(std::ostream& out, const layout& l) {
    out << "function " << (l.function_name.empty() ? "(none)" : l.function_name) << ", version "
        << l.version << ", " << counted(l.rows.size(), "row", "rows") << '\n';
    out << "\nrows:\n";
    // The note column stands for the whole table or not at all, so the rows are searched for a
    // flag before the header is built.
    bool noted = false;
    for (const row_view& r : l.rows)
        noted = noted || !r.flags.empty();
    // The true entries stand at the number columns, row and depth; the seventh entry belongs to
    // the note column, which may be absent.
    columns rows({true, false, false, false, true, false, false});
    std::vector<std::string> header = {"row", "name", "type", "dimension", "depth", "io"};
    if (noted) header.push_back("note");
    rows.add(header);
    for (const row_view& r : l.rows) {
        std::vector<std::string> cells = {std::to_string(r.row),   r.name, r.type, r.dimension,
                                          std::to_string(r.depth), r.io};
        // A row without flags still gets its empty cell here, so that each row has as many cells
        // as the header.
        if (noted) cells.push_back(notes(r));
        rows.add(cells);
    }
    rows.print(out);

    for (int32_t k = 0; k < VARTAB_KINDS; k++) {
        const std::vector<slot_view>& slots = l.slots[static_cast<size_t>(k)];
        out << '\n' << kind_name(k) << " array: " << counted(slots.size(), "slot", "slots") << '\n';
        if (slots.empty()) continue;
        columns c({true, false, false});
        c.add({"index", "path", "io"});
        // A slot whose IO code has no text shows a blank io cell; such a slot stands in neither
        // list below.
        for (const slot_view& s : slots)
            c.add({std::to_string(s.index), s.path, io_name(s.io)});
        c.print(out);
    }
    print_list(out, "inputs", l.inputs);
    print_list(out, "outputs", l.outputs);
}

// The detail keys follow the plain ones, so both forms begin alike and a reader of the short form
// can also read the long one.
void write_row_json(json_writer& j, const row_view& r, bool detail) {
    j.begin_object();
    j.key("row").value(int64_t{r.row});
    j.key("name").value(r.name);
    j.key("type").value(r.type);
    j.key("dimension").value(r.dimension);
    j.key("depth").value(int64_t{r.depth});
    j.key("io").value(r.io);
    if (detail) {
        // The raw codes have an object of their own because their keys, type, dimension and io,
        // are already taken by the texts above.
        j.key("codes").begin_object();
        j.key("type").value(int64_t{r.type_code});
        // A dimension of 0 or more is a row position counted from 0, while "row" counts from 1: a
        // 2 here points at the object whose "row" is 3.
        j.key("dimension").value(int64_t{r.dimension_code});
        j.key("io").value(int64_t{r.io_code});
        j.end_object();
        j.key("built").value(r.built);
        // A row without slots gives an empty string, not the "?" that kind_name has for a kind out
        // of range.
        j.key("array").value(r.kind < 0 ? "" : kind_name(r.kind));
        j.key("elements").value(int64_t{r.elements});
        j.key("indexes").begin_array();
        for (int32_t i : r.indexes)
            j.value(int64_t{i});
        j.end_array();
        json_flags(j, r.flags);
    }
    j.end_object();
}

void print_layout_json(std::ostream& out, const layout& l, const std::string& file) {
    json_writer j(out);
    j.begin_object();
    if (!file.empty()) j.key("file").value(file);
    j.key("function").value(l.function_name);
    j.key("version").value(int64_t{l.version});
    j.key("rows").begin_array();
    for (const row_view& r : l.rows)
        write_row_json(j, r, true);
    j.end_array();
    j.key("arrays").begin_object();
    for (int32_t k = 0; k < VARTAB_KINDS; k++) {
        j.key(kind_name(k)).begin_array();
        for (const slot_view& s : l.slots[static_cast<size_t>(k)]) {
            j.begin_object();
            j.key("index").value(int64_t{s.index});
            // The row is 0 when the walk found no declared row for the node, since it stores the
            // position plus one and uses -1 for none.
            j.key("row").value(int64_t{s.row});
            j.key("path").value(s.path);
            j.key("io").value(io_name(s.io));
            j.end_object();
        }
        j.end_array();
    }
    j.end_object();
    json_list(j, "inputs", l.inputs);
    json_list(j, "outputs", l.outputs);
    j.end_object();
    j.finish();
}

} // namespace vtool
