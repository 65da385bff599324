// The vartab command line: help, version, and usage errors.
#include "tests/tool_fixture.h"

namespace {

using cli = tool_test;

TEST_F(cli, HelpListsTheSubcommands) {
    const process_result r = vartab({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Words are looked for, not whole lines, so the help can be reworded or reordered without
    // breaking this test.
    for (const char* word : {"check", "show", "new", "diff", "--version", "Exit status"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    const process_result show = vartab({"show", "--help"});
    EXPECT_EQ(show.status, 0);
    for (const char* word : {"--components", "--material-outlets", "--set", "--json"})
        EXPECT_NE(show.out.find(word), std::string::npos) << word;
}

TEST_F(cli, VersionIsTheProjectVersion) {
    const process_result r = vartab({"--version"});
    EXPECT_EQ(r.status, 0);
    // The whole output is compared, so an additional line or a missing line end fails; the number
    // comes from the build's ORCARUTL_VERSION macro.
    EXPECT_EQ(r.out, std::string("vartab ") + ORCARUTL_VERSION + "\n");
}

TEST_F(cli, UsageErrorsExitTwoOnStandardErrorOnly) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"check"},
        {"check", "a.f", "b.f"},
        {"show", "a.f", "--bogus"},
        {"diff", "a.f"},
        {"show", "a.f", "--components", "many"},
        // NaN passes every comparison of a range: it must not pass as no time limit.
        {"run", "m.so", "--timeout", "nan"},
        {"test", "a.json", "--timeout", "-nan"},
        {"run", "m.so", "--timeout", "inf"},
        {"run", "m.so", "--y", "TOUT"}, // nothing to draw it in
    };
    for (const auto& args : cases) {
        const process_result r = vartab(args);
        // The first case has no arguments at all, so the failure message must not index args[0]
        // there.
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(r.out, "");
        // rfind with position 0 can match only at the start, so this is a prefix test: 0 when the
        // message leads, npos otherwise.
        EXPECT_EQ(r.err.rfind("vartab: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("Run 'vartab --help' for usage."), std::string::npos) << r.err;
    }
}

} // namespace
