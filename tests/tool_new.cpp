// vartab new: a configuration source from a TABLE file, written only when every field is
// accepted and every row passes its check.
#include "tests/tool_fixture.h"

#include <sys/stat.h>

namespace {

using make = tool_test;

TEST_F(make, WritesTheSourceOfTheTable) {
    const process_result r =
        vartab({"new", copy_fixture("mixer.csv"), "-o", "mixer.f", "--config-version", "7"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(path("mixer.f")),
              read_file(std::string(ORCARUTL_SOURCE_DIR) + "/tests/tool/mixer.f"));
}

TEST_F(make, ShowOfTheNewSourceReproducesTheTablesRows) {
    // Tabs, a header in capitals, comments, blank lines, CRLF line ends, quoted fields and names
    // in lower case (the form keeps names in upper case).
    const std::string table = put("rows.tsv", "\xEF\xBB\xBF# heater rows\r\n"
                                              "NAME\tTYPE\t\tDIMENSION\tDEPTH\tIO\r\n"
                                              "\r\n"
                                              "n\tInteger\tScalar\t0\tInput Only\r\n"
                                              "  # indented comment\r\n"
                                              "feed\tStruct\t\"Material Inlet\"\t0\tBoth\r\n"
                                              "flow\tReal\tn\t1\tOutput Only\r\n"
                                              "label\tChar\tScalar\t1\tInput Only\r\n"
                                              "q\tReal\tHeat Outlet\t0\tBoth\r\n");
    const process_result made =
        vartab({"new", table, "-o", "out.f", "--name", "heatx", "--config-version", "-3"});
    ASSERT_EQ(made.status, 0) << made.err;
    const process_result shown = vartab({"show", "out.f", "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(python_json(shown.out, "j['function'], j['version']"), "HEATX -3\n");
    EXPECT_EQ(python_json(shown.out, "'|'.join(','.join([r['name'], r['type'], r['dimension'], "
                                     "str(r['depth']), r['io']]) for r in j['rows'])"),
              "N,Integer,Scalar,0,Input Only|FEED,Struct,Material Inlet,0,Both|"
              "FLOW,Real,N,1,Output Only|LABEL,Char,Scalar,1,Input Only|"
              "Q,Real,Heat Outlet,0,Both\n");
}

TEST_F(make, RefusesAFailingFormAndKeepsTheTarget) {
    const std::string table = put("bad.csv", "# one good row, then trouble\n"
                                             "A, Integer, Scalar, 0, Input Only\n"
                                             "a, Real, Scalar, 0, Input Only\n"
                                             "B, integer, Scalar, 0, Input Only\n"
                                             "C, Real, D, 0, both\n"
                                             "D, Real, Scalar, 1, Output Only\n"
                                             "E, Real, Scalar\n"
                                             "F, Real, Scalar, -1, Input Only\n"
                                             "ABCDEFGHIJKLMNOPQ, Real, Scalar, 0, Input Only\n");
    put("target.f", "the previous file\n");
    const process_result r = vartab({"new", table, "-o", "target.f"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "bad.csv:7: expected 5 fields (name, type, dimension, depth, io), found 3\n"
              "bad.csv:3: name \"a\": Variable already exists\n"
              "bad.csv:4: type \"integer\": Invalid type. Type will remain unchanged.\n"
              "bad.csv:5: dimension \"D\": Invalid dimension. Dimension unchanged.\n"
              "bad.csv:5: io \"both\": Invalid IO, setting to default (Input Only)\n"
              "bad.csv:8: depth \"-1\": Invalid depth. Setting depth to default value\n"
              "bad.csv:9: name \"ABCDEFGHIJKLMNOPQ\": longer than 16 characters, which the source "
              "cannot hold\n"
              "bad.csv:3: row 2: Invalid variable name\n"
              "bad.csv:6: row 5: Parent of this row is missing, must set the depth to 0\n"
              "vartab: target.f not written: the form check fails\n");
    EXPECT_EQ(read_file(path("target.f")), "the previous file\n");
}

TEST_F(make, AnEmptyTableIsAnEmptyForm) {
    const std::string table = put("empty.csv", "name, type, dimension, depth, io\n# nothing\n");
    const process_result r = vartab({"new", table, "-o", "out.f"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "empty.csv: Empty form\nvartab: out.f not written: the form check fails\n");
    EXPECT_FALSE(file_exists(path("out.f")));
}

TEST_F(make, OnlyTheFirstRowMayBeAHeader) {
    const std::string table = put("late.csv", "A, Real, Scalar, 0, Input Only\n"
                                              "name, type, dimension, depth, io\n");
    const process_result r = vartab({"new", table, "-o", "out.f"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("late.csv:2: type \"type\": Invalid type."), std::string::npos) << r.err;
}

TEST_F(make, TroubleWithFilesAndNamesExitsTwo) {
    const std::string table = copy_fixture("mixer.csv");
    struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"new", "missing.csv", "-o", "out.f"}, "vartab: missing.csv: No such file or directory\n"},
        {{"new", table, "-o", "out.f", "--name", "TOOLONGNAME"},
         "vartab: --name TOOLONGNAME: expected 1 to 8 letters, digits or '_', starting with a "
         "letter\n"},
        {{"new", table, "-o", "out.f", "--name", "_X"},
         "vartab: --name _X: expected 1 to 8 letters, digits or '_', starting with a letter\n"},
        {{"new", table, "-o", "my-conf.f"},
         "vartab: my-conf.f: no function name can be made from this file name (\"my-conf\"); "
         "give one with --name\n"},
        {{"new", table, "-o", "no/such/dir/out.f"},
         "vartab: no/such/dir/out.f: cannot be written\n"},
    };
    for (const auto& c : cases) {
        const process_result r = vartab(c.args);
        EXPECT_EQ(r.status, 2) << c.args[3];
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
    const process_result no_output = vartab({"new", table});
    EXPECT_EQ(no_output.status, 2);
    EXPECT_NE(no_output.err.find("--output is required"), std::string::npos) << no_output.err;
}

} // namespace
