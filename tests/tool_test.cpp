// vartab test: 200 block files as cases (passing, failing, crashing, hanging, unreadable, a
// model that ends its process), their lines, the summary, the JUnit file as CI reads it, and
// JSON; a case with a sweep; a case that names its model relative to its own file.
#include "tests/tool_fixture.h"

#include <regex>

namespace {

class Test : public tool_test {
  protected:
    // A case of the ends model (tests/tool/run/ends.c) at X, with the expectation text.
    std::string ends_case(const std::string& name, const std::string& routine, double x,
                          const std::string& expect, const std::string& run_more = "") const {
        return put(name, "{\n  \"run\": {\"model\": \"" + std::string(ORCARUTL_ENDS_MODEL) +
                             "\", \"config\": \"ENDCFG\", \"routine\": \"" + routine + "\"" +
                             run_more + "},\n  \"values\": {\"X\": " + std::to_string(x) +
                             "},\n  \"expect\": " + expect + "\n}\n");
    }
    // Runs python3 on a script with the file as its argument; answers what it printed.
    std::string python(const std::string& script, const std::string& file) const {
        const process_result r = run_process({"/usr/bin/env", "python3", "-c", script, file}, dir);
        return r.status == 0 ? r.out : "python3 failed: " + r.err;
    }
    static std::string without_times(const std::string& s) {
        return std::regex_replace(s, std::regex(" \\([0-9]+\\.[0-9]+ s\\)| in [0-9]+\\.[0-9]+ s"), "");
    }
};

TEST_F(Test, TwoHundredCasesWithTheirLinesSummaryAndJUnit) {
    ASSERT_TRUE(make_directory(path("cases")) && make_directory(path("cases/good")) &&
                make_directory(path("cases/odd")));
    for (int k = 0; k < 190; k++)
        ends_case("cases/good/" + std::to_string(1000 + k) + ".json", "ENDOK", k,
                  "{\"Y\": " + std::to_string(2 * k) + ", \"N\": 1}");
    for (int k = 0; k < 6; k++)
        ends_case("cases/odd/fail" + std::to_string(k) + ".json", "ENDOK", k,
                  "{\"Y\": " + std::to_string(2 * k + 1) + "}");
    ends_case("cases/odd/hang.json", "ENDSPIN", 1, "{}", ", \"timeout\": 1");
    ends_case("cases/odd/crash.json", "ENDCRASH", 1, "{}");
    ends_case("cases/odd/exit.json", "ENDEXIT", 1, "{}");
    put("cases/odd/unreadable.json", "{\n  \"values\": [\n}\n");

    const process_result r = vartab({"test", "cases", "--junit", "results.xml", "-j", "4"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string out = without_times(r.out);
    EXPECT_NE(out.find("PASS  cases/good/1000.json\n"), std::string::npos) << out;
    EXPECT_NE(out.find("FAIL  cases/odd/fail1.json: Y(1): got 2, expected 3 (tolerance abs "
                       "1e-12, rel 1e-09)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("ERROR cases/odd/crash.json: the model crashed: "), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR cases/odd/hang.json: the model did not return within the time "
                       "limit of 1 s, in ENDSPIN, iteration 1; its last library call was "
                       "USRUTL_GET_REAL_PARAM; its processes were ended\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("ERROR cases/odd/exit.json: the model ended its process itself with exit "
                       "status 0"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("ERROR cases/odd/unreadable.json: cases/odd/unreadable.json:3: "),
              std::string::npos)
        << out;
    // One line per case, in the order of the files, then the summary.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 201) << out;
    EXPECT_LT(out.find("cases/good/1189.json"), out.find("cases/odd/crash.json"));
    EXPECT_EQ(out.substr(out.rfind("200 cases")),
              "200 cases: 190 passed, 10 failed (1 crashed, 1 ended by the model, 6 expected "
              "values, 1 timed out, 1 trouble)\n")
        << out;

    EXPECT_EQ(python("import sys, xml.etree.ElementTree as E\n"
                     "s = E.parse(sys.argv[1]).getroot()\n"
                     "print(s.tag, s.get('tests'), s.get('failures'), s.get('errors'))\n"
                     "cases = s.findall('testsuite/testcase')\n"
                     "print(len(cases), sorted(set(e.get('type') for c in cases for e in "
                     "c.findall('failure') + c.findall('error'))))\n"
                     "bad = [c for c in cases if c.find('failure') is not None]\n"
                     "print(bad[0].get('classname'), bad[0].get('name'), "
                     "bad[0].find('failure').get('message'))\n",
                     "results.xml"),
              "testsuites 200 6 4\n"
              "200 ['crashed', 'ended by the model', 'expected values', 'timed out', 'trouble']\n"
              "cases.odd fail0.json Y(1): got 0, expected 1 (tolerance abs 1e-12, rel 1e-09)\n");
}

// JSON for CI scripts; a sweep case passes only when every point does; a model named relative
// to the case file; the command line's settings for cases that give none.
TEST_F(Test, SweepCasesRelativeModelsAndJson) {
    ASSERT_TRUE(make_directory(path("sub")));
    write_file(path("sub/model.so"), read_file(ORCARUTL_ENDS_MODEL));
    put("sub/sweep.json", "{\n  \"run\": {\"model\": \"model.so\", \"sweep\": [\"X=1,2,3\"]},\n"
                          "  \"expect\": {\"N\": 1, \"Y\": {\"value\": 3, \"abs\": 1.5}}\n}\n");
    put("plain.json", "{\"values\": {\"X\": 3}, \"expect\": {\"Y\": 6}}\n");
    const process_result r = vartab({"test", "sub/sweep.json", "plain.json", "--json", "--model",
                                     ORCARUTL_ENDS_MODEL, "--config", "ENDCFG", "--routine",
                                     "ENDOK"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(python_json(r.out, "[(c['file'], c['result'], c['reason'], len(c['points'])) for c "
                                 "in j['cases']], j['summary']['passed']"),
              "[('sub/sweep.json', 'fail', 'point 3 (X=3): Y(1): got 6, expected 3 (tolerance "
              "abs 1.5, rel 1e-09)', 3), ('plain.json', 'pass', None, 1)] 1\n");
}

// A case's folder is its JUnit class however the path is written; an argument that is no
// file of cases is a mistake of the command line, as a missing one is.
TEST_F(Test, ClassNamesAndArgumentsThatAreNoCases) {
    ASSERT_TRUE(make_directory(path("sub")));
    ends_case("sub/a.json", "ENDOK", 1, "{\"Y\": 2}");
    ends_case("b.json", "ENDOK", 1, "{\"Y\": 2}");
    const process_result r = vartab({"test", "./sub/a.json", "./b.json", "--junit", "r.xml"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(python("import sys, xml.etree.ElementTree as E\n"
                     "print([c.get('classname') for c in E.parse(sys.argv[1]).iter('testcase')])\n",
                     "r.xml"),
              "['sub', 'vartab test']\n");
#if !defined(_WIN32)
    const process_result device = vartab({"test", "/dev/null", "b.json"});
    EXPECT_EQ(device.status, 2);
    EXPECT_EQ(device.out, "");
    EXPECT_EQ(device.err, "vartab: /dev/null: is not a regular file\n");
#endif
}

} // namespace
