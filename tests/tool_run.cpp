// vartab run as a user runs it: the heater example's Fortran model and a C mixer with a Struct
// array, each on a block file, in text, JSON and CSV; bad block files, a missing routine or
// library, expected values, and every way a model ends otherwise than by returning.
#include "platform/shared_library.h"
#include "tests/tool_run_fixture.h"

namespace {

// The trailing slash lets a file name be appended as it stands, such as "mixer.json" or
// "expected/heater.txt". The directory lies in the source tree, so the tests read from it and put
// the files they change elsewhere.
const std::string run_dir = std::string(ORCARUTL_SOURCE_DIR) + "/tests/tool/run/";

// Adds the mixer's runs to the fixture, which brings those of the heater and of the routines that
// end in various ways. The helpers only build an argument list and hand it to vartab; each test
// judges the status, standard output and standard error itself.
class Run : public run_test {
  protected:
    // An expected report, with the models' names as this platform's build names them.
    std::string expected(const std::string& name) const {
        // The reports are stored with the names of a ".so" build, so one stored file serves each
        // platform after this rewrite.
        std::string text = read_file(run_dir + "expected/" + name);
        // The 3 is the length of ".so". The search resumes right behind the model's name, so it
        // moves on even where the platform's suffix is ".so" itself. For "heater_model.so" at 0,
        // the three characters at 12 are replaced and the next search begins at 12; starting again
        // at 0 would find the same place for ever.
        for (const std::string model : {"heater_model", "mixer_model"})
            for (size_t at = 0; (at = text.find(model + ".so", at)) != std::string::npos;
                 at += model.size())
                text.replace(at + model.size(), 3, platform::shared_library_suffix);
        return text;
    }
    std::string mixer_block() const {
        return put("mixer.json", read_file(run_dir + "mixer.json"));
    }
    // The extra arguments come last, after the fixed ones. The configuration function is fixed
    // here to MIXCFG, so a test that must leave --config out calls vartab directly instead.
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
    // The whole report is compared, so a change of spacing, order or number format in the tool
    // needs a new expected file too.
    EXPECT_EQ(r.out, expected("heater.txt"));
    // The model's own prints go to standard error, so that standard output is the report.
    EXPECT_NE(r.err.find("wrote PHASE = VAPOUR"), std::string::npos) << r.err;
}

TEST_F(Run, JsonHoldsTheValueAfterEveryCall) {
    const process_result r = heater({"--json", "--iterations", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected("heater_2_calls.json"));
    // Besides the exact text, the report must parse as JSON. The query gathers the calls of each
    // variable whose path is NCALL, which gives a list of lists: [[1, 2]] means one such variable,
    // with the value 1 after the first call and 2 after the second.
    EXPECT_EQ(python_json(r.out, "[v['calls'] for v in j['variables'] if v['path'] == 'NCALL']"),
              "[[1, 2]]\n");
}

TEST_F(Run, TheMixerWithAStructArrayAsTextAndCsv) {
    const std::string block = mixer_block();
    process_result r = mixer("MIXRUN", block);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected("mixer.txt"));
    // The same block file serves both runs. The first must leave it usable for the second, whose
    // CSV covers two calls.
    r = mixer("MIXRUN", block, {"--csv", "-n", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected("mixer_2_calls.csv"));
}

TEST_F(Run, BadBlockFilesAreToldByFileAndLine) {
    struct bad {
        std::string text;
        // The message without the leading "vartab: " and the closing line break, which the loop
        // adds before it compares.
        std::string message;
    };
    // One "0" and then a million times ",0" make 1000001 elements, exactly one more than the limit
    // of 1000000 that the messages name.
    std::string many = "0"; // more elements than any array of a layout has
    for (int k = 0; k < 1000000; ++k)
        many += ",0";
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
                                     "inlets, outlets, values, strings, excel, packing, sentinel, "
                                     "expect, tolerance, run, units)"},
        {"[1, 2]\n", "block.json:1: a block file is a JSON object"},
        {"{\n  \"values\": {\n    \"F\": \"1\n  }\n}\n",
         "block.json:3: control character in a string"},
        {"{\n  \"values\": {\n    \"F\": [1.0],\n    \"F\": [2.0]\n  }\n}\n",
         "block.json:4: \"F\" given twice in one object (first at line 3); accepted: each name "
         "once"},
        {"{\n  \"packing\": 2\n}\n",
         "block.json:2: \"packing\" must be 1 (memory order) or 4 (integer order), not 2"},
        {"{\n  \"run\": {\"timeout\": 1e300}\n}\n",
         "block.json:2: \"timeout\" must be at most 1e+07 seconds, not 1e300"},
        {"{\n  \"values\": {\"\\u001b[2J\": 1}\n}\n",
         "block.json:2: no variable \"\\x1b[2J\" in the model's configuration (declared: FEEDS, F, "
         "T, FOUT, TOUT, NFEED, NOTE)"},
        // Lists longer than that are refused, never cut.
        {"{\n  \"values\": {\"F\": [" + many + "]}\n}\n",
         "block.json:2: \"F\" has more than 1000000 elements"},
        {"{\n  \"expect\": {\n    \"F\": [" + many + "]\n  }\n}\n",
         "block.json:3: the expected value of \"F\" has more than 1000000 elements"},
        {"{\n  \"expect\": {\"F\": {\n    \"value\": [" + many + "]}}\n}\n",
         "block.json:3: the expected value of \"F\" has more than 1000000 elements"},
    };
    for (const bad& c : cases) {
        // The lists that are too long make texts of over two million characters, so the trace
        // keeps only the first 200.
        SCOPED_TRACE(c.text.substr(0, 200));
        const process_result r = mixer("MIXRUN", put("block.json", c.text));
        // Status 2 is the tool's answer to input it can't use. The report must be empty, and
        // standard error must hold this one message and nothing else, so a second message or a
        // print of the model would fail the test too.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("vartab: ") + c.message + "\n");
    }
}

TEST_F(Run, AMissingRoutineOrModelIsNamed) {
    const std::string block = mixer_block();
    process_result r = mixer("NOPE", block);
    EXPECT_EQ(r.status, 2);
    // The names tried are the lower-case one with an underscore, as Fortran compilers commonly
    // export it, then the name as given, then plain lower case. The message is compared whole, so
    // the order of the three is part of what is tested.
    EXPECT_EQ(r.err, std::string("vartab: ") + ORCARUTL_MIXER_MODEL +
                         " has no model routine NOPE (looked for nope_, NOPE, nope); name it with "
                         "--routine\n");
    // Without --config the tool looks for a function named USRCFG, which the mixer model doesn't
    // have. The helper would pass MIXCFG, so the arguments are spelled out here.
    r = vartab({"run", ORCARUTL_MIXER_MODEL, "--block", block, "--routine", "MIXRUN"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("has no configuration function USRCFG"), std::string::npos) << r.err;
    r = vartab({"run", "absent.so"});
    EXPECT_EQ(r.status, 2);
    // Only the file's name is looked for, since the rest of the text comes from the system's
    // loader and differs between platforms.
    EXPECT_NE(r.err.find("absent.so"), std::string::npos) << r.err;
}

TEST_F(Run, ACrashIsReportedWithTheLastLibraryCall) {
    const process_result r = mixer("MIXBAD", mixer_block());
    // A crash of the model has its own status, 3, apart from the 2 of bad input. The tool itself
    // survives the crash, or it could not report it.
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    // The model's print before the crash is not lost.
    EXPECT_NE(r.err.find("MIXBAD: reading F"), std::string::npos) << r.err;
#if defined(_WIN32)
    // Only the cause depends on the platform. It is set into one message below, whose routine,
    // iteration and last library call must be the same everywhere.
    const std::string cause = "access violation (exception 0xC0000005)";
#elif defined(__SANITIZE_ADDRESS__)
    const std::string cause = "Aborted (signal 6)"; // AddressSanitizer aborts at the fault
#else
    const std::string cause = "Segmentation fault (signal 11)";
#endif
    // The message is searched for, not compared with the whole of standard error, because the
    // model's own print stands there as well.
    EXPECT_NE(r.err.find("vartab: the model crashed: " + cause +
                         ", in MIXBAD, iteration 1; its last library call was "
                         "USRUTL_GET_REAL_PARAM\n"),
              std::string::npos)
        << r.err;
}

// A model that overwrites the block descriptor is told so after its call: the tool reads no
// word outside the plex for it, and it is no crash of the model.
TEST_F(Run, AModelThatOverwritesTheBlockDescriptorIsTold) {
    const process_result r = mixer("MIXDSC", mixer_block());
    // Status 2, not the 3 of a crash: the routine returned, and the tool found the damage when it
    // checked the descriptor after the call.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Whatever was printed before the tool's message is cut off, and the rest must match to its
    // end, so nothing may follow the message.
    const size_t at = r.err.find("vartab: ");
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(at), "vartab: the block descriptor places NOTE outside the plex (its "
                                "array's base is 1099511627776): the model has overwritten "
                                "USRUTL_CUSRUTL, after MIXDSC, iteration 1\n");
}

// Paths in any script, as a model author's folders are named: the model, the block file and
// the plot in a folder of Cyrillic, Chinese and Greek letters.
TEST_F(Run, PathsInNonLatinLetters) {
    const std::string folder = "\u043c\u043e\u0434\u0435\u043b\u044c-\u6a21\u578b-\u03bc";
    ASSERT_TRUE(make_directory(path(folder)));
    // The tool is given names relative to the test's directory, while the test's own reads and
    // writes go through path(). The fixture's heater run can't serve here, because it fixes the
    // model's and the block file's paths.
    const std::string model = folder + "/heater" + platform::shared_library_suffix;
    write_file(path(model), read_file(ORCARUTL_HEATER_MODEL));
    write_file(path(folder + "/block.json"),
               read_file(std::string(ORCARUTL_SOURCE_DIR) + "/examples/heater/heater.json"));
    const std::string plot = folder + "/\u0433\u0440\u0430\u0444\u0438\u043a.svg";
    const process_result r =
        vartab({"run", model, "--block", folder + "/block.json", "--config", "HEATCF",
                "--register", "HTRREG", "--routine", "HTRRUN", "--sweep", "FEED_T=300,310",
                "--plot", plot});
    EXPECT_EQ(r.status, 0) << r.err;
    // The list 300,310 makes two points. The plot is checked only for an opening svg tag, which
    // shows that it was written under the name in Cyrillic letters.
    EXPECT_NE(r.out.find("at each of 2 points of FEED_T"), std::string::npos) << r.out;
    EXPECT_NE(read_file(path(plot)).find("<svg"), std::string::npos);
}

TEST_F(Run, TheDiagnosticBuildByDefaultAndTheProductionBuildSilent) {
    const std::string block = mixer_block();
    // The routine asks for 'Fout' while the variable is declared as 'FOUT'. The message is a
    // diagnosis and no failure: the status is 0 in each of the three runs, and only standard error
    // differs.
    const std::string line = "orcarutl: USRUTL_GET_REAL_PARAM('Fout', 1): no variable of that "
                             "name: the name is in lower case; declared as 'FOUT'\n";
    process_result r = mixer("MIXTYP", block);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, line);
    r = mixer("MIXTYP", block, {"--production"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Naming the production library by its path must be as silent as --production.
    r = mixer("MIXTYP", block, {"--library", ORCARUTL_PRODUCTION_LIBRARY});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

} // namespace

namespace {

#if defined(_WIN32)
// exit(-1) asks for the same status on both systems, but a POSIX parent gets only its low eight
// bits, and -1 & 0xFF is 255. Windows keeps all 32 bits, so the value can still be shown as -1.
const char negative_exit_status[] = "-1";
#else
const char negative_exit_status[] = "255";
#endif

TEST_F(Run, EveryWayAModelEndsHasItsStatusItsRoutineAndItsLastCall) {
    // The common tail for routines that called the library before they ended. The STOP3 and ERRSTP
    // cases made no call and so expect other words in its place.
    const std::string last = "; its last library call was USRUTL_GET_REAL_PARAM\n";
    struct end_case {
        const char* routine;
        std::vector<std::string> more;
        // The exit status of vartab, not that of the model, which appears only in the message.
        int status;
        std::string message;
    };
    // The status tells the kind of ending: 5 for a model that ended its own process, 4 for the
    // time limit, 3 for a crash. ENDEXIT shows why 5 is needed: the model exits with 0, and
    // passing that on would make an unfinished run look like a success. ERRSTP asks for two
    // iterations but ends in the first, so the message must say iteration 1.
    const end_case cases[] = {
        {"ENDEXIT", {}, 5,
         "vartab: the model ended its process itself with exit status 0 (exit, STOP or ERROR "
         "STOP), in ENDEXIT, iteration 1" + last},
        // exit(-1): the status as the system keeps it (255 of a POSIX process), never a crash.
        {"ENDNEG", {}, 5,
         "vartab: the model ended its process itself with exit status " +
             std::string(negative_exit_status) +
             " (exit, STOP or ERROR STOP), in ENDNEG, iteration 1" + last},
        {"STOP3", {}, 5,
         "vartab: the model ended its process itself with exit status 3 (exit, STOP or ERROR "
         "STOP), in STOP3, iteration 1; it had made no library call there\n"},
        {"ERRSTP", {"--iterations", "2"}, 5,
         "vartab: the model ended its process itself with exit status 1 (exit, STOP or ERROR "
         "STOP), in ERRSTP, iteration 1; it had made no library call there\n"},
        {"ENDSPIN", {"--timeout", "2"}, 4,
         "vartab: the model did not return within the time limit of 2 s, in ENDSPIN, "
         "iteration 1; its last library call was USRUTL_GET_REAL_PARAM; its processes were "
         "ended\n"},
#if !defined(_WIN32)
        {"ENDABORT", {}, 3, "vartab: the model crashed: Aborted (signal 6), in ENDABORT, "
                            "iteration 1" + last},
#endif
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.routine);
        const process_result r = ends(c.routine, c.more);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, "");
        // The model may print before it ends, so the comparison starts at the tool's first message
        // and runs to the end of standard error.
        const size_t at = r.err.find("vartab: ");
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.substr(at), c.message);
    }
}

TEST_F(Run, ExpectedValuesAreComparedAfterTheLastCallOrAfterTheirCall) {
    // Y is a plain number, checked after the last call; N is checked after call 1 although two are
    // made. X stays 1.5 against an expected 1.5000001, a difference of 1e-7. The block's relative
    // tolerance is 0, so only the absolute 1e-6 given for X itself lets it pass.
    const std::string block = "{\n"
                              "  \"values\": {\"X\": 1.5, \"N\": 0},\n"
                              "  \"tolerance\": {\"rel\": 0},\n"
                              "  \"expect\": {\n"
                              "    \"Y\": 3.0,\n"
                              "    \"N\": {\"value\": 1, \"call\": 1},\n"
                              "    \"X\": {\"value\": 1.5000001, \"abs\": 1e-6}\n"
                              "  }\n"
                              "}\n";
    process_result r = ends("ENDOK", {"--iterations", "2"}, block);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nexpected values: 3 of 3 pass\n"), std::string::npos) << r.out;

    // Each mismatch on standard error, with the tolerance that was applied; JSON lists every
    // check.
    const std::string failing = "{\n"
                                "  \"values\": {\"X\": 1.5, \"N\": 0},\n"
                                "  \"expect\": {\n"
                                "    \"Y\": {\"value\": 3.5, \"calls\": [3]},\n"
                                "    \"N\": [2],\n"
                                "    \"X\": {\"value\": \"NaN\"}\n"
                                "  }\n"
                                "}\n";
    r = ends("ENDOK", {"--json"}, failing);
    // A mismatch gives status 1, so a script can tell a wrong result from a run that could not be
    // made, which gives 2.
    EXPECT_EQ(r.status, 1) << r.err;
    // A NaN is matched by kind and not by distance, so its line names no tolerance. The other two
    // show the defaults, as this block sets none.
    EXPECT_EQ(r.err.substr(r.err.find("Y(1)")),
              "Y(1): got 3, expected 3.5 (tolerance abs 1e-12, rel 1e-09)\n"
              "N(1): got 1, expected 2 (tolerance abs 1e-12, rel 1e-09)\n"
              "X(1): got 1.5, expected NaN\n");
    // Three names give four checks, because Y has both a list for the calls and a final value. Its
    // entry for call 1 passes with 3, while the one with None, meaning after the last call, fails
    // against 3.5. JSON holds the passed check too, which standard error leaves out.
    EXPECT_EQ(python_json(r.out, "[(e['name'], e['call'], e['got'], e['pass']) for e in "
                                 "j['expected']]"),
              "[('Y', None, 3, False), ('Y', 1, 3, True), ('N', None, 1, False), ('X', None, 1.5, "
              "False)]\n");
}

TEST_F(Run, ExpectedValuesThatCannotBeCheckedAreTroubleBeforeAnythingRuns) {
    struct bad {
        const char* expect;
        const char* message;
    };
    const bad cases[] = {
        {"{\"Z\": 1}", "block.json:2: no variable \"Z\" in the model's configuration (declared: "
                       "X, Y, N)"},
        {"{\"N\": 1.5}", "block.json:2: \"N\" is an Integer variable: give a whole number, not 1.5"},
        {"{\"Y\": \"high\"}", "block.json:2: \"Y\" is a Real variable: give a number or \"NaN\", "
                              "not a string"},
        {"{\"Y\": [1, 2]}", "block.json:2: \"Y\" lies in no array: give one value, not a list"},
        {"{\"Y\": {\"value\": 1, \"call\": 2}}",
         "block.json:2: \"Y\" is expected after call 2, but the run makes 1 call"},
        {"{\"Y\": {\"value\": 1, \"abs\": -1}}",
         "block.json:2: \"abs\" must be a number of at least 0, not -1"},
        {"{\"Y\": {\"abs\": 1}}",
         "block.json:2: the expected value of \"Y\" has no \"value\" and no \"calls\""},
        {"{\"Y\": {\"calls\": [1, 2]}}",
         "block.json:2: \"Y\" is expected after call 2, but the run makes 1 call"},
    };
    for (const bad& c : cases) {
        SCOPED_TRACE(c.expect);
        // The arguments are spelled out because the fixture's helper writes its block as
        // ends.json, while the messages here name block.json.
        const process_result r = vartab(
            {"run", ORCARUTL_ENDS_MODEL, "--config", "ENDCFG", "--routine", "ENDOK", "--block",
             put("block.json", std::string("{\n  \"expect\": ") + c.expect + "\n}\n")});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // ENDOK prints to standard error when it runs, so an exact match with the tool's message
        // also shows that the model was not called.
        EXPECT_EQ(r.err, std::string("vartab: ") + c.message + "\n");
    }
}

// The model's prints, C's and Fortran's on both units, reach standard error; standard output
// holds a report that parses.
TEST_F(Run, TheModelsOutputNeverReachesTheReport) {
    // ENDOK stands for C's prints and FPRINT for Fortran's. Each print begins with its routine's
    // name and a colon, which is what the checks below look for.
    for (const char* routine : {"ENDOK", "FPRINT"}) {
        SCOPED_TRACE(routine);
        process_result r = ends(routine, {"--csv"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "call,N,X,Y");
        // The name must be absent from the report and present on standard error: a print that was
        // merely lost would pass the first check and fail the second.
        EXPECT_EQ(r.out.find(routine), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(std::string(routine) + ": "), std::string::npos) << r.err;
        r = ends(routine, {"--json"});
        // A stray print would already break the parse. The value read is that of Y, which the two
        // routines set differently from the same X of 1.5, so it also shows that the right one
        // ran.
        EXPECT_EQ(python_json(r.out, "j['variables'][2]['after']"),
                  std::string(routine) == std::string("ENDOK") ? "3\n" : "4.5\n");
    }
}

// A file that is no library of this system: the loader's words, with the file's name where
// the system's text has a place for it.
TEST_F(Run, AFileThatIsNoLibraryIsToldWithTheLoadersWords) {
    const std::string model = put(std::string("text") + platform::shared_library_suffix,
                                  "not a library\n");
    const process_result r = vartab({"run", model});
    EXPECT_EQ(r.status, 2);
    const std::string told = "vartab: cannot load the model " + model + ": ";
    // rfind with position 0 can match only at the start, so this tests for a prefix; the loader's
    // words behind it are left open.
    EXPECT_EQ(r.err.rfind(told, 0), 0u) << r.err;
    // Windows writes some of its error texts with a placeholder such as %1 for the file. A percent
    // sign left in the message would mean that it was not filled in.
    EXPECT_EQ(r.err.find('%'), std::string::npos) << r.err;
    // The search starts behind the tool's own prefix, so the file's name must appear a second
    // time, within the loader's words.
    EXPECT_NE(r.err.find(model, told.size()), std::string::npos) << r.err;
}

TEST_F(Run, AModelWhoseOwnLibraryIsMissingIsToldWithTheLoadersWords) {
    // The load fails before a configuration function or routine is looked up, so the message must
    // be about loading and not about a missing name.
    const process_result r =
        vartab({"run", ORCARUTL_NEEDS_HELPER_MODEL, "--config", "NHCFG", "--routine", "NHCFG"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind(std::string("vartab: cannot load the model ") +
                              ORCARUTL_NEEDS_HELPER_MODEL + ": ",
                          0),
              0u)
        << r.err;
#if defined(_WIN32)
    // The system's text for error 126 doesn't say which module was not found, so the tool must add
    // the name of the missing DLL itself.
    EXPECT_NE(r.err.find("(error 126); it needs missing_helper.dll, which the DLL search order "
                         "does not find"),
              std::string::npos)
        << r.err;
    // A Fortran model linked without -static needs the compiler's run-time DLLs.
    const process_result f =
        vartab({"run", ORCARUTL_NOSTATIC_MODEL, "--config", "ENDCFG", "--routine", "FPRINT"});
    EXPECT_EQ(f.status, 2);
    EXPECT_NE(f.err.find("; it needs libgfortran-5.dll"), std::string::npos) << f.err;
#else
    // Here the loader's own text names the missing library, and passing it on is enough.
    EXPECT_NE(r.err.find("missing_helper.so: cannot open shared object file"),
              std::string::npos)
        << r.err;
#endif
}

} // namespace
