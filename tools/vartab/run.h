// `vartab run` and `vartab test`: a user model run on a block of the stand-in host, without a
// host program.
//
// The parent reads the block file and the options and makes a plan for each run (a sweep makes
// one per point, `vartab test` one per case and point). Each run happens in a child process
// (run_child.cpp), which loads the library (the diagnostic build by default), the model and its
// routines, lays the block out from the model's configuration function, fills in the block
// file's values, registers the configuration, calls the model routine for each iteration and
// hands back the values of every slot after registration and after each call (run_result.h).
// The child's standard output (the model's own prints) goes to standard error or into a file,
// so that only the report reaches standard output. The parent (run_jobs.cpp) tells how each
// child ended (run_end.cpp): the values, or a crash, a time limit, a model that ended the
// process itself, with the routine, the iteration and the last library routine the model
// entered, which the diagnostic build publishes in a page shared with the parent.
#ifndef ORCARUTL_TOOLS_VARTAB_RUN_H
#define ORCARUTL_TOOLS_VARTAB_RUN_H

#include "tools/report/layout.h"
#include "tools/vartab/json_read.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace vtool {

enum run_format { run_text, run_json, run_csv };

// The most calls of the model routine in one run.
constexpr int32_t max_iterations = 100000;
// The longest time limit of a run, in seconds (about 115 days).
constexpr double max_timeout = 1e7;

// A sweep as written (NAME[(ELEMENT)]=FROM:TO:POINTS or NAME[(ELEMENT)]=V1,V2,...) and where:
// "--sweep" or "FILE:LINE".
struct sweep_text {
    std::string text;
    std::string where;
};

// How a model is run, as the command line or a block file's "run" member gives it; what
// neither gives takes its default (resolve_run).
struct run_settings {
    std::optional<std::string> model, config, registration, routine;
    std::optional<int32_t> iterations;
    std::optional<double> timeout; // seconds; 0: none
    std::vector<sweep_text> sweeps;
};

// The command line of `vartab run`.
struct run_options {
    run_settings settings;
    std::string block; // the block file; empty: the default block
    run_format format = run_text;
    bool production = false; // the production library instead of the diagnostic build
    std::string library;     // an explicit library to load
    std::string plot;        // --plot FILE.svg
    std::vector<std::string> plot_y;
    int32_t jobs = 0; // sweep points run at once; 0: one per processor
};

// The command line of `vartab test`.
struct test_options {
    run_settings settings;
    std::vector<std::string> files; // block files and directories of them
    bool production = false;
    std::string library;
    int32_t jobs = 0; // cases run at once; 0: one per processor
    std::string junit;
    bool json = false;
};

// Ports of one side of the block.
struct port_counts {
    int32_t material = 1, heat = 0, work = 0;
};

// One value of the block file: a variable by its own name and one element number (1-based,
// as the model's by-name calls count), and the line it was given on. A value that comes from
// elsewhere (a sweep point) names its origin for messages.
struct block_value {
    std::string name;
    int32_t element = 1;
    bool from_list = false; // given as an element of a list
    json_value value;
    std::string origin; // empty: the block file, at value.line
};

// An expected value: a variable by name and element after the last call (call 0) or after a
// given call; the value a number, a text, or "NaN" for a Real. It passes when
// |got - expected| <= abs + rel * |expected| (texts: equal).
struct expected_value {
    std::string name;
    int32_t element = 1;
    int32_t call = 0;
    json_value value;
    double abs = 0, rel = 0;
};

// The tolerances that an expected value without its own takes.
constexpr double default_abs_tolerance = 1e-12;
constexpr double default_rel_tolerance = 1e-9;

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
    std::vector<expected_value> expect;
    run_settings run;                                        // the "run" member
    std::vector<std::pair<std::string, std::string>> units; // variable name, unit text
};

// Reads and checks a block file; throws failure "FILE:LINE: message".
block_spec read_block_file(const std::string& path);
// The block without a block file: 1 component, 1 material inlet, 1 material outlet.
block_spec default_block();

// Adds the run and test subcommands and their options to the tool's command line.
CLI::App* add_run_command(CLI::App& app, run_options& options);
CLI::App* add_test_command(CLI::App& app, test_options& options);
// Runs the model as the options say; answers the exit status.
int run_model(const run_options& options);
// Runs every case; answers 0 when all pass, 1 when one fails.
int run_tests(const test_options& options);

} // namespace vtool

#endif
