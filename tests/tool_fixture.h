// The tool suites run the built vartab program as a user would: in a fresh directory of their
// own, on real files, reading its standard output, standard error and exit status.
#ifndef ORCARUTL_TESTS_TOOL_FIXTURE_H
#define ORCARUTL_TESTS_TOOL_FIXTURE_H

#include "tests/support/run_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef ORCARUTL_TOOL_PATH
#error "the tool suites need ORCARUTL_TOOL_PATH"
#endif

class tool_test : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = make_temp_dir("vartab_tool_");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { remove_tree(dir); }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Writes a file into the directory and answers its name (relative to the directory).
    std::string put(const std::string& name, const std::string& text) const {
        write_file(path(name), text);
        return name;
    }
    // Copies a file of tests/tool into the directory and answers its name.
    std::string copy_fixture(const std::string& name) const {
        return put(name, read_file(std::string(ORCARUTL_SOURCE_DIR) + "/tests/tool/" + name));
    }
    // Runs vartab with the arguments, in the directory.
    process_result vartab(std::vector<std::string> args) const {
        args.insert(args.begin(), ORCARUTL_TOOL_PATH);
        return run_process(args, dir);
    }
    // Parses a JSON text with Python's json module and prints a Python expression over it (j);
    // answers what Python printed, or its error output when it fails.
    std::string python_json(const std::string& json, const std::string& expression) const {
        const std::string file = put("parsed.json", json);
        const process_result r = run_process(
            {"/usr/bin/env", "python3", "-c",
             "import json, sys\nj = json.load(open(sys.argv[1]))\nprint(" + expression + ")", file},
            dir);
        return r.status == 0 ? r.out : "python3 failed: " + r.err;
    }

    std::string dir;
};

#endif
