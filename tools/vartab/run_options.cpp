// The options of `vartab run` and `vartab test`.
#include "tools/vartab/run.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>

namespace vtool {

namespace {

// A decimal number that is finite: NaN would pass the range check (every comparison with it is
// false) and then count as no limit at all.
const CLI::Validator finite_number(
    [](std::string& text) {
        // strtod stops at the first character it can't read, so `end` tells the cases apart: "10s"
        // leaves it on the s, and a text with no number leaves it at the start. "inf", "nan" and a
        // number too large for a double, such as 1e999, are read whole and refused by isfinite. An
        // empty result means the text is accepted.
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        return end != text.c_str() && *end == '\0' && std::isfinite(v)
                   ? std::string()
                   : text + " is not a finite number";
    },
    "", "finite");

// The options that say how a model runs; both subcommands take them.
void add_settings(CLI::App* app, run_settings& s, bool& production, std::string& library,
                  int32_t& jobs, const char* jobs_what) {
    // An option that is not given leaves its member of s unset. make_plan relies on that to let
    // the block file's "run" member fill the gap, so the defaults named in these help texts are
    // applied there and must be kept in step.
    app->add_option("--config", s.config,
                    "the configuration function, laid out on the block (default USRCFG)")
        ->type_name("NAME");
    // Giving this option has an effect even with the default name: make_plan records in
    // registration_given that a routine was named.
    app->add_option("--register", s.registration,
                    "the routine REG(IBLOCK, ITABLE) that registers the configuration (default "
                    "USRREG; when the model has none, vartab registers the configuration "
                    "function itself)")
        ->type_name("NAME");
    app->add_option("--routine", s.routine, "the model routine RUN(IBLOCK) (default USRRUN)")
        ->type_name("NAME");
    app->add_option("-n,--iterations", s.iterations, "calls of the model routine (default 1)")
        ->type_name("N")
        ->check(CLI::Range(1, max_iterations));
    // 0 passes the range and means no limit, since plan_jobs turns it into a timeout_ms of 0.
    app->add_option("--timeout", s.timeout,
                    "end a run that has not ended after SECONDS, with every process it started")
        ->type_name("SECONDS")
        ->check(finite_number)
        ->check(CLI::Range(0.0, max_timeout));
    // Each --sweep takes one text, because of allow_extra_args(false). Otherwise the option would
    // go on collecting, and in `run --sweep A=1,2 MODEL` it would take MODEL as a second sweep. A
    // grid is asked for by repeating the option.
    app->add_option_function<std::vector<std::string>>(
           "--sweep",
           [&s](const std::vector<std::string>& texts) {
               // The texts are only stored here; make_plan parses them and refuses a third.
               // "--sweep" is the origin that its message puts in front.
               for (const std::string& t : texts)
                   s.sweeps.push_back({t, "--sweep"});
           },
           "run the model from a fresh block at each value of an input: FROM:TO:POINTS evenly "
           "spaced, or a list; two sweeps make a grid")
        ->type_name("NAME[(ELEMENT)]=FROM:TO:POINTS|V1,V2,...")
        ->allow_extra_args(false);
    // The flag's pointer is kept for --library, which excludes it: find_library ignores
    // `production` once a file is named, so giving both would drop one without a word.
    auto* p = app->add_flag("--production", production,
                            "load the production library, which prints no diagnostics, instead "
                            "of the diagnostic build");
    app->add_option("--library", library, "load this build of the library")
        ->type_name("FILE")
        ->excludes(p);
    app->add_option("-j,--jobs", jobs, jobs_what)->type_name("N")->check(CLI::Range(1, 256));
}

} // namespace

// The options and callbacks hold references into o and write to it when the command line is
// parsed, after this function has returned. So o must outlive the parse.
CLI::App* add_run_command(CLI::App& app, run_options& o) {
    CLI::App* run = app.add_subcommand(
        "run", "run a user model on a block of the stand-in host and show its variables");
    // MODEL is not marked as required, as the block file may name it; make_plan throws when
    // neither does.
    run->add_option("MODEL", o.settings.model,
                    "the model's shared library (default: the block file's \"run\" names it)");
    run->add_option("-b,--block", o.block,
                    "block file (JSON): components, ports, values, expected values")
        ->type_name("FILE");
    add_settings(run, o.settings, o.production, o.library, o.jobs,
                 "sweep points run at once (default: one per processor)");
    // Both flags set the same member, so if both were allowed the result would hang on which came
    // last; the exclusion is declared below, once both exist.
    auto* json = run->add_flag_callback(
        "--json", [&o] { o.format = run_json; }, "print JSON");
    auto* csv = run->add_flag_callback(
        "--csv", [&o] { o.format = run_csv; },
        "print CSV: one column per variable, one line per call (line 0: before the first), or "
        "one line per sweep point");
    json->excludes(csv);
    CLI::Option* plot = run->add_option("--plot", o.plot,
                                        "draw the outputs against the swept input, or the "
                                        "variables against the call number, into an SVG file")
                            ->type_name("FILE.svg");
    // Without --plot, the names would be taken and nothing drawn, without a word.
    run->add_option("--y", o.plot_y,
                    "the variables the plot draws (default: every number that changes)")
        ->type_name("NAME")
        ->needs(plot);
    return run;
}

// As in add_run_command, o must outlive the parse. The positional arguments are block files here,
// so the model is given by --model.
CLI::App* add_test_command(CLI::App& app, test_options& o) {
    CLI::App* test = app.add_subcommand(
        "test", "run block files as test cases: expected values, crashes and time limits");
    test->add_option("FILE", o.files, "block files, or directories of them (*.json)")
        ->required();
    test->add_option("--model", o.settings.model,
                     "the model of cases whose block file names none in \"run\"")
        ->type_name("MODEL");
    // The settings are the same as for `run`, but --jobs counts cases here, not sweep points,
    // hence the separate help text.
    add_settings(test, o.settings, o.production, o.library, o.jobs,
                 "cases run at once (default: one per processor)");
    test->add_option("--junit", o.junit, "write the results as JUnit XML")->type_name("FILE");
    test->add_flag("--json", o.json, "print the results as JSON instead of a line per case");
    return test;
}

} // namespace vtool
