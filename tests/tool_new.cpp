// vartab new: a configuration source from a TABLE file, written only when every field is
// accepted and every row is built as it reads; every mistake named for a batch user.
#include "tests/tool_fixture.h"

#include <sys/stat.h>

namespace {

using make = tool_test;

// The whole generated source is compared with a stored mixer.f, so a change in the layout that
// vartab new writes needs that file changed as well. The version is pinned to 7 here, which keeps
// the expected text independent of how a default version is worked out from the rows.
TEST_F(make, WritesTheSourceOfTheTable) {
    const process_result r =
        vartab({"new", copy_fixture("mixer.csv"), "-o", "mixer.f", "--config-version", "7"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Success is silent on both streams; the written file is the only result.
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
    // No separator is given, so the tabs have to be recognised from the table itself, behind a
    // byte order mark and a comment line. The name goes in as heatx and is expected back as HEATX,
    // and the version may be negative.
    const process_result made =
        vartab({"new", table, "-o", "out.f", "--name", "heatx", "--config-version", "-3"});
    // An assertion, not an expectation: without out.f the show that follows has nothing to read.
    ASSERT_EQ(made.status, 0) << made.err;
    const process_result shown = vartab({"show", "out.f", "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(python_json(shown.out, "j['function'], j['version']"), "HEATX -3\n");
    // Each row is flattened to its five fields joined by commas, with '|' between rows, so one
    // comparison covers content and order. The dimension n of flow has to come back as N, in the
    // same case as the row it names, and the quotes around Material Inlet have to be gone.
    EXPECT_EQ(python_json(shown.out, "'|'.join(','.join([r['name'], r['type'], r['dimension'], "
                                     "str(r['depth']), r['io']]) for r in j['rows'])"),
              "N,Integer,Scalar,0,Input Only|FEED,Struct,Material Inlet,0,Both|"
              "FLOW,Real,N,1,Output Only|LABEL,Char,Scalar,1,Input Only|"
              "Q,Real,Heat Outlet,0,Both\n");
}

// Each mistake of a TABLE file with its exact message; nothing is written for any of them.
TEST_F(make, EveryMistakeOfATableFileIsNamedWithWhatItHoldsAndWhatIsAccepted) {
    // A valid first row, put before most of the mistakes so that the fault lies on a later line
    // and its line and row numbers are tested. It also serves as the earlier row that some cases
    // need: the duplicate name, and the Integer row that cannot enclose a member.
    const std::string good = "A,Integer,Scalar,0,Input Only\n";
    // Shared ending of the messages about a dimension, whatever the reason for the refusal.
    const std::string dimensions =
        "; accepted: Scalar, Components, Inlet, Material Inlet, Heat Inlet, Work Inlet, Outlet, "
        "Material Outlet, Heat Outlet, Work Outlet (in any case), or the name of an Integer "
        "scalar row before this one\n";
    // Shared ending for a bad first character or a bad later one. The message for a name that is
    // too long has its own ending, because it also states the limit of 16; the name in that case
    // has 17 letters.
    const std::string names =
        "; accepted: letters, digits and '_', starting with a letter or '_'\n";
    // Each table holds exactly one fault, as the closing line is expected to say "1 fault". For a
    // depth, the parent is the nearest earlier row with a smaller depth, and it must be a Struct
    // exactly one level up. In depthskip.csv X has depth 2 and finds S at depth 0, where a Struct
    // of depth 1 is needed, so the accepted depths are 0 or 0 + 1 = 1.
    struct {
        // Used as the file name on disk and in the closing line, so it must match the name that
        // begins the messages.
        const char* file;
        std::string text;
        std::string messages; // before the closing "not written" line
    } cases[] = {
        {"dup.csv", good + "a,Real,Scalar,0,Input Only\n",
         "dup.csv:2: row 2 (A): name \"a\": row 1 (A) has this name too: the by-name routines "
         "reach only the first; accepted: a name that no other row has\n"},
        {"start.csv", good + "1X,Real,Scalar,0,Input Only\n",
         "start.csv:2: row 2 (1X): name \"1X\": it does not begin with a letter or '_'" + names},
        {"char.csv", good + "A-B,Real,Scalar,0,Input Only\n",
         "char.csv:2: row 2 (A-B): name \"A-B\": character 2 is not a letter, digit or '_'" +
             names},
        {"long.csv", good + "ABCDEFGHIJKLMNOPQ,Real,Scalar,0,Input Only\n",
         "long.csv:2: row 2 (ABCDEFGHIJKLMNOPQ): name \"ABCDEFGHIJKLMNOPQ\": longer than the 16 "
         "characters the source keeps; accepted: at most 16 letters, digits and '_', starting "
         "with a letter or '_'\n"},
        {"type.csv", good + "X,Intger,Scalar,0,Input Only\n",
         "type.csv:2: row 2 (X): type \"Intger\": not a type; accepted: Integer, Real, Char, "
         "Struct (in any case)\n"},
        {"dim.csv", good + "X,Real,Sclar,0,Input Only\n",
         "dim.csv:2: row 2 (X): dimension \"Sclar\": neither a dimension nor the name of a row" +
             dimensions},
        {"dimreal.csv", good + "R,Real,Scalar,0,Input Only\nX,Real,R,0,Input Only\n",
         "dimreal.csv:3: row 3 (X): dimension \"R\": names row 2 (R), a Real row: only an "
         "Integer scalar holds a count, so the array has no elements" +
             dimensions},
        {"dimlater.csv", good + "X,Real,N,0,Input Only\nN,Integer,Scalar,0,Input Only\n",
         "dimlater.csv:2: row 2 (X): dimension \"N\": names row 3 (N), which comes after this "
         "row: its value is not known when the array is built, so the array has no elements" +
             dimensions},
        {"dimself.csv", good + "X,Integer,X,0,Input Only\n",
         "dimself.csv:2: row 2 (X): dimension \"X\": names this row itself, so the array has no "
         "elements" +
             dimensions},
        {"depthtext.csv", good + "X,Real,Scalar,-1,Input Only\n",
         "depthtext.csv:2: row 2 (X): depth \"-1\": not a depth; accepted: a whole number: 0 "
         "for a top-level variable, or one more than the depth of the Struct whose member it "
         "is\n"},
        {"depthfirst.csv", "X,Real,Scalar,1,Input Only\n",
         "depthfirst.csv:1: row 1 (X): depth \"1\": no row before it has a smaller depth, so no "
         "Struct encloses it: the library does not build this row; accepted: 0 (a top-level "
         "variable)\n"},
        {"depthskip.csv", good + "S,Struct,Scalar,0,Both\nX,Real,Scalar,2,Both\n",
         "depthskip.csv:3: row 3 (X): depth \"2\": the nearest row before it with a smaller "
         "depth is row 2 (S), a Struct row of depth 0, not a Struct of depth 1: the library "
         "does not build this row; accepted: 0 (a top-level variable), 1 (a member of S, row "
         "2)\n"},
        {"depthreal.csv", good + "X,Real,Scalar,1,Input Only\n",
         "depthreal.csv:2: row 2 (X): depth \"1\": the nearest row before it with a smaller "
         "depth is row 1 (A), an Integer row of depth 0, not a Struct of depth 0: the library "
         "does not build this row; accepted: 0 (a top-level variable)\n"},
        {"io.csv", good + "X,Real,Scalar,0,In\n",
         "io.csv:2: row 2 (X): io \"In\": not an IO text; accepted: Input Only, Output Only, "
         "Both (in any case)\n"},
        {"fields.csv", "A;Integer;Scalar;0;Input Only\nB;Real;Scalar;0\n",
         "fields.csv:2: expected 5 fields (name, type, dimension, depth, io) separated by ';' "
         "(as the first row is), found 4; accepted separators: ',', ';' or tabs "
         "(--separator)\n"},
        {"empty.csv", "name,type,dimension,depth,io\n# nothing\n",
         "empty.csv: no rows; accepted: one row per line\n"},
    };
    // The target exists beforehand with known text, so a refused table that truncates or replaces
    // it is noticed.
    put("target.f", "the previous file\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        put(c.file, c.text);
        // Status 1 stands for faults in the table; trouble with files or arguments gives 2, as
        // tested further down.
        const process_result r = vartab({"new", c.file, "-o", "target.f"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.messages + "vartab: target.f not written: 1 fault in " + c.file + "\n");
        EXPECT_EQ(read_file(path("target.f")), "the previous file\n");
    }
}

TEST_F(make, EveryFaultOfATableIsReportedOnceInLineOrder) {
    // A refused type is not reported again where a later row's dimension names that row.
    const std::string table = put("bad.csv", "N,Intger,Scalar,0,Input Only\n"
                                             "X,Real,N,0,both\n"
                                             "Y,Real,Scalar\n"
                                             "X,Real,Scalar,0,Output\n");
    const process_result r = vartab({"new", table, "-o", "out.f"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "bad.csv:1: row 1 (N): type \"Intger\": not a type; accepted: Integer, Real, Char, "
              "Struct (in any case)\n"
              "bad.csv:3: expected 5 fields (name, type, dimension, depth, io) separated by ',' "
              "(as the first row is), found 3; accepted separators: ',', ';' or tabs "
              "(--separator)\n"
              "bad.csv:4: row 3 (X): io \"Output\": not an IO text; accepted: Input Only, Output "
              "Only, Both (in any case)\n"
              "bad.csv:4: row 3 (X): name \"X\": row 2 (X) has this name too: the by-name "
              "routines reach only the first; accepted: a name that no other row has\n"
              "vartab: out.f not written: 4 faults in bad.csv\n");
    // Here the target did not exist before, so a refused table must not create it either.
    EXPECT_FALSE(file_exists(path("out.f")));
}

TEST_F(make, TextsInAnyCaseAndEverySeparatorGiveTheSameSource) {
    const std::string commas = "N,Integer,Scalar,0,Input Only\nX,Real,N,0,Both\n";
    // The first two tables leave the separator to be detected from the text; the other three name
    // it, with the word tab standing for the tab character.
    const std::vector<std::pair<std::string, std::vector<std::string>>> tables = {
        {"n;integer;scalar;0;input only\nx;REAL;n;0;BOTH\n", {}},
        {"n\tINTEGER\tSCALAR\t0\tInput only\nx\treal\tN\t0\tboth\n", {}},
        {"N,Integer,Scalar,0,Input Only\nX,Real,N,0,Both\n", {"--separator", ","}},
        {"N;Integer;Scalar;0;Input Only\nX;Real;N;0;Both\n", {"--separator", ";"}},
        {"N\tInteger\tScalar\t0\tInput Only\nX\tReal\tN\t0\tBoth\n", {"--separator", "tab"}},
    };
    put("commas.csv", commas);
    // The reference is written to want.f, the same output name the loop uses. Without --name the
    // function name is made from the output file name, so another name would give a different
    // source even for the same rows.
    ASSERT_EQ(vartab({"new", "commas.csv", "-o", "want.f"}).status, 0);
    const std::string want = read_file(path("want.f"));
    for (size_t i = 0; i < tables.size(); i++) {
        SCOPED_TRACE(i);
        put("t.csv", tables[i].first);
        std::vector<std::string> args = {"new", "t.csv", "-o", "want.f"};
        args.insert(args.end(), tables[i].second.begin(), tables[i].second.end());
        // Emptied before each run, so that a run which writes nothing cannot pass on the text left
        // by the one before.
        put("want.f", "");
        const process_result r = vartab(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(path("want.f")), want);
    }
    // A separator given explicitly is the only one: a semicolon table read with commas fails.
    put("semi.csv", "N;Integer;Scalar;0;Input Only\n");
    // With commas forced, the whole line is one field. The message leaves out "(as the first row
    // is)", because the separator was given and not detected.
    EXPECT_EQ(vartab({"new", "semi.csv", "-o", "x.f", "--separator", ","}).err,
              "semi.csv:1: expected 5 fields (name, type, dimension, depth, io) separated by ',', "
              "found 1; accepted separators: ',', ';' or tabs (--separator)\n"
              "vartab: x.f not written: 1 fault in semi.csv\n");
    EXPECT_EQ(vartab({"new", "semi.csv", "-o", "x.f", "--separator", "|"}).err,
              "vartab: --separator |: expected ',', ';' or tab\n");
}

TEST_F(make, TheDefaultVersionComesFromTheRows) {
    // Table and output names stay the same for each call, so only the rows can make two versions
    // differ.
    const auto version_of = [&](const std::string& table) {
        put("v.csv", table);
        const process_result made = vartab({"new", "v.csv", "-o", "v.f"});
        // An expectation, because the fatal assertions return without a value and cannot be used
        // in a lambda that returns a string.
        EXPECT_EQ(made.status, 0) << made.err;
        const std::string src = read_file(path("v.f"));
        const size_t at = src.find("DATA IVRSN/");
        // "DATA IVRSN/" is 11 characters long, so the number starts at at + 11 and runs to the
        // next slash. For DATA IVRSN/42/ found at 6, it starts at 17, the slash is at 19, and 19 -
        // 6 - 11 = 2 characters are taken.
        return src.substr(at + 11, src.find('/', at + 11) - at - 11);
    };
    const std::string base = "N,Integer,Scalar,0,Input Only\nX,Real,N,0,Both\n";
    const std::string v = version_of(base);
    EXPECT_EQ(version_of(base), v);                                               // the same rows
    EXPECT_EQ(version_of("n;integer;scalar;0;input only\nx;real;n;0;both\n"), v); // same rows
    // Sources written before carry this number, and orcarutl_add_configuration takes its version
    // from the tool: the definition of the version stays what it is, on every platform.
    EXPECT_EQ(v, "1029718156");
    // The first four tables each change one field of X: io, name, dimension and type. The last one
    // swaps the rows, and X has to become Scalar there, since a dimension may name only an earlier
    // row.
    for (const std::string& changed :
         {std::string("N,Integer,Scalar,0,Input Only\nX,Real,N,0,Input Only\n"),
          std::string("N,Integer,Scalar,0,Input Only\nY,Real,N,0,Both\n"),
          std::string("N,Integer,Scalar,0,Input Only\nX,Real,Components,0,Both\n"),
          std::string("N,Integer,Scalar,0,Input Only\nX,Char,N,0,Both\n"),
          std::string("X,Real,Scalar,0,Both\nN,Integer,Scalar,0,Input Only\n")})
        EXPECT_NE(version_of(changed), v) << changed;
    // --config-version still sets it.
    put("v.csv", base);
    ASSERT_EQ(vartab({"new", "v.csv", "-o", "v.f", "--config-version", "42"}).status, 0);
    // The six blanks are part of the check: in fixed-form Fortran a statement starts in column 7.
    EXPECT_NE(read_file(path("v.f")).find("      DATA IVRSN/42/\n"), std::string::npos);
}

TEST_F(make, AHeaderIsSkippedOnTheFirstRowOnly) {
    const std::string table = put("late.csv", "A, Real, Scalar, 0, Input Only\n"
                                              "name, type, dimension, depth, io\n");
    // The second line spells out a header but is read as an ordinary row, so its words are judged
    // as values.
    const process_result r = vartab({"new", table, "-o", "out.f"});
    EXPECT_EQ(r.status, 1);
    // Only the start of the type message is looked for, since other fields of that row hold no
    // valid values either. The row is labelled with the name in capitals, while the refused field
    // is quoted as it was written.
    EXPECT_NE(r.err.find("late.csv:2: row 2 (NAME): type \"type\": not a type;"), std::string::npos)
        << r.err;
}

TEST_F(make, TroubleWithFilesAndNamesExitsTwo) {
    // A valid table, so in the cases that use it only the arguments can be at fault.
    const std::string table = copy_fixture("mixer.csv");
    // A function name follows stricter rules than a row name: at most 8 characters, where
    // TOOLONGNAME has 11, and no leading '_', which a row name may have.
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
         "vartab: no/such/dir/out.f: cannot be written: its directory does not exist\n"},
    };
    for (const auto& c : cases) {
        const process_result r = vartab(c.args);
        // Element 3 is the output name, after new, the table and -o; several cases share out.f, so
        // the message compared below is what tells them apart.
        EXPECT_EQ(r.status, 2) << c.args[3];
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
    // Leaving out -o is an error of usage with the same status 2; only the telling words are
    // searched for, not the full text.
    const process_result no_output = vartab({"new", table});
    EXPECT_EQ(no_output.status, 2);
    EXPECT_NE(no_output.err.find("--output is required"), std::string::npos) << no_output.err;
}

} // namespace
