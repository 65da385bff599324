// vartab: check, show, create, compare and edit the configuration sources of user models.
//
// Quiet by design: the requested output goes to standard output, messages to standard error,
// and nothing else is printed. Exit status: 0 success (a passing form, no differences), 1 a
// finding (a failing form, differences, expected values that fail), 2 trouble (an unreadable
// file, not a configuration source, a bad option), and for a model that `vartab run` ran: 3 it
// crashed, 4 it overran its time limit, 5 it ended its process itself.
#include "platform/arguments.h"
#include "platform/child.h"
#include "platform/output_mode.h"
#include "tools/report/texts.h"
#include "tools/vartab/commands.h"
#include "tools/vartab/run.h"
#include "tools/vartab/run_child.h"

#include <CLI/CLI.hpp>

#include <iostream>

#ifndef ORCARUTL_VERSION
#error "ORCARUTL_VERSION must be defined by the build"
#endif

namespace {

// CLI11 keeps references to these fields and writes them while parsing, so `o` must outlive the
// parse. An option that is not given leaves its field as it was.
void add_layout_options(CLI::App* app, vtool::layout_options& o) {
    // Used only while this function runs, but the `v` it hands on is the field of o.counts itself,
    // so the binding stays valid after the lambda is gone. A number outside 0 to max_count is
    // refused during the parse.
    const auto count = [&](const char* name, int32_t& v, const char* what) {
        app->add_option(name, v, std::string("number of ") + what + " (default 1)")
            ->type_name("N")
            ->check(CLI::Range(0, vtool::max_count));
    };
    vtool::host_counts& c = o.counts;
    count("--components", c.components, "components");
    count("--inlets", c.inlets, "inlets");
    count("--material-inlets", c.material_inlets, "material inlets");
    count("--heat-inlets", c.heat_inlets, "heat inlets");
    count("--work-inlets", c.work_inlets, "work inlets");
    count("--outlets", c.outlets, "outlets");
    count("--material-outlets", c.material_outlets, "material outlets");
    count("--heat-outlets", c.heat_outlets, "heat outlets");
    count("--work-outlets", c.work_outlets, "work outlets");
    // An option filling a list would by default go on taking the words after it. With extra
    // arguments off, `show --set N=3 model.f` leaves model.f to be the FILE, and a second setting
    // needs a second --set.
    app->add_option("--set", o.settings,
                    "give an Integer variable a value (repeatable; arrays it dimensions follow)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    app->add_flag("--json", o.json, "print JSON instead of text");
}

// The dimension codes whose host count the command line gives.
std::vector<int32_t> given_counts(CLI::App* app) {
    // These names must match those in add_layout_options: count() throws for a name the subcommand
    // does not have. A new count option needs a line in both places.
    static const std::pair<const char*, int32_t> options[] = {
        {"--components", VARTAB_DIM_COMPONENTS},
        {"--inlets", VARTAB_DIM_INLET},
        {"--material-inlets", VARTAB_DIM_MATERIAL_INLET},
        {"--heat-inlets", VARTAB_DIM_HEAT_INLET},
        {"--work-inlets", VARTAB_DIM_WORK_INLET},
        {"--outlets", VARTAB_DIM_OUTLET},
        {"--material-outlets", VARTAB_DIM_MATERIAL_OUTLET},
        {"--heat-outlets", VARTAB_DIM_HEAT_OUTLET},
        {"--work-outlets", VARTAB_DIM_WORK_OUTLET}};
    std::vector<int32_t> given;
    // Tests whether the option was written, not its value: `--inlets 1` is listed although 1 is
    // the default. The counts alone could not tell the two apart.
    for (const auto& o : options)
        if (app->count(o.first) > 0) given.push_back(o.second);
    return given;
}

} // namespace

int main(int argc, char** argv) {
    platform::binary_standard_output();
    // Has to come before child_main, which on Windows runs this body when the process was started
    // as a child.
    platform::set_child_body(vtool::run_child);
    int child_status = 0;
    // A child ends here with the body's status; it must not go on to read its arguments as a
    // vartab command line.
    if (platform::child_main(argc, argv, &child_status)) return child_status;
    // The arguments as UTF-8 (on Windows from the wide command line).
    const std::vector<std::string> args = platform::program_arguments(argc, argv);
    // The pointers lead into the strings of `args`, so that vector must stay alive and unchanged
    // until the parse is done. The const_cast only fits the argv type; the parser does not write
    // through it.
    std::vector<char*> arg_pointers;
    for (const std::string& a : args)
        arg_pointers.push_back(const_cast<char*>(a.c_str()));
    CLI::App app{"Check, show, create, compare and edit the configuration sources of user models.",
                 "vartab"};
    // Options are written as on Linux everywhere: "/tmp/x" is a path, not an option.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", "vartab " ORCARUTL_VERSION);
    // Exactly one subcommand must be given, so one branch of the chain at the end of main applies.
    app.require_subcommand(1);
    app.footer("Exit status: 0 success, 1 faults found (check, new, lint), differences (diff) or "
               "failures (run, test: expected values), 2 unreadable input or bad options; of a "
               "model that `vartab run` ran: 3 it crashed, 4 it overran --timeout, 5 it ended "
               "its process itself.");

    // Shared between subcommands: check, show and edit all bind `file`. As one subcommand runs at
    // a time, they cannot overwrite each other.
    std::string file, table_file, output, old_file, new_file;
    vtool::layout_options show_options, diff_options;

    // The app owns its subcommands; the pointers kept here serve to add options now and to ask
    // after the parse which one was chosen.
    CLI::App* check = app.add_subcommand(
        "check", "report every row the library builds otherwise than it reads, and every fault "
                 "of the source");
    check->add_option("FILE", file, "configuration source")->required();
    bool strict = false;
    check->add_flag("--strict", strict, "fail on warnings too");

    CLI::App* show = app.add_subcommand("show", "show the rows and the block layout of a source");
    show->add_option("FILE", file, "configuration source")->required();
    add_layout_options(show, show_options);

    CLI::App* make = app.add_subcommand("new", "write a configuration source from a TABLE file");
    make->add_option("TABLE", table_file, "rows: name, type, dimension, depth, io")->required();
    make->add_option("-o,--output", output, "configuration source to write")
        ->type_name("FILE")
        ->required();
    // Optional, so that run_new can tell an option left out from one that was given, and use the
    // default named in the help text.
    std::optional<std::string> name;
    std::optional<int32_t> version;
    make->add_option("--name", name, "function name, 1 to 8 characters (default: from FILE)");
    make->add_option("--config-version", version,
                     "version number IVRSN (default: derived from the rows)")
        ->type_name("N");
    std::optional<std::string> separator;
    make->add_option("--separator", separator,
                     "field separator of TABLE: ',', ';' or tab (default: detected)")
        ->type_name("SEP");

    CLI::App* diff = app.add_subcommand("diff", "what replacing OLD by NEW changes for a block");
    diff->add_option("OLD", old_file, "configuration source now in use")->required();
    diff->add_option("NEW", new_file, "configuration source to replace it")->required();
    add_layout_options(diff, diff_options);
    // One setting per option here too, so that `diff --set-old N=2 a.f b.f` keeps a.f and b.f as
    // OLD and NEW.
    diff->add_option("--set-old", diff_options.old_settings,
                     "give an Integer variable of OLD a value (repeatable, after --set)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    diff->add_option("--set-new", diff_options.new_settings,
                     "give an Integer variable of NEW a value (repeatable, after --set)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);

    vtool::lint_command lint_command;
    vtool::layout_options lint_options;
    CLI::App* lint = app.add_subcommand(
        "lint", "check the by-name calls of model sources against their configuration");
    // Bound to a list, so several model sources may be named in one call.
    lint->add_option("MODEL", lint_command.sources,
                     "model sources: Fortran (fixed or free form), C or C++")
        ->required();
    lint->add_option("--config", lint_command.config, "configuration source or TABLE file")
        ->type_name("FILE")
        ->required();
    add_layout_options(lint, lint_options);
    lint->add_flag("--strict", lint_command.strict, "fail on warnings too");
    lint->add_flag("--no-io", lint_command.no_io,
                   "no warnings for Input Only variables set or Output Only ones read first");
    lint->add_flag("--verbose", lint_command.verbose,
                   "list the calls whose names are not literals");
    lint->add_flag("--fixed-form", lint_command.fixed_form, "read Fortran sources as fixed form");
    // Giving both forms is refused by the parser, so run_lint never sees the two flags set
    // together.
    lint->add_flag("--free-form", lint_command.free_form, "read Fortran sources as free form")
        ->excludes("--fixed-form");
    lint->add_option("--fixed-line-length", lint_command.fixed_line_length,
                     "columns of a fixed-form line (default 72; 0: no limit)")
        ->type_name("N")
        ->check(CLI::Range(0, 100000));
    // Limited to one directory each, or `lint -I inc model.f` would take model.f as a second
    // directory and find no MODEL.
    lint->add_option("-I", lint_command.include_dirs,
                     "directory searched for INCLUDE files (repeatable)")
        ->type_name("DIR")
        ->allow_extra_args(false);
    lint->add_option("--stamp", lint_command.stamp,
                     "for build systems: when the lint passes, write FILE, and FILE.d, a make "
                     "rule that FILE depends on every file the lint read")
        ->type_name("FILE");

    vtool::run_options run_options;
    // The options of run and test are added by functions of their own, but they follow the same
    // rule: the structs they fill live in main, past the parse and up to the call that uses them.
    CLI::App* run = vtool::add_run_command(app, run_options);
    vtool::test_options test_options;
    CLI::App* test = vtool::add_test_command(app, test_options);

    CLI::App* edit =
        app.add_subcommand("edit", "edit a configuration source or a TABLE file in the browser");
    edit->add_option("FILE", file,
                     "configuration source, or TABLE file (.csv, .tsv, .tab, .txt); a new one "
                     "when it does not exist")
        ->required();
    // Stored as the negative that the flag states, and turned round when run_edit is called.
    bool no_browser = false;
    edit->add_flag("--no-browser", no_browser, "print the URL only, open no browser");
    std::optional<std::string> edit_source, edit_separator;
    edit->add_option("--source", edit_source,
                     "a TABLE file's configuration source, written beside it on every save")
        ->type_name("OUT.f");
    edit->add_option("--separator", edit_separator,
                     "field separator of a TABLE file: ',', ';' or tab (default: detected)")
        ->type_name("SEP");

    // Parsing has its own try block so that only mistakes on the command line get the hint about
    // --help; failures of a command print the message alone.
    try {
        app.parse(static_cast<int>(arg_pointers.size()), arg_pointers.data());
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version by throwing too, with exit code 0, and app.exit
        // prints their text. Other parse errors return exit_trouble instead of the library's own
        // codes, which keeps to the statuses listed in the footer.
        if (e.get_exit_code() == 0) return app.exit(e); // --help, --version: standard output
        std::cerr << "vartab: " << vtool::shown(e.what()) << "\nRun 'vartab --help' for usage.\n";
        return vtool::exit_trouble;
    }

    try {
        // A subcommand converts to true once it was parsed. Each command's result becomes the exit
        // status of the tool.
        if (*check) return vtool::run_check(file, strict);
        if (*show) return vtool::run_show(file, show_options);
        if (*make) return vtool::run_new(table_file, output, name, version, separator);
        if (*diff) return vtool::run_diff(old_file, new_file, diff_options);
        if (*lint) {
            // Filled in only now because the counts given are known after the parse; lint_options
            // holds the values but not whether they were written.
            lint_command.given = given_counts(lint);
            return vtool::run_lint(lint_command, lint_options);
        }
        if (*run) return vtool::run_model(run_options);
        if (*test) return vtool::run_tests(test_options);
        if (*edit) return vtool::run_edit(file, !no_browser, edit_source, edit_separator);
    } catch (const vtool::failure& e) {
        // Output already produced is sent out first, so that it comes before the message when both
        // streams go to the same place.
        std::cout.flush();
        std::cerr << "vartab: " << vtool::shown(e.what()) << '\n';
        return vtool::exit_trouble;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "vartab: " << vtool::shown(e.what()) << '\n';
        return vtool::exit_trouble;
    }
    // Reached only if no subcommand was chosen, which require_subcommand(1) already turns into a
    // parse error.
    return vtool::exit_trouble;
}
