// vartab diff: what replacing one configuration by another changes for a block: variables
// added, removed and changed, and the slots that move, appear or go.
#include "tests/tool_fixture.h"

namespace {

using diff = tool_test;

// The mixer's rows with one changed, one removed (FLOW) and one added (P).
const char* const changed_rows = "NC,      Integer, Scalar,          0, Input Only\n"
                                 "P,       Real,    Scalar,          0, Input Only\n"
                                 "T,       Real,    Components,      0, Input Only\n"
                                 "PROFILE, Real,    NC,              0, Output Only\n"
                                 "STREAM,  Struct,  Outlet,          0, Output Only\n"
                                 "RATE,    Real,    Scalar,          1, Output Only\n"
                                 "TAG,     Char,    Scalar,          1, Output Only\n";

TEST_F(diff, NoChangeExitsZeroAndPrintsNothing) {
    const std::string f = copy_fixture("mixer.f");
    ASSERT_EQ(vartab({"new", copy_fixture("mixer.csv"), "-o", "again.f"}).status, 0);
    // A source written anew differs in its version only, which is no change for a block.
    const process_result r = vartab({"diff", f, "again.f", "--set", "NC=2"});
    // The status is 0 for no change, 1 for changes and 2 for input that cannot be used, so a
    // script can tell them apart without reading the output.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(diff, ListsVariableChangesAndEverySlotThatMoves) {
    const std::string old_file = copy_fixture("mixer.f");
    ASSERT_EQ(vartab({"new", put("new.csv", changed_rows), "-o", "new.f"}).status, 0);
    // Both options matter for the numbers. The old real slots are FLOW(0) at 1, T at 2, PROFILE at
    // 3 and 4, and STREAM(0).RATE at 5. In the new file P takes 1, T grows to two components at 2
    // and 3, and what follows moves up by one, to 4, 5 and 6.
    const process_result r =
        vartab({"diff", old_file, "new.f", "--set", "NC=2", "--components", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    // Slots are matched by path, not by index: T turns into T(0) and T(1), so T is removed and
    // both are added, although T(0) takes over index 2. TAG keeps its index and is not listed.
    EXPECT_EQ(r.out, "removed variable FLOW: Real, Material Inlet, depth 0, Input Only\n"
                     "added variable P: Real, Scalar, depth 0, Input Only\n"
                     "changed variable T: dimension Scalar -> Components, io Both -> Input Only\n"
                     "moved real slot PROFILE(0): 3 -> 4\n"
                     "moved real slot PROFILE(1): 4 -> 5\n"
                     "moved real slot STREAM(0).RATE: 5 -> 6\n"
                     "removed real slot FLOW(0): 1\n"
                     "removed real slot T: 2\n"
                     "added real slot P: 1\n"
                     "added real slot T(0): 2\n"
                     "added real slot T(1): 3\n");
}

TEST_F(diff, TheOptionsApplyToBothSides) {
    const std::string f = copy_fixture("mixer.f");
    const process_result same = vartab({"diff", f, f, "--set", "NC=1"});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "");
    // The host counts apply to both sides, so only what the files change shows.
    const process_result r = vartab({"diff", f, f, "--json", "--outlets", "3"});
    // Three outlets lengthen the STREAM array on both sides alike, so no slot moves.
    EXPECT_EQ(r.status, 0);
    // The expression is pasted into Python's print(), so its comma separates two arguments and the
    // output has one blank between them.
    EXPECT_EQ(python_json(r.out, "j['changed'], j['slots']['moved']"), "False []\n");
}

TEST_F(diff, JsonIsValidAndCarriesTheSameChanges) {
    const std::string old_file = copy_fixture("mixer.f");
    ASSERT_EQ(vartab({"new", put("new.csv", changed_rows), "-o", "new.f"}).status, 0);
    const process_result r =
        vartab({"diff", old_file, "new.f", "--json", "--set", "NC=2", "--components", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(python_json(r.out, "j['old'], j['new'], j['changed']"), "mixer.f new.f True\n");
    EXPECT_EQ(python_json(r.out, "[v['name'] for v in j['variables']['removed']], "
                                 "[v['name'] for v in j['variables']['added']]"),
              "['FLOW'] ['P']\n");
    // Python prints a dictionary in the order of the JSON text, so the order of the keys is part
    // of what is compared.
    EXPECT_EQ(python_json(r.out, "j['variables']['changed']"),
              "[{'name': 'T', 'row': 3, 'old_row': 3, 'dimension': {'old': 'Scalar', 'new': "
              "'Components'}, 'io': {'old': 'Both', 'new': 'Input Only'}}]\n");
    // A moved slot carries both indexes, a removed one only the old and an added one only the new.
    EXPECT_EQ(python_json(r.out, "j['slots']['moved'][0], j['slots']['removed'][0], "
                                 "j['slots']['added'][0]"),
              "{'array': 'real', 'path': 'PROFILE(0)', 'row': 4, 'old_row': 4, 'old': 3, 'new': "
              "4} {'array': 'real', 'path': 'FLOW(0)', 'row': 2, 'old': 1} "
              "{'array': 'real', 'path': 'P', 'row': 2, 'new': 1}\n");
    EXPECT_EQ(python_json(r.out, "[v['row'] for v in j['variables']['removed']], "
                                 "[v['row'] for v in j['variables']['added']], j['warnings']"),
              "[2] [2] []\n");
}

// A renamed Integer gets its value on each side; --set applies to both, before the side's own.
TEST_F(diff, ValuesAreSetPerSide) {
    const std::string f = copy_fixture("mixer.f");
    std::string renamed = read_file(path(f));
    // The replacement has the same six characters, because a 4H constant takes exactly the four
    // that follow it. Were the text not found, replace() would throw for the position npos.
    renamed.replace(renamed.find("4HNC  "), 6, "4HNP  ");
    put("renamed.f", renamed);
    // One side without the name is enough to refuse the setting: the old file has NC, the renamed
    // one does not.
    const process_result both = vartab({"diff", f, "renamed.f", "--set", "NC=2"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err, "vartab: --set NC: no variable of that name\n");
    const process_result r =
        vartab({"diff", f, "renamed.f", "--set-old", "NC=2", "--set-new", "NP=2"});
    EXPECT_EQ(r.status, 1);
    // PROFILE has two elements at the same indexes on both sides, so its dimension is listed as
    // changed but none of its slots is.
    EXPECT_EQ(r.out, "removed variable NC: Integer, Scalar, depth 0, Input Only\n"
                     "added variable NP: Integer, Scalar, depth 0, Input Only\n"
                     "changed variable PROFILE: dimension NC -> NP\n"
                     "removed integer slot NC: 1\n"
                     "added integer slot NP: 1\n");
    // The version of both is 7, and the layout changed: a model that checks version 7 would
    // take the new source for the old.
    EXPECT_EQ(r.err, "vartab: warning: the layout changes but the version stays 7: a model that "
                     "checks the version of mixer.f registers renamed.f without notice; give "
                     "renamed.f another version\n");
    // With NC=1 the old side has PROFILE(0) at 3 and RATE at 4. --set-new then overrides the value
    // for the new side, where PROFILE(1) takes 4 and RATE moves to 5.
    const process_result side = vartab({"diff", f, f, "--set", "NC=1", "--set-new", "NC=2"});
    EXPECT_EQ(side.status, 1);
    EXPECT_EQ(side.out, "moved real slot STREAM(0).RATE: 4 -> 5\nadded real slot PROFILE(1): 4\n");
}

TEST_F(diff, UnreadableInputExitsTwo) {
    const std::string f = copy_fixture("mixer.f");
    put("junk.f", "      PROGRAM JUNK\n      END\n");
    const process_result missing = vartab({"diff", f, "gone.f"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "vartab: gone.f: No such file or directory\n");
    EXPECT_EQ(missing.out, "");
    // The bad file is now on the old side; the missing one above was on the new side.
    const process_result junk = vartab({"diff", "junk.f", f});
    EXPECT_EQ(junk.status, 2);
    EXPECT_EQ(junk.err.rfind("vartab: junk.f: not a configuration source", 0), 0u) << junk.err;
    EXPECT_EQ(junk.out, "");
}

} // namespace
