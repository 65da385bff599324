// The configuration source writer: the exact text of a small table, the function name from the
// path, and a replacement of the target that never leaves a damaged or half-written file.
#include "authoring_fixture.h"

#include <csignal>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#endif

using namespace authoring_test;

namespace {

int32_t write_source(vartab_handle t, const std::string& path) {
    in_text p(path.c_str());
    return vartab_write_source(t, p.get());
}

void set_name(vartab_handle t, const char* name) {
    in_text n(name);
    vartab_set_function_name(t, n.get());
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

#if !defined(_WIN32)
// Runs fn in a child process and answers its exit status (or -1 when it did not exit).
template <class F> int in_child(F fn) {
    pid_t pid = fork();
    if (pid == 0) _exit(fn());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
#endif

TEST(AuthoringWriter, SmallTableLineByLine) {
    // Ids 0..4; row id 1 is deleted, so ids and positions differ.
    table_guard g{make_table({{"n", 0, -1, 0, 1},
                              {"GONE", 0, -1, 0, 1},
                              {"AB", 1, 0, 0, 3},
                              {"ABCDEFGHIJKLMNOPQRS", 3, -2, 0, 2},
                              {"M", 0, 1, 1, 1}})};
    vartab_delete_row(g.t, 1);
    table_of(g.t)->version = -1234567;
    set_name(g.t, "demo");
    scratch_dir dir;
    ASSERT_EQ(write_source(g.t, dir / "out.f"), 0);
    const std::vector<std::string> expected = {
        "      INTEGER FUNCTION DEMO(NVARS,ICOL,IROW)",
        "      PARAMETER (IPARAM_NVARS=4)",
        "      INTEGER IVARIABLES(8,IPARAM_NVARS), IVRSN",
        "      DATA IVARIABLES/",
        "     1  4Hn   ,  4H    ,  4H    ,  4H    ,  0,  -1,  0,  1,",
        "     1  4HAB  ,  4H    ,  4H    ,  4H    ,  1,  0,  0,  3,",
        "     1  4HABCD,  4HEFGH,  4HIJKL,  4HMNOP,  3,  -2,  0,  2,",
        "     1  4HM   ,  4H    ,  4H    ,  4H    ,  0,  -1,  1,  1/",
        "",
        "      DATA IVRSN/-1234567/",
        "      NVARS = IPARAM_NVARS",
        "      IF(IROW .EQ. 0) THEN",
        "          DEMO=IVRSN",
        "      ELSE IF(IROW .LE. NVARS) THEN",
        "          DEMO=IVARIABLES(ICOL,IROW)",
        "      ENDIF",
        "      RETURN",
        "      END",
    };
    const std::string text = slurp(dir / "out.f");
    EXPECT_EQ(lines_of(text), expected);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(dir.entries(), 1u); // no temporary left behind
}

TEST(AuthoringWriter, DimensionAsThePositionOfItsRow) {
    table_guard g{make_table(
        {{"A", 0, -1, 0, 1}, {"B", 0, -1, 0, 1}, {"C", 0, -1, 0, 1}, {"D", 1, 3, 0, 1}})};
    vartab_delete_row(g.t, 0); // C (id 2) is now at position 1
    row(g.t, 2)->dimension = 2;
    scratch_dir dir;
    ASSERT_EQ(write_source(g.t, dir / "d.f"), 0);
    std::vector<std::string> lines = lines_of(slurp(dir / "d.f"));
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[6], "     1  4HD   ,  4H    ,  4H    ,  4H    ,  1,  1,  0,  1/");
}

// Codes of the 32-bit extremes make a row longer than fixed form's 72 columns: the row goes on
// two continuation lines, broken between items, and no line passes column 72.
TEST(AuthoringWriter, RowsOfExtremeCodesWrapAtColumn72) {
    table_guard g{make_table({{"ABCDEFGHIJKLMNOP", INT32_MIN, INT32_MIN, 47, INT32_MIN},
                              {"B", INT32_MAX, -1, 0, INT32_MAX},
                              {"C", 1, -1, 0, 1}})};
    set_name(g.t, "wide");
    scratch_dir dir;
    ASSERT_EQ(write_source(g.t, dir / "w.f"), 0);
    const std::vector<std::string> lines = lines_of(slurp(dir / "w.f"));
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 72u) << line;
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[4], "     1  4HABCD,  4HEFGH,  4HIJKL,  4HMNOP,  -2147483648,  -2147483648,");
    EXPECT_EQ(lines[5], "     1  47,  -2147483648,");
    EXPECT_EQ(lines[6], "     1  4HB   ,  4H    ,  4H    ,  4H    ,  2147483647,  -1,  0,");
    EXPECT_EQ(lines[7], "     1  2147483647,");
    EXPECT_EQ(lines[8], "     1  4HC   ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  1/");
}

TEST(AuthoringWriter, FunctionNameFromThePath) {
    struct {
        const char* file;
        const char* preset;
        const char* name;
    } cases[] = {
        {"conf.src", "", "CONF"},
#if defined(_WIN32) // '\\' separates directories, ':' is no part of a file name
        {"a\\cfg.x.y", "", "CFG"},
#else
        {"a:b\\cfg.x.y", "", "CFG"},
#endif
        {"Model_12345.src", "", "MODEL_12"},
        {".hidden", "", ""},
        {"other.src", "KEEP", "KEEP"},
    };
    scratch_dir dir;
#if defined(_WIN32)
    ASSERT_TRUE(make_directory(dir / "a"));
#endif
    for (const auto& c : cases) {
        table_guard g{make_table({{"A", 1, -1, 0, 1}})};
        std::strcpy(table_of(g.t)->function_name, c.preset);
        ASSERT_EQ(write_source(g.t, dir / c.file), 0) << c.file;
        char name[VARTAB_FUNCTION_NAME_SIZE] = "x";
        int32_t version = 0;
        vartab_function_info(g.t, name, &version);
        EXPECT_STREQ(name, c.name) << c.file;
        EXPECT_EQ(version, table_of(g.t)->version);
        std::vector<std::string> lines = lines_of(slurp(dir / c.file));
        ASSERT_EQ(lines.size(), 15u);
        EXPECT_EQ(lines[0], std::string("      INTEGER FUNCTION ") + c.name + "(NVARS,ICOL,IROW)");
        EXPECT_EQ(lines[9], std::string("          ") + c.name + "=IVRSN");
        EXPECT_EQ(lines[11], std::string("          ") + c.name + "=IVARIABLES(ICOL,IROW)");
    }
}

TEST(AuthoringWriter, SetFunctionNameAndInfo) {
    table_guard g{make_table({})};
    in_text nine("abcdefghi"), abc("abc"), empty(""), none(nullptr);
    vartab_set_function_name(g.t, nine.get());
    vartab_set_function_name(g.t, empty.get());
    vartab_set_function_name(g.t, none.get());
    vartab_set_function_name(g.t, nullptr);
    EXPECT_STREQ(table_of(g.t)->function_name, "");
    EXPECT_STREQ(nine.t.text, "abcdefghi");
    vartab_set_function_name(g.t, abc.get());
    EXPECT_STREQ(table_of(g.t)->function_name, "ABC");
    EXPECT_STREQ(abc.t.text, "ABC");
    vartab_set_function_name(0, abc.get());

    char name[VARTAB_FUNCTION_NAME_SIZE] = "untouched";
    int32_t version = 5;
    vartab_function_info(0, name, &version);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(version, 5);
    vartab_function_info(g.t, nullptr, &version);
    EXPECT_EQ(version, table_of(g.t)->version);
    // A full 16-character field is copied with its terminator and nothing more.
    std::memset(table_of(g.t)->function_name, 'F', 16);
    vartab_function_info(g.t, name, nullptr);
    EXPECT_EQ(std::string(name), std::string(16, 'F'));

    EXPECT_EQ(vartab_row_count(0), 0);
    EXPECT_EQ(vartab_row_count(g.t), 0);
    vartab_insert_row(g.t, 0);
    EXPECT_EQ(vartab_row_count(g.t), 1);
}

TEST(AuthoringWriter, TablesWithoutRows) {
    scratch_dir dir;
    table_guard never{vartab_create(1)};
    EXPECT_EQ(write_source(never.t, dir / "never.f"), 1);
    EXPECT_EQ(write_source(0, dir / "none.f"), 1);
    vartab_text no_path{0, nullptr};
    EXPECT_EQ(vartab_write_source(never.t, &no_path), 1);
    EXPECT_EQ(vartab_write_source(never.t, nullptr), 1);
    EXPECT_EQ(dir.entries(), 0u);

    table_guard emptied{make_table({{"A", 1, -1, 0, 1}})};
    vartab_delete_row(emptied.t, 0);
    ASSERT_EQ(write_source(emptied.t, dir / "e.f"), 0);
    std::vector<std::string> lines = lines_of(slurp(dir / "e.f"));
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[1], "      PARAMETER (IPARAM_NVARS=0)");
    EXPECT_EQ(lines[3], "      DATA IVARIABLES/");
    EXPECT_EQ(lines[4].rfind("      DATA IVRSN/", 0), 0u);
}

TEST(AuthoringWriter, ReplacesTheTargetKeepingItsModeAndOwner) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX only: file modes, owners and symbolic links";
#else
    scratch_dir dir;
    table_guard g{make_table({{"A", 1, -1, 0, 1}})};
    const std::string target = dir / "kept.f";
    spit(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(write_source(g.t, target), 0);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (geteuid() == 0) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_NE(slurp(target), "old");

    // A new target gets the usual 0666 less the umask.
    for (mode_t mask : {022, 077}) {
        mode_t old_mask = umask(mask);
        const std::string fresh = dir / ("new" + std::to_string(mask) + ".f");
        EXPECT_EQ(write_source(g.t, fresh), 0);
        umask(old_mask);
        ASSERT_EQ(stat(fresh.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
    }

    // A symbolic link is followed: the file it names is replaced, the link stays.
    const std::string link = dir / "link.f";
    ASSERT_EQ(symlink("kept.f", link.c_str()), 0);
    spit(target, "old again");
    ASSERT_EQ(write_source(g.t, link), 0);
    struct stat lst;
    ASSERT_EQ(lstat(link.c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
    EXPECT_EQ(slurp(target), slurp(dir / "new18.f"));
    EXPECT_EQ(dir.entries(), 4u);
#endif
}

TEST(AuthoringWriter, LongPaths) {
    scratch_dir dir;
    table_guard g{make_table({{"A", 1, -1, 0, 1}})};
    // Far beyond 160 characters, through nested directories, and a base name of 255 bytes
    // (the longest a file name may be: the temporary must still fit).
    std::string path = dir.path;
    for (int i = 0; i < 12; ++i) {
        path += "/" + std::string(40, static_cast<char>('a' + i));
        ASSERT_TRUE(make_directory(path));
    }
    const std::string target = path + "/" + std::string(251, 'z') + ".src";
    ASSERT_GT(target.size(), 700u);
    ASSERT_EQ(write_source(g.t, target), 0);
    EXPECT_NE(slurp(native_path(target)).find("FUNCTION ZZZZZZZZ("), std::string::npos);
    EXPECT_EQ(regular_files_in(path), 1u);
}

TEST(AuthoringWriter, FailuresLeaveTheTargetAlone) {
    scratch_dir dir;
    table_guard g{make_table({{"A", 1, -1, 0, 1}})};
    EXPECT_EQ(write_source(g.t, dir / "missing/sub.f"), 1);
    EXPECT_EQ(write_source(g.t, dir.path + "/"), 1);
    ASSERT_TRUE(make_directory(dir / "adir"));
    EXPECT_EQ(write_source(g.t, dir / "adir"), 1); // a directory is not replaced
    EXPECT_TRUE(std::filesystem::is_directory(dir / "adir"));
    EXPECT_EQ(write_source(g.t, null_device), 1); // nor is a device
#if !defined(_WIN32)
    struct stat st;
    ASSERT_EQ(stat(null_device, &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
#endif
    EXPECT_EQ(dir.entries(), 1u);
}

// The directory refuses new files to an unprivileged user: the writer, run as one (root drops
// to nobody in a child, since directory permissions do not bind root), answers 1 and the
// existing target stays as it was.
TEST(AuthoringWriter, DirectoryWithoutWritePermission) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX only: directory modes and user ids";
#else
    scratch_dir dir;
    const std::string target = dir / "conf.f";
    spit(target, "earlier source\n");
    ASSERT_EQ(chmod(target.c_str(), 0666), 0); // the file itself would take writes
    ASSERT_EQ(chmod(dir.path.c_str(), 0555), 0);
    table_guard g{make_table({{"A", 1, -1, 0, 1}})};
    int status = in_child([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 99;
        return static_cast<int>(write_source(g.t, target));
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(slurp(target), "earlier source\n");
    EXPECT_EQ(dir.entries(), 1u);
#endif
}

// A real write failure: a file size limit makes the writes (and the final flush) fail with
// EFBIG, as a full disk would fail them with ENOSPC.
TEST(AuthoringWriter, FailedWritesLeaveTheTargetAlone) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX only: a file size limit (the Windows suite fails a write instead)";
#else
    scratch_dir dir;
    const std::string target = dir / "conf.f";
    const std::string earlier(50000, 'e');
    spit(target, earlier);
    for (int rows : {3, 400}) { // fails at the flush / in the middle of the rows
        table_guard g{make_table({})};
        for (int i = 0; i < rows; ++i)
            vartab_insert_row(g.t, i);
        int status = in_child([&] {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim = {100, 100};
            if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return 99;
            return static_cast<int>(write_source(g.t, target));
        });
        EXPECT_EQ(status, 1) << rows;
        EXPECT_EQ(slurp(target), earlier) << rows;
        EXPECT_EQ(dir.entries(), 1u) << rows;
        // Without the limit the same table is written.
        EXPECT_EQ(in_child([&] { return static_cast<int>(write_source(g.t, dir / "ok.f")); }), 0);
        std::filesystem::remove(dir / "ok.f");
    }
#endif
}

} // namespace
