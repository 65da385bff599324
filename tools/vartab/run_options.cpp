// The options of `vartab run`.
#include "tools/vartab/run.h"

#include <CLI/CLI.hpp>

namespace vtool {

CLI::App* add_run_command(CLI::App& app, run_options& o) {
    CLI::App* run = app.add_subcommand(
        "run", "run a user model on a block of the stand-in host and show its variables");
    run->add_option("MODEL", o.model, "the model's shared library")->required();
    run->add_option("-b,--block", o.block, "block file (JSON): components, ports, values")
        ->type_name("FILE");
    run->add_option("--config", o.config,
                    "the configuration function, laid out on the block (default USRCFG)")
        ->type_name("NAME");
    run->add_option("--register", o.registration,
                    "the routine REG(IBLOCK, ITABLE) that registers the configuration (default "
                    "USRREG; when the model has none, vartab registers the configuration "
                    "function itself)")
        ->type_name("NAME")
        ->each([&o](const std::string&) { o.registration_given = true; });
    run->add_option("--routine", o.routine, "the model routine RUN(IBLOCK) (default USRRUN)")
        ->type_name("NAME");
    run->add_option("-n,--iterations", o.iterations, "calls of the model routine (default 1)")
        ->type_name("N")
        ->check(CLI::Range(1, 100000));
    auto* json = run->add_flag_callback(
        "--json", [&o] { o.format = run_json; }, "print JSON");
    auto* csv = run->add_flag_callback(
        "--csv", [&o] { o.format = run_csv; },
        "print CSV: one column per variable, one line per call (line 0: before the first)");
    json->excludes(csv);
    auto* production = run->add_flag("--production", o.production,
                                     "load the production library, which prints no diagnostics, "
                                     "instead of the diagnostic build");
    run->add_option("--library", o.library, "load this build of the library")
        ->type_name("FILE")
        ->excludes(production);
    return run;
}

} // namespace vtool
