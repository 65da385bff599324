// The suites of vartab run, sweep and test: the models they run, each as a user runs it.
#ifndef ORCARUTL_TESTS_TOOL_RUN_FIXTURE_H
#define ORCARUTL_TESTS_TOOL_RUN_FIXTURE_H

#include "tests/tool_fixture.h"

#ifndef ORCARUTL_HEATER_MODEL
#error "the run suites need the models they run"
#endif

class run_test : public tool_test {
  protected:
    // The heater example's model on its block file, with more arguments.
    process_result heater(std::vector<std::string> more) const {
        const std::string block = put("heater.json", read_file(std::string(ORCARUTL_SOURCE_DIR) +
                                                               "/examples/heater/heater.json"));
        std::vector<std::string> args = {
            "run",    ORCARUTL_HEATER_MODEL, "--block", block,       "--config",
            "HEATCF", "--register",          "HTRREG",  "--routine", "HTRRUN"};
        args.insert(args.end(), more.begin(), more.end());
        return vartab(args);
    }
    // A routine of tests/tool/run/ends.c or stops.f on a block with X given.
    process_result ends(const std::string& routine, std::vector<std::string> more = {},
                        const std::string& block_text = "{\"values\": {\"X\": 1.5}}\n") const {
        std::vector<std::string> args = {"run",    ORCARUTL_ENDS_MODEL, "--block",
                                         put("ends.json", block_text), "--config",
                                         "ENDCFG", "--routine",          routine};
        args.insert(args.end(), more.begin(), more.end());
        return vartab(args);
    }
};

#endif
