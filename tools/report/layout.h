// The layout of a configuration on a block, as the vartab tool and the example host print it:
// the rows as the form shows them, every value slot of the block's integer, real and string
// arrays with its path text and IO, and the input and output lists.
//
// This is tool code, not library code: ordinary C++ that throws vtool::failure for what it
// cannot do. It drives the variable table library of the process it is linked into.
#ifndef ORCARUTL_TOOLS_REPORT_LAYOUT_H
#define ORCARUTL_TOOLS_REPORT_LAYOUT_H

#include "authoring/authoring.h"
#include "tools/report/row_rules.h"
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

    // The count for a dimension code (VARTAB_DIM_*); -1 for any other code, as the host
    // answers it.
    int32_t answer(int32_t code) const;
};

// Installs a size_query hook that answers these counts (and memory-order packing for the
// packing query) for every table of the process, until the next call.
void install_host_counts(const host_counts& counts);

// The largest element count the tools lay out (a host count or an Integer's value). The layout
// is read in walks linear in the slots; the bound keeps a mistyped count from asking for
// gigabytes (counts of nested arrays multiply).
constexpr int32_t max_count = 1000000;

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
// A row session of a table (vartab_open_row_session) for a scope; throws failure when it cannot
// be had.
class row_session {
  public:
    explicit row_session(vartab_handle table);
    row_session(const row_session&) = delete;
    row_session& operator=(const row_session&) = delete;
    ~row_session();
    vartab_row_session* get() const { return session_; }

  private:
    vartab_row_session* session_;
};

// Destroys a table at the end of a scope.
struct table_owner {
    vartab_handle table = 0;
    explicit table_owner(vartab_handle t) : table(t) {}
    table_owner(const table_owner&) = delete;
    table_owner& operator=(const table_owner&) = delete;
    ~table_owner() { vartab_destroy(table); }
};

// The rows registered as USRUTL_SETCONFIG registers a configuration function's answers: a
// function that answers these rows and the version is handed to the library's registration
// (with the host counts installed, memory-order packing, no initial values). Answers the new
// table (the caller destroys it); throws failure when it cannot be made.
vartab_handle register_rows(const std::vector<declared_row>& rows, int64_t version);
// Why the library refuses a table that passes the limits of a table, with the limits:
// "passes the limits of a table: ...".
std::string beyond_limits();
// The rows of a table as a configuration function answers them (dimensions that name a row by
// id become that row's position).
std::vector<declared_row> declared_rows(vartab_handle table);
// Sets the version number (IVRSN) the source writer writes for the table.
void set_table_version(vartab_handle table, int32_t version);

// Builds the table's tree and slots afresh (no initial values), then gives the Integer
// variables their values in order, each through the table, so that arrays they dimension
// follow. Throws failure for a variable that is missing or not an Integer scalar.
void build_layout(vartab_handle table, const std::vector<integer_setting>& settings);
// The Integer values alone, on a table whose tree is built (a registered table).
void set_integers(vartab_handle table, const std::vector<integer_setting>& settings);

struct row_view {
    int32_t row = 0;                       // 1-based
    std::string name, type, dimension, io; // the form's texts; a code with no text as a number
    int32_t depth = 0;
    int32_t type_code = 1, dimension_code = -1, io_code = 1; // dimension: code or row position
    bool built = true;                                       // the library gives the row a node
    int32_t kind = -1;                                       // the array of its slots, -1 for none
    int32_t elements = -1;        // an array row: the elements of its first instance
    std::vector<int32_t> indexes; // 1-based indexes of its slots, in slot order
    std::vector<row_fault> flags; // codes with no meaning, rows not built, unreachable ones
};
struct slot_view {
    int32_t index = 0; // 1-based, in the block's array of its kind
    std::string path;
    int32_t io = 0;
    int32_t row = 0; // 1-based: the declared row of its variable
};
struct list_view {
    int32_t entry = 0; // 1-based, in the input or output list
    std::string path;
    int32_t kind = -1; // the array (0 integer, 1 real, 2 string); -1 when not found
    int32_t index = 0; // 1-based in that array
    int32_t row = 0;   // 1-based: the declared row of its variable
};
struct layout {
    std::string function_name;
    int32_t version = 0;
    std::vector<row_view> rows;
    std::array<std::vector<slot_view>, VARTAB_KINDS> slots;
    std::vector<list_view> inputs, outputs;
    int32_t source_errors = 0; // faults of the source text itself (see source_scan.h)
};

struct source_scan;
// The whole file; throws failure naming it when it cannot be read.
std::string read_text_file(const std::string& path);
// Writes the whole file, created or emptied first; throws failure naming it when it cannot.
void write_text_file(const std::string& path, const std::string& text);
// The source read as the compiler reads it (source_scan.h); throws failure when the file cannot
// be read or holds no INTEGER FUNCTION with a DATA IVARIABLES statement.
source_scan scan_source_file(const std::string& path);
// The layout of a source file as the library builds it: its rows registered as
// USRUTL_SETCONFIG registers them, under the host counts, then the Integer values set by name
// in order (as USRUTL_SET_INT_PARAM sets them). source_errors counts the faults of the source
// text itself.
layout layout_of(const std::string& file, const host_counts& counts,
                 const std::vector<integer_setting>& settings);
// The same for rows in hand (an editor's form, say): registered with the version, named with
// the function name, under the host counts, then the Integer values set in order (throws
// failure for a value that cannot be set).
layout layout_of_rows(const std::vector<declared_row>& rows, int64_t version,
                      const std::string& function_name, const host_counts& counts,
                      const std::vector<integer_setting>& settings);

// Reads the layout of a table whose tree is built, in one walk of the tree; every row carries
// the flags of judge_rows.
layout collect_layout(vartab_handle table);

// "integer", "real", "string" for kinds 0..2; "?" otherwise.
const char* kind_name(int32_t kind);
// The IO text ("Input Only", "Output Only", "Both"; "" for another code).
std::string io_name(int32_t io);
// The type and dimension texts of a code; a code without a text as its number.
std::string type_text(int32_t type);
std::string dimension_text(int32_t dimension);

class json_writer;
// One row as a JSON object: row, name, type, dimension, depth, io, and with detail its codes,
// whether it is built, its array, elements, indexes and flags.
void write_row_json(json_writer& j, const row_view& r, bool detail = false);

// The layout as text: rows, the three arrays, the input and output lists.
void print_layout(std::ostream& out, const layout& l);
// The layout as one JSON object (with the source file's name when given).
void print_layout_json(std::ostream& out, const layout& l, const std::string& file);

} // namespace vtool

#endif
