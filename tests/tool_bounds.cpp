// The tool reads bounded input: devices and pipes are refused, however long they would run, and a
// TABLE file's lines are bounded.
#include "tests/tool_fixture.h"

#if !defined(_WIN32)
#include <sys/stat.h>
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

} // namespace
