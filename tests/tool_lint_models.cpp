// vartab lint on real models: the heater example and the models of the documentation lint
// clean, and a mistake in a branch that a run does not take is found by lint before any run,
// where the diagnostic build says nothing until the branch runs, and then says the same.
#include "tests/tool_fixture.h"

#include <regex>

#ifndef ORCARUTL_BRANCH_MODEL
#error "the suite needs the model it runs"
#endif

namespace {

using lint_models = tool_test;

const std::string source_dir = ORCARUTL_SOURCE_DIR;

// The fenced blocks of a document: info string and body, in order.
std::vector<std::pair<std::string, std::string>> blocks_of(const std::string& doc) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::regex fence("```([^\n]*)\n([\\s\\S]*?)```");
    for (std::sregex_iterator m(doc.begin(), doc.end(), fence), end; m != end; ++m)
        out.emplace_back((*m)[1].str(), (*m)[2].str());
    return out;
}

// The body of the first block whose info string is the given one, or that holds the text.
std::string block(const std::vector<std::pair<std::string, std::string>>& blocks,
                  const std::string& info, const std::string& holding = "") {
    for (const auto& b : blocks)
        if ((info.empty() || b.first == info) &&
            (holding.empty() || b.second.find(holding) != std::string::npos))
            return b.second;
    ADD_FAILURE() << "no block " << info << " holding " << holding;
    return "";
}

TEST_F(lint_models, TheHeaterAndTheModelsOfTheDocumentationLintClean) {
    const std::string heater = source_dir + "/examples/heater/";
    process_result r = vartab({"lint", heater + "heater_model.f", "--config", heater + "heater.csv",
                               "--components", "3", "--heat-inlets", "1", "--strict"});
    EXPECT_EQ(r.out, "lint passes: 15 calls checked in 1 file against " + heater + "heater.csv\n");
    EXPECT_EQ(r.status, 0) << r.err;

    const auto first = blocks_of(read_file(source_dir + "/docs/first-model.md"));
    for (const char* f : {"cstr.csv", "cstr.f", "register.f90", "crash.c", "mixer.c"})
        put(f, block(first, std::string(f) == "cstr.csv" ? "text file=cstr.csv"
                            : std::string(f).find(".c") != std::string::npos
                                ? "c file=" + std::string(f)
                                : "fortran file=" + std::string(f)));
    r = vartab({"lint", "cstr.f", "register.f90", "crash.c", "--config", "cstr.csv", "--strict"});
    EXPECT_EQ(r.out, "lint passes: 9 calls checked in 3 files against cstr.csv\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The mixer declares its rows in C: the same rows as a TABLE file.
    put("mixer.csv", "name, type, dimension, depth, io\n"
                     "FEEDS, Struct, Material Inlet, 0, Input Only\n"
                     "F, Real, Scalar, 1, Input Only\n"
                     "T, Real, Scalar, 1, Input Only\n"
                     "TMIX, Real, Scalar, 0, Output Only\n");
    r = vartab({"lint", "mixer.c", "--config", "mixer.csv", "--strict"});
    EXPECT_EQ(r.out, "lint passes: 3 calls checked in 1 file against mixer.csv\n");
    EXPECT_EQ(r.status, 0) << r.err;

    const auto guide = blocks_of(read_file(source_dir + "/docs/model-guide.md"));
    put("mycfg.f", block(guide, "fortran", "INTEGER FUNCTION MYCFG"));
    put("byname.f", block(guide, "fortran", "USRUTL_GET_REAL_PARAM('T'"));
    r = vartab({"lint", "byname.f", "--config", "mycfg.f", "--strict"});
    EXPECT_EQ(r.out, "lint passes: 5 calls checked in 1 file against mycfg.f\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(lint_models, AMistakeInABranchTheRunDoesNotTakeIsFoundByLintAndNotByTheDiagnosticBuild) {
    const std::string dir = source_dir + "/tests/tool/lint/";
    const process_result lint = vartab({"lint", dir + "branch.f", "--config", dir + "branch.csv"});
    const std::string reason = "no variable of that name; nearest declared: STATE";
    EXPECT_EQ(lint.out.substr(0, lint.out.find("lint ")),
              dir + "branch.f:12:37: error: USRUTL_SET_CHAR_PARAM('STATUS', IONE): " + reason +
                  "\n");
    EXPECT_EQ(lint.status, 1);

#if defined(_WIN32)
    GTEST_SKIP() << "POSIX only: vartab run on Windows runs the model in the tool's own process";
#endif
    // The run that does not take the branch: the diagnostic build (vartab run's default) is
    // silent, and the model seems sound.
    put("positive.json", "{\"values\": {\"V\": 2.0}}");
    process_result run = vartab({"run", ORCARUTL_BRANCH_MODEL, "--block", "positive.json",
                                 "--config", "BRCFG", "--routine", "BRRUN"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("orcarutl:"), std::string::npos) << run.err;
    // The run that takes it: the same reason, at run time.
    put("negative.json", "{\"values\": {\"V\": -1.0}}");
    run = vartab({"run", ORCARUTL_BRANCH_MODEL, "--block", "negative.json", "--config", "BRCFG",
                  "--routine", "BRRUN"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("orcarutl: USRUTL_SET_CHAR_PARAM('STATUS', 1): " + reason + "\n"),
              std::string::npos)
        << run.err;
}

} // namespace
