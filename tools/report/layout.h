// The layout of a configuration on a block, as the vartab tool and the example host print it:
// the rows as the form shows them, every value slot of the block's integer, real and string
// arrays with its path text and IO, and the input and output lists.
//
// This is tool code, not library code: ordinary C++ that throws vtool::failure for what it
// cannot do. It drives the variable table library of the process it is linked into.
#ifndef ORCARUTL_TOOLS_REPORT_LAYOUT_H
#define ORCARUTL_TOOLS_REPORT_LAYOUT_H

#include "vartab/vartab.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vtool {

// What a tool cannot do (a file it cannot read, a variable it cannot set); what() is the whole
// message, without the program name.
struct failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The counts that the host answers for the dimension codes.
struct host_counts {
    int32_t components = 1;
    int32_t inlets = 1, material_inlets = 1, heat_inlets = 1, work_inlets = 1;
    int32_t outlets = 1, material_outlets = 1, heat_outlets = 1, work_outlets = 1;

    // The count for a dimension code (VARTAB_DIM_*), 0 for any other code.
    int32_t answer(int32_t code) const;
};

// Installs a size_query hook that answers these counts (and memory-order packing for the
// packing query) for every table of the process, until the next call.
void install_host_counts(const host_counts& counts);

// The largest element count the tools lay out (a host count or an Integer's value): the
// positional walks behind a listing take time quadratic in the length of one array.
constexpr int32_t max_count = 10000;

// An Integer variable's value given by name (--set NAME=VALUE).
using integer_setting = std::pair<std::string, int32_t>;
// Parses NAME=VALUE; throws failure for anything else (VALUE a decimal integer, at most
// max_count).
integer_setting parse_setting(const std::string& text);

// Throws failure naming the file when it does not exist, is a directory or cannot be opened.
void require_readable(const std::string& path);
// Reads a configuration source into a new table (the caller destroys it); throws failure
// naming the file when it cannot be read or holds no configuration source.
vartab_handle read_source_file(const std::string& path);
// Destroys a table at the end of a scope.
struct table_owner {
    vartab_handle table = 0;
    explicit table_owner(vartab_handle t) : table(t) {}
    table_owner(const table_owner&) = delete;
    table_owner& operator=(const table_owner&) = delete;
    ~table_owner() { vartab_destroy(table); }
};

// Sets the version number (IVRSN) the source writer writes for the table.
void set_table_version(vartab_handle table, int32_t version);

// Builds the table's tree and slots afresh (no initial values), then gives the Integer
// variables their values in order, each through the table, so that arrays they dimension
// follow. Throws failure for a variable that is missing or not an Integer scalar.
void build_layout(vartab_handle table, const std::vector<integer_setting>& settings);

struct row_view {
    int32_t row = 0; // 1-based
    std::string name, type, dimension, io;
    int32_t depth = 0;
};
struct slot_view {
    int32_t index = 0; // 1-based, in the block's array of its kind
    std::string path;
    int32_t io = 0;
};
struct list_view {
    int32_t row = 0; // 1-based, in the input or output list
    std::string path;
    int32_t kind = -1; // the array (0 integer, 1 real, 2 string); -1 when not found
    int32_t index = 0; // 1-based in that array
};
struct layout {
    std::string function_name;
    int32_t version = 0;
    std::vector<row_view> rows;
    std::array<std::vector<slot_view>, VARTAB_KINDS> slots;
    std::vector<list_view> inputs, outputs;
};

// Reads the layout of a table whose tree is built.
layout collect_layout(vartab_handle table);

// "integer", "real", "string" for kinds 0..2; "?" otherwise.
const char* kind_name(int32_t kind);
// The IO text ("Input Only", "Output Only", "Both"; "" for another code).
std::string io_name(int32_t io);

class json_writer;
// One row as a JSON object: row, name, type, dimension, depth, io.
void write_row_json(json_writer& j, const row_view& r);

// The layout as text: rows, the three arrays, the input and output lists.
void print_layout(std::ostream& out, const layout& l);
// The layout as one JSON object (with the source file's name when given).
void print_layout_json(std::ostream& out, const layout& l, const std::string& file);

} // namespace vtool

#endif
