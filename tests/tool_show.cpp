// vartab show: the rows and the block layout of a configuration source, as text and as JSON,
// with host counts and Integer values from the options.
#include "tests/tool_fixture.h"

namespace {

// Runs the vartab tool on Fortran model sources and compares its exit status, standard output and
// standard error with fixed expectations. Each test places a source in its working folder, either
// the fixture unchanged or a text edited from it, and then passes the options that size the
// arrays. Text output is compared whole where the exact layout matters and by fragments elsewhere.
// JSON output goes through python_json, which evaluates an expression on the parsed document j, so
// those expectations are written as Python prints its values. The constant below is the full text
// for NC=3 with two material inlets and two outlets.
const char* const mixer_layout = R"(function MIXER, version 7, 7 rows

rows:
  row  name     type     dimension       depth  io
    1  NC       Integer  Scalar              0  Input Only
    2  FLOW     Real     Material Inlet      0  Input Only
    3  T        Real     Scalar              0  Both
    4  PROFILE  Real     NC                  0  Output Only
    5  STREAM   Struct   Outlet              0  Output Only
    6  RATE     Real     Scalar              1  Output Only
    7  TAG      Char     Scalar              1  Output Only

integer array: 1 slot
  index  path  io
      1  NC    Input Only

real array: 8 slots
  index  path            io
      1  FLOW(0)         Input Only
      2  FLOW(1)         Input Only
      3  T               Both
      4  PROFILE(0)      Output Only
      5  PROFILE(1)      Output Only
      6  PROFILE(2)      Output Only
      7  STREAM(0).RATE  Output Only
      8  STREAM(1).RATE  Output Only

string array: 2 slots
  index  path           io
      1  STREAM(0).TAG  Output Only
      2  STREAM(1).TAG  Output Only

inputs: 4 entries
  row  path     array    index
    1  NC       integer      1
    2  FLOW(0)  real         1
    3  FLOW(1)  real         2
    4  T        real         3

outputs: 8 entries
  row  path            array   index
    1  T               real        3
    2  PROFILE(0)      real        4
    3  PROFILE(1)      real        5
    4  PROFILE(2)      real        6
    5  STREAM(0).RATE  real        7
    6  STREAM(0).TAG   string      1
    7  STREAM(1).RATE  real        8
    8  STREAM(1).TAG   string      2
)";

using show = tool_test;

// The options fix every size in the expected text: 2 FLOW + 1 T + 3 PROFILE + 2 RATE make 8 real
// slots. T is Both, so it stands in the inputs and the outputs with the same real index 3.
TEST_F(show, PrintsRowsSlotsAndListsForTheHostCounts) {
    const std::string f = copy_fixture("mixer.f");
    const process_result r =
        vartab({"show", f, "--material-inlets", "2", "--outlets", "2", "--set", "NC=3"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole text is compared, so a change of column width, blank lines or singular and plural
    // ("1 slot", "2 slots") fails here.
    EXPECT_EQ(r.out, mixer_layout);
    EXPECT_EQ(r.err, "");
}

TEST_F(show, CountsDefaultToOneAndAnIntegerWithoutValueGivesAnEmptyArray) {
    const process_result r = vartab({"show", copy_fixture("mixer.f")});
    ASSERT_EQ(r.status, 0) << r.err;
    // One FLOW, T and one RATE give 3 slots. PROFILE is declared between T and STREAM, so any
    // element of it would push STREAM(0).RATE beyond index 3.
    EXPECT_NE(r.out.find("real array: 3 slots\n"
                         "  index  path            io\n"
                         "      1  FLOW(0)         Input Only\n"
                         "      2  T               Both\n"
                         "      3  STREAM(0).RATE  Output Only\n"),
              std::string::npos)
        << r.out;
}

TEST_F(show, SettingsFollowEachOtherAndNamesMayBeLowerCase) {
    // The last value of NC wins; 0 leaves PROFILE without elements.
    const process_result r = vartab(
        {"show", copy_fixture("mixer.f"), "--set", "nc=5", "--set", "NC=0", "--outlets", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The material inlets keep their default of one, so FLOW(0) and T remain; no outlets means no
    // RATE and no TAG.
    EXPECT_NE(r.out.find("real array: 2 slots\n"), std::string::npos) << r.out;
    // An empty array prints its count line alone, without column headings, before the blank line
    // that ends the block.
    EXPECT_NE(r.out.find("string array: 0 slots\n\ninputs"), std::string::npos) << r.out;
    // The parenthesis is needed: the row table still names PROFILE when it has no elements, and
    // only an element's path has "PROFILE(".
    EXPECT_EQ(r.out.find("PROFILE("), std::string::npos) << r.out;
}

TEST_F(show, JsonIsValidAndCarriesTheSameLayout) {
    const process_result r = vartab({"show", copy_fixture("mixer.f"), "--json", "--outlets", "2",
                                     "--material-inlets", "2", "--set", "NC=3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(python_json(r.out, "j['file'], j['function'], j['version'], len(j['rows'])"),
              "mixer.f MIXER 7 7\n");
    // Python counts from 0, so rows[3] is row 4. The dimension code is 0-based too: code 0 refers
    // to the first row, NC. Its value 3 gives indexes 4 to 6, after FLOW(0), FLOW(1) and T.
    EXPECT_EQ(python_json(r.out, "j['rows'][3]"),
              "{'row': 4, 'name': 'PROFILE', 'type': 'Real', 'dimension': 'NC', 'depth': 0, "
              "'io': 'Output Only', 'codes': {'type': 1, 'dimension': 0, 'io': 2}, 'built': True, "
              "'array': 'real', 'elements': 3, 'indexes': [4, 5, 6], 'flags': []}\n");
    // Slots and list entries name the declared row of their variable; a list's own running
    // number is its entry.
    EXPECT_EQ(python_json(r.out, "j['arrays']['real'][6], j['outputs'][5]"),
              "{'index': 7, 'row': 6, 'path': 'STREAM(0).RATE', 'io': 'Output Only'} "
              "{'entry': 6, 'row': 7, 'path': 'STREAM(0).TAG', 'array': 'string', 'index': 1}\n");
    EXPECT_EQ(python_json(r.out, "[(s['index'], s['path'], s['io']) for s in "
                                 "j['arrays']['string']]"),
              "[(1, 'STREAM(0).TAG', 'Output Only'), (2, 'STREAM(1).TAG', 'Output Only')]\n");
    EXPECT_EQ(python_json(r.out, "len(j['arrays']['integer']), len(j['arrays']['real'])"), "1 8\n");
    // The list follows the variables element by element while each array numbers its own slots, so
    // neighbouring entries go from real 7 to string 1.
    EXPECT_EQ(
        python_json(r.out, "[(e['path'], e['array'], e['index']) for e in j['outputs']][4:6]"),
        "[('STREAM(0).RATE', 'real', 7), ('STREAM(0).TAG', 'string', 1)]\n");
    // The lists hold 12 entries for 11 slots (1 integer, 8 real, 2 string) because T is in both.
    EXPECT_EQ(python_json(r.out, "len(j['inputs']), len(j['outputs'])"), "4 8\n");
}

// Codes that mean nothing to the library are shown as they stand, with a note beside the
// variable, and laid out as the library lays them out: a type 5 takes no slot, so the real
// after it stays at index 1; an IO code 7 keeps its slot but stands in no list; a dimension of
// -3 gives no elements; a depth that follows no Struct gives no node.
TEST_F(show, CodesWithoutMeaningAreFlaggedBesideTheVariable) {
    const std::string src = read_file(std::string(ORCARUTL_SOURCE_DIR) + "/tests/tool/mixer.f");
    // Replaces the fixture's row data with four rows, keeping what stands before and after. Each
    // row has four Hollerith words of four characters, then type, dimension, depth and IO code;
    // the slash closes the DATA list. Both search texts must stay in the fixture.
    std::string text = src.substr(0, src.find("     1  4HNC")) +
                       "     1  4HA   ,  4H    ,  4H    ,  4H    ,  5,  -1,  0,  1,\n"
                       "     1  4HB   ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  7,\n"
                       "     1  4HC   ,  4H    ,  4H    ,  4H    ,  1,  -3,  0,  1,\n"
                       "     1  4HD   ,  4H    ,  4H    ,  4H    ,  1,  -1,  1,  1/" +
                       src.substr(src.find("\n\n      DATA IVRSN"));
    // 14 is the length of the replaced text. The declared count must match the four rows, since a
    // mismatch brings a warning on standard error, which is expected to be empty below.
    text.replace(text.find("IPARAM_NVARS=7"), 14, "IPARAM_NVARS=4");
    put("odd.f", text);
    const process_result r = vartab({"show", "odd.f", "--components", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Compares everything before the input list. B's slot has an empty io column, as code 7 has no
    // name, and the line ends without trailing blanks.
    EXPECT_EQ(r.out.substr(0, r.out.find("\ninputs")),
              "function MIXER, version 7, 4 rows\n\nrows:\n"
              "  row  name  type  dimension  depth  io          note\n"
              "    1  A     5     Scalar         0  Input Only  type 5 is no type: no slot\n"
              "    2  B     Real  Scalar         0  7           io 7 is no IO code: in no list\n"
              "    3  C     Real  -3             0  Input Only  dimension -3 is no code\n"
              "    4  D     Real  Scalar         1  Input Only  depth follows no Struct: not "
              "built\n\n"
              "integer array: 0 slots\n\nreal array: 1 slot\n  index  path  io\n      1  B\n\n"
              "string array: 0 slots\n");
    // An elements value of -1 marks a variable that is no array, while C's 0 is an array without
    // elements. Only D is not built; A is built but belongs to no array.
    const process_result j = vartab({"show", "odd.f", "--json"});
    EXPECT_EQ(python_json(j.out, "[(r['name'], r['built'], r['array'], r['elements'], "
                                 "[(f['field'], f['holds'], f['severity']) for f in r['flags']]) "
                                 "for r in j['rows']]"),
              "[('A', True, '', -1, [('type', '5', 'error')]), "
              "('B', True, 'real', -1, [('io', '7', 'error')]), "
              "('C', True, '', 0, [('dimension', '-3', 'error')]), "
              "('D', False, '', -1, [('depth', '1', 'error')])]\n");
}

TEST_F(show, ASourceThatIsNotValidFortranIsShownWithAWarning) {
    const std::string src = read_file(std::string(ORCARUTL_SOURCE_DIR) + "/tests/tool/mixer.f");
    std::string text = src;
    // Declares 8 variables while the data still holds 7 rows.
    text.replace(text.find("IPARAM_NVARS=7"), 14, "IPARAM_NVARS=8");
    put("eight.f", text);
    const process_result r = vartab({"show", "eight.f"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "vartab: eight.f: warning: the source is not valid Fortran or not readable "
                     "as it stands (see vartab check eight.f); the layout follows its rows as "
                     "written\n");
    // rfind from position 0 tests how the output starts. The heading counts the 7 rows written,
    // not the 8 declared.
    EXPECT_EQ(r.out.rfind("function MIXER, version 7, 7 rows\n", 0), 0u) << r.out;
}

TEST_F(show, JsonEscapesFileNamesThatAreNoPlainText) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX only: file names with quotes, backslashes and control characters";
#endif
    // The byte 0xff can't occur in valid UTF-8, and 0x01 is a control character that JSON forbids
    // unescaped in a string.
    const std::string name = "we\"ird\\\x01\xff.f";
    put(name, read_file(std::string(ORCARUTL_SOURCE_DIR) + "/tests/tool/mixer.f"));
    const process_result r = vartab({"show", name, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(R"("file": "we\"ird\\\u0001\ufffd.f")"), std::string::npos) << r.out;
    // ascii() keeps Python's output independent of the locale's encoding. The newline is a
    // separate literal because a raw string would hold a backslash and an n.
    EXPECT_EQ(python_json(r.out, "ascii(j['file'])"), R"('we"ird\\\x01\ufffd.f')"
                                                      "\n");
}

TEST_F(show, RefusesSettingsItCannotMake) {
    const std::string f = copy_fixture("mixer.f");
    // Messages are compared whole, including the prefix and newline. 2147483648 is one more than a
    // 32-bit integer holds, whereas 1000001 fits and meets the separate limit on counts, with its
    // own message.
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--set", "NX=3"}, "vartab: --set NX: no variable of that name\n"},
        {{"--set", "T=3"}, "vartab: --set T: not an Integer variable (Real)\n"},
        {{"--set", "NC"}, "vartab: --set NC: expected NAME=VALUE\n"},
        {{"--set", "NC=3x"}, "vartab: --set NC=3x: VALUE must be a 32-bit integer\n"},
        {{"--set", "NC=2147483648"},
         "vartab: --set NC=2147483648: VALUE must be a 32-bit integer\n"},
        {{"--set", "NC=1000001"},
         "vartab: --set NC=1000001: VALUE above 1000000, the largest count laid out\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"show", f};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const process_result r = vartab(args);
        // args[1] labels the failing case, so each entry needs an option and its value.
        EXPECT_EQ(r.status, 2) << c.args[1];
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(show, RefusesCountsOutOfRange) {
    for (const char* n : {"-1", "1000001"}) {
        const process_result r = vartab({"show", copy_fixture("mixer.f"), "--components", n});
        EXPECT_EQ(r.status, 2);
        // Only the option's name is required in the message, so its wording may change without
        // failing this test.
        EXPECT_NE(r.err.find("--components"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
