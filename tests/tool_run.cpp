// vartab run as a user runs it: the heater example's Fortran model and a C mixer with a Struct
// array, each on a block file, in text, JSON and CSV; bad block files, a missing routine, and a
// model that crashes.
#include "tests/tool_fixture.h"

#ifndef ORCARUTL_HEATER_MODEL
#error "the run suite needs the models it runs"
#endif

namespace {

const std::string run_dir = std::string(ORCARUTL_SOURCE_DIR) + "/tests/tool/run/";

class Run : public tool_test {
  protected:
    void SetUp() override {
#if defined(_WIN32)
        GTEST_SKIP() << "POSIX only: vartab run forks a child for the model (on Windows the model "
                        "runs in the tool's own process, and a crash ends the tool)";
#endif
        tool_test::SetUp();
    }
    std::string expected(const std::string& name) const {
        return read_file(run_dir + "expected/" + name);
    }
    std::string mixer_block() const {
        return put("mixer.json", read_file(run_dir + "mixer.json"));
    }
    process_result heater(std::vector<std::string> more) const {
        const std::string block = put("heater.json", read_file(std::string(ORCARUTL_SOURCE_DIR) +
                                                               "/examples/heater/heater.json"));
        std::vector<std::string> args = {
            "run",    ORCARUTL_HEATER_MODEL, "--block", block,       "--config",
            "HEATCF", "--register",          "HTRREG",  "--routine", "HTRRUN"};
        args.insert(args.end(), more.begin(), more.end());
        return vartab(args);
    }
    process_result mixer(const std::string& routine, const std::string& block,
                         std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {
            "run",    ORCARUTL_MIXER_MODEL, "--block", block, "--config",
            "MIXCFG", "--routine",          routine};
        args.insert(args.end(), more.begin(), more.end());
        return vartab(args);
    }
};

TEST_F(Run, TheHeaterReportsEveryVariableBeforeAndAfter) {
    const process_result r = heater({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected("heater.txt"));
    // The model's own prints go to standard error, so that standard output is the report.
    EXPECT_NE(r.err.find("wrote PHASE = VAPOUR"), std::string::npos) << r.err;
}

TEST_F(Run, JsonHoldsTheValueAfterEveryCall) {
    const process_result r = heater({"--json", "--iterations", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected("heater_2_calls.json"));
    EXPECT_EQ(python_json(r.out, "[v['calls'] for v in j['variables'] if v['path'] == 'NCALL']"),
              "[[1, 2]]\n");
}

TEST_F(Run, TheMixerWithAStructArrayAsTextAndCsv) {
    const std::string block = mixer_block();
    process_result r = mixer("MIXRUN", block);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected("mixer.txt"));
    r = mixer("MIXRUN", block, {"--csv", "-n", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected("mixer_2_calls.csv"));
}

TEST_F(Run, BadBlockFilesAreToldByFileAndLine) {
    struct bad {
        const char* text;
        const char* message;
    };
    const bad cases[] = {
        {"{\n  \"inlets\": {\"material\": 2},\n  \"values\": {\n    \"F\": [1.0, 2.0,]\n  }\n}\n",
         "block.json:4: unexpected ']'"},
        {"{\n  \"values\": {\n    \"F\": 1,\n    \"TT\": 300\n  }\n}\n",
         "block.json:4: no variable \"TT\" in the model's configuration (declared: FEEDS, F, T, "
         "FOUT, TOUT, NFEED, NOTE)"},
        {"{\n  \"values\": {\"NOTE\": 5}\n}\n",
         "block.json:2: \"NOTE\" is a Char variable: give a text, not a number"},
        {"{\n  \"values\": {\"NFEED\": 2.5}\n}\n",
         "block.json:2: \"NFEED\" is an Integer variable: give a whole number, not 2.5"},
        {"{\n  \"values\": {\"NFEED\": 99999999999}\n}\n",
         "block.json:2: \"NFEED\" is an Integer variable: give a whole number of 32 bits, not "
         "99999999999"},
        {"{\n  \"inlets\": {\"material\": 2},\n  \"values\": {\"F\": [1, 2, 3]}\n}\n",
         "block.json:3: element 3 of \"F\" is beyond its array"},
        {"{\n  \"values\": {\"FEEDS\": 1}\n}\n",
         "block.json:2: \"FEEDS\" is a structure: give values of its members"},
        {"{\n  \"components\": -1\n}\n",
         "block.json:2: \"components\" must be a whole number from 0 to 1000000, not -1"},
        {"{\n  \"inlets\": {\"steam\": 1}\n}\n",
         "block.json:2: unknown port kind \"steam\" in \"inlets\" (known: material, heat, work)"},
        {"{\n  \"outlet\": {}\n}\n", "block.json:2: unknown member \"outlet\" (known: components, "
                                     "inlets, outlets, values, strings, excel, packing, sentinel)"},
        {"[1, 2]\n", "block.json:1: a block file is a JSON object"},
        {"{\n  \"values\": {\n    \"F\": \"1\n  }\n}\n",
         "block.json:3: control character in a string"},
        {"{\n  \"values\": {\n    \"F\": [1.0],\n    \"F\": [2.0]\n  }\n}\n",
         "block.json:4: \"F\" given twice in one object (first at line 3); accepted: each name "
         "once"},
        {"{\n  \"packing\": 2\n}\n",
         "block.json:2: \"packing\" must be 1 (memory order) or 4 (integer order), not 2"},
        {"{\n  \"values\": {\"\\u001b[2J\": 1}\n}\n",
         "block.json:2: no variable \"\\x1b[2J\" in the model's configuration (declared: FEEDS, F, "
         "T, FOUT, TOUT, NFEED, NOTE)"},
    };
    for (const bad& c : cases) {
        SCOPED_TRACE(c.text);
        const process_result r = mixer("MIXRUN", put("block.json", c.text));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("vartab: ") + c.message + "\n");
    }
}

TEST_F(Run, AMissingRoutineOrModelIsNamed) {
    const std::string block = mixer_block();
    process_result r = mixer("NOPE", block);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("vartab: ") + ORCARUTL_MIXER_MODEL +
                         " has no model routine NOPE (looked for nope_, NOPE, nope); name it with "
                         "--routine\n");
    r = vartab({"run", ORCARUTL_MIXER_MODEL, "--block", block, "--routine", "MIXRUN"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("has no configuration function USRCFG"), std::string::npos) << r.err;
    r = vartab({"run", "absent.so"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("absent.so"), std::string::npos) << r.err;
}

TEST_F(Run, ACrashIsReportedWithTheLastLibraryCall) {
    const process_result r = mixer("MIXBAD", mixer_block());
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    // The model's print before the crash is not lost.
    EXPECT_NE(r.err.find("MIXBAD: reading F"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("vartab: the model crashed: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(", in MIXBAD, iteration 1; its last library call was "
                         "USRUTL_GET_REAL_PARAM\n"),
              std::string::npos)
        << r.err;
}

TEST_F(Run, TheDiagnosticBuildByDefaultAndTheProductionBuildSilent) {
    const std::string block = mixer_block();
    const std::string line = "orcarutl: USRUTL_GET_REAL_PARAM('Fout', 1): no variable of that "
                             "name: the name is in lower case; declared as 'FOUT'\n";
    process_result r = mixer("MIXTYP", block);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, line);
    r = mixer("MIXTYP", block, {"--production"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    r = mixer("MIXTYP", block, {"--library", ORCARUTL_PRODUCTION_LIBRARY});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

} // namespace
