// vartab check: a table of hand-edited configuration sources, each with one fault (or none),
// the exact lines that check prints and its exit status; the claims that Fortran refuses a
// source are checked against gfortran itself.
#include "tests/tool_fixture.h"

#include <sys/stat.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

using check = tool_test;

// A value line as the writer writes it: four Hollerith items, then type, dimension, depth, io.
std::string row(std::string name, int64_t type, int64_t dimension, int64_t depth, int64_t io,
                bool last = false, char mark = '1') {
    // Pads a short name with blanks, or cuts a long one, to exactly 16 characters, so the four
    // substr calls below stay in range and yield four full characters each.
    name.resize(16, ' ');
    // The expected messages in this file depend on these exact widths. Five blanks put the mark in
    // column 6, where fixed-form Fortran looks for a continuation, and two more blanks start the
    // first name item in column 9. With mark ' ' column 6 is blank and the line is read as a new
    // statement, which is what mark.f needs.
    std::string s = "     " + std::string(1, mark) + "  ";
    // Each item takes nine characters ("4H", four of the name, a comma, two blanks), so the four
    // stand in columns 9, 18, 27 and 36 and the type follows in column 45.
    for (int c = 0; c < 4; c++)
        s += "4H" + name.substr(static_cast<size_t>(4 * c), 4) + ",  ";
    // With a one-digit type, the dimension stands in column 49. A two-character dimension such as
    // -1 then puts the depth in column 54 and, if the depth has one digit, the io in column 58.
    // Changing the separators here moves the positions that the cases expect. The last row must
    // end in '/', which closes the DATA statement; the others end in a comma.
    return s + std::to_string(type) + ",  " + std::to_string(dimension) + ",  " +
           std::to_string(depth) + ",  " + std::to_string(io) + (last ? "/" : ",");
}

// A configuration source CFG, version 3, with the value lines given (lines 5 on).
std::string source(const std::vector<std::string>& rows, int nvars = -1,
                   const std::string& version = "      DATA IVRSN/3/\n") {
    std::string s = "      INTEGER FUNCTION CFG(NVARS,ICOL,IROW)\n"
                    "      PARAMETER (IPARAM_NVARS=" +
                    std::to_string(nvars < 0 ? static_cast<int>(rows.size()) : nvars) +
                    ")\n"
                    "      INTEGER IVARIABLES(8,IPARAM_NVARS), IVRSN\n"
                    "      DATA IVARIABLES/\n";
    // The strings are copied as they are, with no check of their form, so a case can pass a
    // malformed line, a comment or half a row.
    for (const std::string& r : rows)
        s += r + "\n";
    // The version is a whole line of text rather than a number, so that a case can leave the
    // statement out; it comes after the rows and a blank line, so it does not shift their line
    // numbers. The statements after it answer IVRSN for IROW 0 and one table cell for any other
    // row up to NVARS.
    return s + "\n" + version +
           "      NVARS = IPARAM_NVARS\n      IF(IROW .EQ. 0) THEN\n          CFG=IVRSN\n"
           "      ELSE IF(IROW .LE. NVARS) THEN\n          CFG=IVARIABLES(ICOL,IROW)\n"
           "      ENDIF\n      RETURN\n      END\n";
}

const std::string NC = row("NC", 0, -1, 0, 1);
const std::string T = row("T", 1, -1, 0, 3);
// The common ending of the messages about a bad dimension. It starts with the semicolon that joins
// it to the reason and ends with the newline, so the summary line can be appended directly.
const std::string dimensions_accepted =
    "; accepted: -1 Scalar, -2 Components, -13 Inlet, -14 Material Inlet, -15 Heat Inlet, -16 "
    "Work Inlet, -23 Outlet, -24 Material Outlet, -25 Heat Outlet, -26 Work Outlet, or the "
    "position (from 0) of an Integer scalar row before this one\n";

// A Struct chain S0 .. S98 and a Real Y at depth 99: S48 is nested deeper than the library
// builds, so it refuses the whole table.
std::string deep_source() {
    std::vector<std::string> rows;
    // The depth goes up by exactly one per row, so each row has the Struct before it as its parent
    // and no skipped-level fault is mixed in with the nesting limit.
    for (int d = 0; d < 99; d++)
        rows.push_back(row("S" + std::to_string(d), 3, -1, d, 1));
    // Y closes the DATA statement and makes the total 100 rows, the number in the summary line of
    // deep.f.
    rows.push_back(row("Y", 1, -1, 99, 1, true));
    return source(rows);
}

// One case of the table: the source to write, what gfortran should make of it, and what check
// should print and return.
struct hand_edited {
    // The name the source is written under. It also begins the lines of the expected output, so
    // renaming a case means changing its text in out as well.
    const char* file;
    std::string text;
    // Whether gfortran accepts the source, which is separate from whether check passes it. In
    // type.f the type 5 is legal Fortran although check fails it. In nvars.f the array has 8 x 4 =
    // 32 elements but the DATA statement gives only 3 x 8 = 24 values, so the compiler refuses it.
    bool valid_fortran;
    std::string out; // the whole standard output
    // 0 when check passes, also with warnings, and 1 when it finds an error.
    int status;
};

TEST_F(check, EveryFaultOfAHandEditedSourceIsReportedWhereItStands) {
    // Positions are file:line:column, while a dimension counts rows from 0 and a message counts
    // them from 1. For X in row 3, dimension 2 therefore names X itself (dimself.f), 3 names row 4
    // (dimlater.f) and 1 names row 2 (dimreal.f). Rows that the helper cannot produce, such as a
    // wrong Hollerith count or a '+' sign, are written out by hand with the same column layout.
    const hand_edited cases[] = {
        {"ok.f", source({NC, T, row("X", 1, -1, 0, 1, true)}), true,
         "ok.f: check passes (3 rows)\n", 0},
        {"type.f", source({NC, T, row("X", 5, -1, 0, 1, true)}), true,
         "type.f:7:45: row 3 (X): type 5: not a type the library knows: the variable is built "
         "without a kind and has no slot in any array; accepted: 0 Integer, 1 Real, 2 Char, 3 "
         "Struct\ntype.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"dimcode.f", source({NC, T, row("X", 1, -3, 0, 1, true)}), true,
         "dimcode.f:7:49: row 3 (X): dimension -3: no dimension code: the library asks the host "
         "for code -3 and builds as many elements as it answers (none for a code it does not "
         "know)" +
             dimensions_accepted + "dimcode.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"dimself.f", source({NC, T, row("X", 0, 2, 0, 1, true)}), true,
         "dimself.f:7:49: row 3 (X): dimension 2: names this row itself, so the array has no "
         "elements" +
             dimensions_accepted + "dimself.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"dimreal.f", source({NC, T, row("X", 1, 1, 0, 1, true)}), true,
         "dimreal.f:7:49: row 3 (X): dimension 1: names row 2 (T), a Real row: only an Integer "
         "scalar holds a count, so the array has no elements" +
             dimensions_accepted + "dimreal.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"dimlater.f", source({NC, T, row("X", 1, 3, 0, 1), row("N", 0, -1, 0, 1, true)}), true,
         "dimlater.f:7:49: row 3 (X): dimension 3: names row 4 (N), which comes after this row: "
         "its value is not known when the array is built, so the array has no elements" +
             dimensions_accepted + "dimlater.f: check fails (4 rows: 1 error, 0 warnings)\n",
         1},
        {"dimnone.f", source({NC, T, row("X", 1, 9, 0, 1, true)}), true,
         "dimnone.f:7:49: row 3 (X): dimension 9: names no row (the rows are numbered from 0 to "
         "2 here), so the array has no elements" +
             dimensions_accepted + "dimnone.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"mark100.f", source({NC, T, row("X", 1, -100, 0, 1, true)}), true,
         "mark100.f:7:49: row 3 (X): dimension -100: the mark of an element node: the library "
         "takes the variables beside this one for the elements of an array, and the by-name "
         "routines lose their way among them" +
             dimensions_accepted + "mark100.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"io.f", source({NC, T, row("X", 1, -1, 0, 7, true)}), true,
         "io.f:7:58: row 3 (X): io 7: no IO code: the variable keeps its slot but stands in "
         "neither the input nor the output list; accepted: 1 Input Only, 2 Output Only, 3 Both\n"
         "io.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"depth.f", source({NC, T, row("X", 1, -1, 1, 1, true)}), true,
         "depth.f:7:54: row 3 (X): depth 1: the nearest row before it with a smaller depth is "
         "row 2 (T), a Real row of depth 0, not a Struct of depth 0: the library does not build "
         "this row; accepted: 0 (a top-level variable)\n"
         "depth.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"skip.f", source({NC, row("S", 3, -1, 0, 1), row("X", 1, -1, 2, 1, true)}), true,
         "skip.f:7:54: row 3 (X): depth 2: the nearest row before it with a smaller depth is row "
         "2 (S), a Struct row of depth 0, not a Struct of depth 1: the library does not build "
         "this row; accepted: 0 (a top-level variable), 1 (a member of S, row 2)\n"
         "skip.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"negative.f", source({NC, row("T", 1, -1, -1, 3), row("X", 1, -1, 0, 1, true)}), true,
         "negative.f:6:54: row 2 (T): depth -1: a negative depth ends the list of variables: the "
         "library builds neither this row nor any row after it; accepted: 0 (a top-level "
         "variable)\n"
         "negative.f:7:54: row 3 (X): depth 0: an earlier row of negative depth ended the list "
         "of variables: the library does not build this row\n"
         "negative.f: check fails (3 rows: 2 errors, 0 warnings)\n",
         1},
        {"names.f", source({NC, row("1X", 1, -1, 0, 1), row("NC", 1, -1, 0, 1, true)}), true,
         "names.f:6:9: row 2 (1X): name \"1X\": it does not begin with a letter or '_'; accepted: "
         "letters, digits and '_', starting with a letter or '_'\n"
         "names.f:7:9: row 3 (NC): name \"NC\": row 1 (NC) has this name too: the by-name "
         "routines reach only the first; accepted: a name that no other row has\n"
         "names.f: check fails (3 rows: 2 errors, 0 warnings)\n",
         1},
        {"lower.f", source({NC, T, row("x", 1, -1, 0, 1, true)}), true,
         "lower.f:7:9: row 3 (x): name \"x\" holds lower-case letters: USRUTL_SETCONFIG names the "
         "variable \"x\", the editor's source reader \"X\", and names are compared with their "
         "case; accepted: upper-case names\nlower.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"nvars.f", source({NC, T, row("X", 1, -1, 0, 1, true)}, 4), false,
         "nvars.f:2:31: IPARAM_NVARS 4: DATA IVARIABLES holds 3 rows, so Fortran refuses the "
         "DATA statement; accepted: the number of rows, 3\n"
         "nvars.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"mark.f", source({NC, row("T", 1, -1, 0, 3, false, ' '), row("X", 1, -1, 0, 1, true)}),
         false,
         "mark.f:6:6: a value line without a continuation mark in column 6: Fortran takes it for "
         "a new statement and refuses it; accepted: '1' in column 6\n"
         "mark.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"count.f", source({NC, T, "     1  4HX ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  1/"}),
         false,
         "count.f:7:9: Hollerith item 4HX: the count 4 does not match the 1 character before the "
         "comma, so Fortran and the editor's source reader read different names; accepted: 4H "
         "and four characters, then a comma\ncount.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"items.f", source({NC, T, "     1  4HX   ,  4H    ,  4H    ,  1,  -1,  0,  1/"}), false,
         "items.f:7:9: row 3 has 3 name items: the function answers a name in four columns of "
         "four characters, so this row and every row after it are misread; accepted: four items "
         "4Hxxxx\nitems.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"version.f", source({NC, T, row("X", 1, -1, 0, 1, true)}, -1, ""), true,
         "version.f:7:59: no DATA IVRSN/N/ statement after the rows: the function has no version "
         "to answer for IROW 0, and the editor's source reader does not read the source\n"
         "version.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"plus.f", source({NC, T, "     1  4HX   ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  +1/"}),
         true,
         "plus.f:7:58: a '+' sign, which the editor's source reader does not read; write the "
         "number without it\nplus.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"col72.f",
         source(
             {NC, T, "     1  4HX   ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  1/             1"}),
         true,
         "col72.f:7:73: text after column 72, which Fortran ignores (the editor's source reader "
         "does not): keep every line within 72 columns\n"
         "col72.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        {"comment.f",
         source({NC, "c     a comment the compiler skips", T, row("X", 1, -1, 0, 1, true)}, 3),
         true,
         "comment.f:6:1: a comment line inside DATA IVARIABLES not marked with 'C': the editor's "
         "source reader takes it for values; accepted: 'C' in column 1\n"
         "comment.f: check fails (3 rows: 1 error, 0 warnings)\n",
         1},
        // A row spread over two lines: each fault stands where its field is.
        {"spread.f",
         source({NC, "     1  4HX   ,  4H    ,", "     1  4H    ,  4H    ,  1,  -1,  1,  1/"}, 2),
         true,
         "spread.f:7:36: row 2 (X): depth 1: the nearest row before it with a smaller depth is "
         "row 1 (NC), an Integer row of depth 0, not a Struct of depth 0: the library does not "
         "build this row; accepted: 0 (a top-level variable)\n"
         "spread.f: check fails (2 rows: 1 error, 0 warnings)\n",
         1},
        // Warnings: the source is right, but no by-name routine reaches the variable.
        {"reach.f", source({NC, row("S", 3, -23, 0, 2), row("A", 1, -2, 1, 2, true)}), true,
         "reach.f:7:49: warning: row 3 (A): dimension -2: it lies in 2 arrays (S and A) and "
         "needs as many element numbers, but the by-name routines take one: none reaches it by "
         "name (its slots are still reached by index)\nreach.f: check passes (3 rows, 1 "
         "warning)\n",
         0},
        {"long.f", source({NC, T, "     1  4HABCD,  4HEFGH,  4HIJKL,  6HMNOPQR,  1,  -1,  0,  1/"}),
         true,
         "long.f:7:9: warning: row 3 (ABCDEFGHIJKLMNOP): name \"ABCDEFGHIJKLMNOPQR\" is longer "
         "than the 16 characters the source keeps: the variable is ABCDEFGHIJKLMNOP\n"
         "long.f: check passes (3 rows, 1 warning)\n",
         0},
        {"deep.f", deep_source(), true,
         "deep.f:53:54: row 49 (S48): depth 48: structures nest at most 47 levels deep: the "
         "library refuses the whole table (USRUTL_SETCONFIG answers 0); accepted: 0 to 47\n"
         "deep.f: check fails (100 rows: 1 error, 0 warnings)\n",
         1},
    };
    // Asked once, before the loop. Without a working gfortran the test still compares the output
    // of check and leaves out only the comparison with the compiler.
    const bool have_gfortran = run_process({"/usr/bin/env", "gfortran", "--version"}).status == 0;
    for (const hand_edited& c : cases) {
        // The EXPECT macros do not stop the loop, so a failure needs the file name to show which
        // case it belongs to.
        SCOPED_TRACE(c.file);
        put(c.file, c.text);
        const process_result r = vartab({"check", c.file});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
        // Faults found in a source that could be read belong on standard output; standard error
        // stays empty even when the check fails.
        EXPECT_EQ(r.err, "");
        if (have_gfortran) {
            // The flags match the kind of source: 8-byte default integers, and the legacy standard
            // for Hollerith constants. Only the syntax pass runs, so no object file is made and
            // the missing main program does not matter.
            const process_result f = run_process({"/usr/bin/env", "gfortran", "-fdefault-integer-8",
                                                  "-std=legacy", "-fsyntax-only", c.file},
                                                 dir);
            // Compares success with the expected verdict in both directions: a source claimed to
            // be refused must fail to compile, just as a valid one must pass. The compiler's
            // messages are shown on a mismatch.
            EXPECT_EQ(f.status == 0, c.valid_fortran) << f.err;
        }
    }
}

TEST_F(check, WarningsFailTheCheckOnlyWhenStrict) {
    // The same source as the reach.f case above, which exits 0 with one warning; here only the
    // option differs, so the changed status comes from --strict.
    put("reach.f", source({NC, row("S", 3, -23, 0, 2), row("A", 1, -2, 1, 2, true)}));
    const process_result r = vartab({"check", "--strict", "reach.f"});
    EXPECT_EQ(r.status, 1);
    // Only the summary is searched for, since the text of the warning is compared in full in the
    // table test. It still counts 0 errors: --strict changes the verdict and does not turn the
    // warning into an error.
    EXPECT_NE(r.out.find("reach.f: check fails (3 rows: 0 errors, 1 warning, --strict)\n"),
              std::string::npos)
        << r.out;
}

TEST_F(check, FilesThatCannotBeReadExitTwoWithAMessageNamingThem) {
    put("notes.txt", "just some text\n");
    // It has the opening keywords in lower case but neither value lines nor a DATA IVRSN
    // statement, so there is no table to report faults in.
    put("lower.f", "      integer function x(nvars,icol,irow)\n      data ivariables/\n");
    put("empty.f", "");
    // Shared by the three files that can be opened but hold no configuration; the missing file and
    // the directory have messages of their own.
    const std::string no_source = ": not a configuration source (expected an INTEGER FUNCTION "
                                  "whose DATA IVARIABLES value lines and DATA IVRSN can be read)\n";
    struct {
        const char* file;
        std::string message;
    } cases[] = {
        {"missing.f", "vartab: missing.f: No such file or directory\n"},
        {".", "vartab: .: is a directory\n"},
        {"notes.txt", "vartab: notes.txt" + no_source},
        {"lower.f", "vartab: lower.f" + no_source},
        {"empty.f", "vartab: empty.f" + no_source},
    };
    for (const auto& c : cases) {
        const process_result r = vartab({"check", c.file});
        // Status 2 keeps "could not be checked" apart from status 1, "checked and found faulty".
        // The message goes to standard error and nothing is printed on standard output, the
        // reverse of a failed check.
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(check, AnUnreadableFileExitsTwo) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX only: file modes";
#else
    // Permission bits do not stop root from reading, so the file would open and the expected
    // refusal would not come.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string f = copy_fixture("mixer.f");
    // Takes away every permission, the owner's included, so opening the file fails for the user
    // running the test. An ASSERT, because the checks after it mean nothing if the mode did not
    // change.
    ASSERT_EQ(chmod(path(f).c_str(), 0), 0);
    const process_result r = vartab({"check", f});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vartab: mixer.f: Permission denied\n");
#endif
}

} // namespace
