// vartab check: the form check of a configuration source, failing rows as FILE:LINE: messages
// on the line of their value line, and the exit status 0, 1 or 2.
#include "tests/tool_fixture.h"

#include <sys/stat.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

using check = tool_test;

// The mixer source with its value lines replaced (they start on line 5 of the file).
std::string mixer_with(const std::string& value_lines) {
    const std::string src = read_file(std::string(ORCARUTL_SOURCE_DIR) + "/tests/tool/mixer.f");
    const size_t begin = src.find("     1  4HNC");
    const size_t end = src.find("\n\n      DATA IVRSN");
    return src.substr(0, begin) + value_lines + src.substr(end);
}

TEST_F(check, APassingFormExitsZero) {
    const process_result r = vartab({"check", copy_fixture("mixer.f")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "mixer.f: form check passes (7 rows)\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(check, FailingRowsAreReportedOnTheLinesOfTheirValueLines) {
    // A comment line between the value lines moves the later rows one line down; TAG's depth 2
    // has no Struct one level up.
    const std::string f =
        put("bad.f", mixer_with("     1  4HNC  ,  4H    ,  4H    ,  4H    ,  0,  -1,  0,  1,\n"
                                "C     a comment line\n"
                                "     1  4HSTRE,  4HAM  ,  4H    ,  4H    ,  3,  -23,  0,  2,\n"
                                "     1  4HTAG ,  4H    ,  4H    ,  4H    ,  2,  -1,  2,  2/"));
    const process_result r = vartab({"check", f});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "bad.f:8: row 3 (TAG): Parent of this row is missing, must set the depth to 0\n"
              "bad.f: form check fails (1 of 3 rows)\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(check, AFailingRowBeforeAPassingLastRowStillFailsTheForm) {
    // The library's form check answers its last row's result, which passes here; the tool looks
    // at every row. The reader leaves the refused name 1X empty, which its row check reports.
    const std::string f =
        put("middle.f", mixer_with("     1  4HNC  ,  4H    ,  4H    ,  4H    ,  0,  -1,  0,  1,\n"
                                   "     1  4H1X  ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  1,\n"
                                   "     1  4HT   ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  3/"));
    const process_result r = vartab({"check", f});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "middle.f:6: row 2: Invalid variable name\n"
                     "middle.f: form check fails (1 of 3 rows)\n");
}

TEST_F(check, RowsSpreadOverSeveralLinesStartWhereTheirFirstItemStands) {
    const std::string f =
        put("spread.f", mixer_with("     1  4HNC  ,  4H    ,  4H    ,  4H    ,  0,  -1,  0,  1,\n"
                                   "     1  4HX   ,  4H    ,\n"
                                   "     1  4H    ,  4H    ,  1,  -1,  1,  1,\n"
                                   "     1  4HY   ,  4H    ,  4H    ,  4H    ,  1,  -1,  3,  1/"));
    const process_result r = vartab({"check", f});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "spread.f:6: row 2 (X): Parent of this row is missing, must set the depth to 0\n"
              "spread.f:8: row 3 (Y): Parent of this row is missing, must set the depth to 0\n"
              "spread.f: form check fails (2 of 3 rows)\n");
}

TEST_F(check, FilesThatCannotBeReadExitTwoWithAMessageNamingThem) {
    put("notes.txt", "just some text\n");
    put("lower.f", "      integer function x(nvars,icol,irow)\n      data ivariables/\n");
    put("empty.f", "");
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
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(check, AnUnreadableFileExitsTwo) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX only: file modes";
#else
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string f = copy_fixture("mixer.f");
    ASSERT_EQ(chmod(path(f).c_str(), 0), 0);
    const process_result r = vartab({"check", f});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vartab: mixer.f: Permission denied\n");
#endif
}

} // namespace
