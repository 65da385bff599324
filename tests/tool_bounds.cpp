// The tool reads bounded input and agrees with the library: devices and pipes are refused,
// however long they would run, a TABLE file's lines are bounded, what the library would refuse
// (too many rows, nesting too deep, counts past the element cap) is refused with the library's
// limit, control bytes of a file are refused where they stand and shown escaped, never raw, and
// an output that cannot be written says why.
#include "tests/tool_fixture.h"
#include "vartab/vartab.h"

#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

class bounds : public tool_test {};

TEST_F(bounds, FilesThatAreNotRegularAreRefused) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX only: /dev/zero and FIFOs";
#else
    ASSERT_EQ(mkfifo(path("pipe.f").c_str(), 0600), 0);
    for (const std::string& file : {std::string("/dev/zero"), std::string("pipe.f")}) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"check", file},
                                                     std::vector<std::string>{"show", file},
                                                     {"new", file, "-o", "out.f"}}) {
            const process_result r = vartab(args);
            EXPECT_EQ(r.status, 2) << args[0] << " " << file;
            EXPECT_EQ(r.err, "vartab: " + file + ": is not a regular file\n");
        }
    }
#endif
}

TEST_F(bounds, ATableLineLongerThanTheLimitIsRefused) {
    const std::string table =
        put("long.csv", "X,Real,Scalar,0,Input Only\n" + std::string(5000, 'A') + ",Real\n");
    const process_result r = vartab({"new", table, "-o", "out.f"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vartab: long.csv:2: line longer than 4096 characters\n");
    const std::string fits =
        put("fits.csv", "X,Real,Scalar,0,Input Only" + std::string(4096 - 26, ' ') + "\n");
    EXPECT_EQ(vartab({"new", fits, "-o", "out.f"}).status, 0);
}

TEST_F(bounds, WhatTheLibraryRefusesTheToolRefusesWithTheSameLimit) {
    // More rows than a configuration may declare.
    std::string rows;
    for (int i = 0; i <= VARTAB_MAX_CONFIG_ROWS; i++)
        rows += "R" + std::to_string(i) + ",Real,Scalar,0,Input Only\n";
    const process_result many = vartab({"new", put("many.csv", rows), "-o", "many.f"});
    EXPECT_EQ(many.status, 1);
    EXPECT_EQ(many.err,
              "many.csv:1000001: row 1000001 (R1000000): name \"R1000000\": row 1000001 of "
              "1000001: a configuration declares at most 1000000 rows, and the library refuses "
              "the whole table (USRUTL_SETCONFIG answers 0); accepted: at most 1000000 rows\n"
              "vartab: many.f not written: 1 fault in many.csv\n");

    // Structs nested one level deeper than the library builds.
    std::string chain;
    for (int d = 0; d <= VARTAB_MAX_DEPTH; d++)
        chain += "S" + std::to_string(d) + ",Struct,Scalar," + std::to_string(d) + ",Both\n";
    const process_result deep = vartab({"new", put("deep.csv", chain), "-o", "deep.f"});
    EXPECT_EQ(deep.status, 1);
    EXPECT_EQ(
        deep.err.substr(0, deep.err.find('\n')),
        "deep.csv:49: row 49 (S48): depth \"48\": structures nest at most 47 levels deep: the "
        "library refuses the whole table (USRUTL_SETCONFIG answers 0); accepted: 0 to 47");

    // Counts that multiply past the element cap: the layout names the limits, not memory.
    const std::string table =
        put("mult.csv", "S,Struct,Components,0,Both\nX,Real,Components,1,Both\n");
    ASSERT_EQ(vartab({"new", table, "-o", "mult.f"}).status, 0);
    const process_result shown = vartab({"show", "mult.f", "--components", "10000"});
    EXPECT_EQ(shown.status, 2);
    EXPECT_EQ(shown.err,
              "vartab: the layout cannot be built: the table passes the limits of a table: more "
              "than 10000000 elements with the counts given, more elements than the process's "
              "budget (ORCARUTL_ELEMENT_BUDGET, default 20000000), or a Struct nested 48 levels "
              "deep (see vartab check)\n");
    EXPECT_EQ(vartab({"show", "mult.f", "--components", "3"}).status, 0);
}

TEST_F(bounds, ControlBytesAreRefusedWhereTheyStandAndShownEscaped) {
    const std::string table = put("ctl.csv", std::string("A,Real\0XYZ,Scalar,0,Input Only\n", 31) +
                                                 "B,Re\x1b[2Jal,Scalar,0,Input Only\n"
                                                 "C,Real,Scalar,0,Input Only\n");
    const process_result made = vartab({"new", table, "-o", "ctl.f"});
    EXPECT_EQ(made.status, 1);
    EXPECT_EQ(made.err,
              "ctl.csv:1:7: a control character (\\x00) in the line, which is not read; accepted: "
              "fields of printable text\n"
              "ctl.csv:2:5: a control character (\\x1b) in the line, which is not read; accepted: "
              "fields of printable text\n"
              "vartab: ctl.f not written: 2 faults in ctl.csv\n");
    const std::string source =
        put("ctl.f", "      INTEGER FUNCTION CTL(NVARS,ICOL,IROW)\n"
                     "      PARAMETER (IPARAM_NVARS=1)\n"
                     "      INTEGER IVARIABLES(8,IPARAM_NVARS), IVRSN\n"
                     "      DATA IVARIABLES/\n"
                     "     1  4HA\x1b[2J,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  1/\n"
                     "      DATA IVRSN/1/\n"
                     "      END\n");
    const process_result checked = vartab({"check", source});
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.out.find("ctl.f:5:12: a control character (\\x1b): "), std::string::npos)
        << checked.out;
    for (const std::string* text : {&made.err, &checked.out})
        EXPECT_EQ(text->find_first_of(std::string("\0\x1b", 2)), std::string::npos) << *text;
}

// Each cause of an output that cannot be written, made for real (a missing directory is
// tool_new's): a directory, and on POSIX a directory the user may not write (as an unprivileged
// user when the suite runs as root), a full file system and a read-only one (a small tmpfs in a
// mount namespace of its own, where the system lets the suite make one).
TEST_F(bounds, AnOutputThatCannotBeWrittenSaysWhy) {
    const std::string table = put("ok.csv", "A,Real,Scalar,0,Input Only\n");
    ASSERT_TRUE(make_directory(path("adir")));
    const process_result into_dir = vartab({"new", table, "-o", "adir"});
    EXPECT_EQ(into_dir.status, 2);
    EXPECT_EQ(into_dir.err, "vartab: adir: cannot be written: it is a directory\n");
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX only: permissions and mounts";
#else
    ASSERT_EQ(mkdir(path("locked").c_str(), 0555), 0);
    std::vector<std::string> as_user = {ORCARUTL_TOOL_PATH, "new", table, "-o", "locked/x.f"};
    if (geteuid() == 0)
        as_user.insert(as_user.begin(),
                       {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    chmod(dir.c_str(), 0755);
    const process_result locked = run_process(as_user, dir);
    if (locked.status == -1) GTEST_SKIP() << "cannot run the tool as an unprivileged user";
    EXPECT_EQ(locked.err, "vartab: locked/x.f: cannot be written: permission denied\n");

    ASSERT_TRUE(make_directory(path("mnt")));
    const std::string tool = ORCARUTL_TOOL_PATH;
    const process_result mounted =
        run_process({"/usr/bin/unshare", "-m", "sh", "-c",
                     "mount -t tmpfs -o size=16k tmpfs mnt || exit 77; "
                     "dd if=/dev/zero of=mnt/fill bs=4k count=8 2>/dev/null; " +
                         tool + " new ok.csv -o mnt/x.f; rm mnt/fill; mount -o remount,ro mnt; " +
                         tool + " new ok.csv -o mnt/x.f; exit 0"},
                    dir);
    if (mounted.status != 0) GTEST_SKIP() << "no mount namespace here: " << mounted.err;
    EXPECT_EQ(mounted.err, "vartab: mnt/x.f: cannot be written: no space left on the device\n"
                           "vartab: mnt/x.f: cannot be written: the file system is read-only\n");
#endif
}

} // namespace
