// The subcommands of the vartab tool. Each answers its exit status; what it cannot do at all
// (a file it cannot read or write, a bad option value) it throws as vtool::failure, which the
// tool reports on standard error with exit status 2.
#ifndef ORCARUTL_TOOLS_VARTAB_COMMANDS_H
#define ORCARUTL_TOOLS_VARTAB_COMMANDS_H

#include "tools/report/layout.h"
#include "tools/report/source_scan.h"

#include <optional>
#include <string>
#include <vector>

namespace vtool {

// The exit statuses of the tool (docs/tool.md). A tool ended by a signal ends by that signal.
enum exit_status {
    exit_ok = 0,
    exit_findings = 1,      // check, new: faults; diff: changes; run, test: expected values
    exit_trouble = 2,       // unreadable input, bad options; a run that cannot be made
    exit_crashed = 3,       // the model crashed
    exit_timed_out = 4,     // the model did not return within its time limit
    exit_ended_by_model = 5 // the model's own code ended its process (exit, STOP)
};

// The options that shape a layout: host counts, Integer values, output format. diff applies
// settings to both sides, then old_settings or new_settings to its own side.
struct layout_options {
    host_counts counts;
    std::vector<std::string> settings; // NAME=VALUE
    std::vector<std::string> old_settings, new_settings;
    bool json = false;
};

int run_check(const std::string& file, bool strict);
int run_show(const std::string& file, const layout_options& options);
int run_new(const std::string& table_file, const std::string& output,
            const std::optional<std::string>& name, const std::optional<int32_t>& version,
            const std::optional<std::string>& separator);
int run_diff(const std::string& old_file, const std::string& new_file,
             const layout_options& options);
// Serves the editor of FILE on 127.0.0.1 until it is stopped (tools/edit/edit.h); a TABLE
// file's source is written to source on save, when given.
int run_edit(const std::string& file, bool open_browser, const std::optional<std::string>& source,
             const std::optional<std::string>& separator);

// vartab lint MODEL... --config FILE: the options beside the layout's.
struct lint_command {
    std::vector<std::string> sources;
    std::string config;
    bool strict = false, verbose = false, no_io = false;
    bool fixed_form = false, free_form = false;
    int fixed_line_length = 72;
    std::vector<std::string> include_dirs;
    std::vector<int32_t> given; // dimension codes whose count was given
    std::string stamp;          // written when the lint passes, with STAMP.d beside it
};
int run_lint(const lint_command& command, const layout_options& options);

} // namespace vtool

#endif
