// `vartab run`: a user model run on a block of the stand-in host, without a host program.
//
// The parent reads the block file and the options; a child process loads the library (the
// diagnostic build by default), the model and its routines, lays the block out from the
// model's configuration function, fills in the block file's values, registers the
// configuration, calls the model routine for each iteration and writes the report. The child's
// standard output (the model's own prints) goes to standard error, so that only the report
// reaches standard output. A child that dies by a signal is reported as a crash, with the last
// library routine the model entered, which the diagnostic build publishes.
#ifndef ORCARUTL_TOOLS_VARTAB_RUN_H
#define ORCARUTL_TOOLS_VARTAB_RUN_H

#include "tools/report/layout.h"
#include "tools/vartab/json_read.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vtool {

enum run_format { run_text, run_json, run_csv };

struct run_options {
    std::string model; // the model's shared library
    std::string block; // the block file; empty: the default block
    std::string config = "USRCFG";
    std::string registration = "USRREG";
    bool registration_given = false; // a missing routine is then an error, not a fallback
    std::string routine = "USRRUN";
    int32_t iterations = 1;
    run_format format = run_text;
    bool production = false; // the production library instead of the diagnostic build
    std::string library;     // an explicit library to load
};

// Ports of one side of the block.
struct port_counts {
    int32_t material = 1, heat = 0, work = 0;
};

// One value of the block file: a variable by its own name and one element number (1-based,
// as the model's by-name calls count), and the line it was given on.
struct block_value {
    std::string name;
    int32_t element = 1;
    bool from_list = false; // given as an element of a list
    json_value value;
};

struct block_spec {
    std::string file = "(default block)";
    int32_t components = 1;
    port_counts inlets, outlets;
    int64_t packing = USRUTL_PACKING_MEMORY;
    bool sentinel_given = false;
    int64_t sentinel = 0;
    std::vector<block_value> values;
    std::vector<json_value> strings; // string parameters 1, 2, ...
    bool excel_given = false;
    std::string excel;
};

// Reads and checks a block file; throws failure "FILE:LINE: message".
block_spec read_block_file(const std::string& path);

// Adds the run subcommand and its options to the tool's command line.
CLI::App* add_run_command(CLI::App& app, run_options& options);
// Runs the model as the options say; answers the exit status (exit_crashed for a crash).
int run_model(const run_options& options);

// What the child reports: the slots of the layout and their values after registration and
// after each iteration.
struct run_slot {
    int32_t kind = 0;  // 0 integer, 1 real, 2 string
    int32_t index = 0; // 1-based in the block's array of its kind
    std::string path;
    int32_t io = 0;
};
struct run_value {
    int64_t integer = 0;
    double real = 0;
    bool has_text = false;
    std::string text;
};
struct run_report {
    std::string model, routine, config, registration; // registration empty: by the runner
    std::string library;
    const block_spec* block = nullptr;
    std::vector<run_slot> slots;
    std::vector<std::vector<run_value>> states; // [0] after registration, [k] after iteration k
};

void write_run_report(std::ostream& out, const run_report& report, run_format format);

} // namespace vtool

#endif
