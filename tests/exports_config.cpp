// USRUTL_SETCONFIG and USRUTL_DELCONFIG through the shared library, with a configuration
// function written in C++ that keeps the Fortran protocol, against the stand-in host.
#include <string.h>

#include "tests/support/config_function.h"
#include "tests/support/standin_fixture.h"

namespace {

// Holds the initial values and the table handle for one registration. setconfig() defines the
// rows, registers them and stores the handle in the block, where getvar() needs it; TearDown
// releases whatever handle is left in table.
class Config : public StandinTest {
  protected:
    void SetUp() override {
        StandinTest::SetUp();
        standin_write_descriptor(USRUTL_CUSRUTL, 2, 0, 4, 6);
        // The real elements get plain integer words as well: these tests compare the block word by
        // word and never read them as doubles.
        for (int64_t i = 1; i <= 4; ++i)
            element(5, i) = 1000 + i;
        for (int64_t i = 1; i <= 6; ++i)
            element(7, i) = 2000 + i;
    }
    void TearDown() override {
        // 0 means no table was made and -1 that the version did not match, so neither is released.
        // A test that releases the table itself sets table back to 0.
        if (table != 0 && table != -1) USRUTL_DELCONFIG(&table);
        StandinTest::TearDown();
    }
    // Registers rows (names packed as the host packs them) and makes the table current.
    int64_t setconfig(const std::vector<config_row>& rows, int64_t version, int64_t expected) {
        // Must precede the registration: it sets the rows and version the configuration function
        // answers with, and starts a new record of its calls.
        config_define(rows, version, packing());
        int64_t zero = 0, block = 11, address = config_function_address();
        table = USRUTL_SETCONFIG(&zero, &block, &address, &expected, ints, reals);
        // The by-name routines find their table through this word of the descriptor, so getvar()
        // depends on it.
        USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = table;
        return table;
    }
    // Copies all twelve words, the string words included, so that two snapshots show whether a
    // registration touched the block.
    std::vector<int64_t> block_words() const {
        std::vector<int64_t> w;
        for (int64_t i = 1; i <= 4; ++i)
            w.push_back(element(5, i));
        for (int64_t i = 1; i <= 6; ++i)
            w.push_back(element(7, i));
        for (int64_t i = 1; i <= 2; ++i)
            w.push_back(element(1, i));
        return w;
    }
    static int64_t getvar(const char* name, int64_t element) {
        return USRUTL_GETVAR(name, &element, (int64_t)strlen(name));
    }
    int64_t table = 0;
    int64_t ints[8] = {3, 99999999, 7, 0, 0, 0, 0, 0};
    // With K at 3, X takes the first three and R the fourth, 3.5; the others leave room for a
    // larger K.
    double reals[8] = {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5};
};

// K dimensions X; S is a Struct holding I and R; T is a text.
const std::vector<config_row> rows = {{"K", 0, -1, 0, 1},     {"X", 1, 0, 0, 1},
                                      {"SHAPE", 3, -1, 0, 3}, {"I", 0, -1, 1, 1},
                                      {"R", 1, -1, 1, 2},     {"TEXT", 2, -1, 0, 2}};

TEST_P(Config, RegistrationFollowsTheProtocolAndWritesNothingToTheBlock) {
    const std::vector<int64_t> before = block_words();
    const int64_t live = standin_get_stats().live_areas;
    ASSERT_GT(setconfig(rows, 0, 0), 0);
    EXPECT_EQ(config_calls(), config_protocol(6, false));
    EXPECT_EQ(block_words(), before);
    EXPECT_EQ(standin_get_stats().live_areas, live);
    // Slots: K, I (integers); X(0..2), R (reals); TEXT.
    EXPECT_EQ(getvar("K", 1), 1);
    EXPECT_EQ(getvar("I", 1), 2);
    EXPECT_EQ(getvar("X", 3), 3);
    EXPECT_EQ(getvar("X", 4), sentinel()); // K's initial value made 3 elements
    EXPECT_EQ(getvar("R", 1), 4);
    EXPECT_EQ(getvar("TEXT", 1), 1);
    EXPECT_EQ(getvar("SHAPE", 1), sentinel());
}

TEST_P(Config, AnExpectedVersionIsAskedFirst) {
    ASSERT_GT(setconfig(rows, 20240501, 20240501), 0);
    EXPECT_EQ(config_calls(), config_protocol(6, true));
}

TEST_P(Config, AVersionMismatchAnswersMinusOneAfterOneCall) {
    const std::vector<int64_t> before = block_words();
    EXPECT_EQ(setconfig(rows, 20240501, 20240502), -1);
    // The version question is the only call made; on a mismatch no row is asked for.
    EXPECT_EQ(config_calls(), (std::vector<config_call>{{0, 0}}));
    EXPECT_EQ(block_words(), before);
}

TEST_P(Config, AGivenTableIsRebuiltWithoutCallingTheFunction) {
    ASSERT_GT(setconfig(rows, 0, 0), 0);
    // Defined again only to empty the call record, so that anything recorded below comes from the
    // rebuild.
    config_define(rows, 0, packing());
    int64_t given = table, block = 11, address = config_function_address(), expected = 0;
    // X shrinks from three elements to two, so X(3) is gone and R moves from real 4 to real 3.
    ints[0] = 2; // K now makes 2 elements
    EXPECT_EQ(USRUTL_SETCONFIG(&given, &block, &address, &expected, ints, reals), table);
    EXPECT_TRUE(config_calls().empty());
    EXPECT_EQ(getvar("X", 3), sentinel());
    EXPECT_EQ(getvar("R", 1), 3);
}

// A value that names no live table asks for a new one; releasing it does nothing.
TEST_P(Config, ValuesThatNameNoLiveTableMakeANewTable) {
    config_define(rows, 0, packing());
    int64_t block = 11, address = config_function_address(), expected = 0;
    // The handle stays in a local and table goes back to 0 below, so TearDown does not release it
    // a second time.
    int64_t released = setconfig(rows, 0, 0);
    ASSERT_GT(released, 0);
    EXPECT_EQ(USRUTL_DELCONFIG(&released), 0);
    table = 0;
    for (int64_t bad : {int64_t{-1}, sentinel(), int64_t{0x5eed}, released}) {
        // Works on a copy, so the check below can tell that the caller's variable was not
        // overwritten with the new handle.
        int64_t given = bad;
        EXPECT_EQ(USRUTL_DELCONFIG(&given), 0);
        config_define(rows, 0, packing());
        int64_t made = USRUTL_SETCONFIG(&given, &block, &address, &expected, ints, reals);
        EXPECT_GT(made, 0);
        EXPECT_EQ(given, bad);
        EXPECT_EQ(config_calls(), config_protocol(6, false));
        // Released here because TearDown knows only the handle in table.
        USRUTL_DELCONFIG(&made);
    }
    // Without a function address there is nothing to ask for rows, and the answer is 0 rather than
    // the -1 of a version mismatch.
    int64_t zero = 0, no_function = 0;
    EXPECT_EQ(USRUTL_DELCONFIG(&zero), 0);
    EXPECT_EQ(USRUTL_SETCONFIG(&zero, &block, &no_function, &expected, ints, reals), 0);
}

TEST_P(Config, DelconfigLeavesTheCallersVariable) {
    ASSERT_GT(setconfig(rows, 0, 0), 0);
    int64_t t = table;
    EXPECT_EQ(USRUTL_DELCONFIG(&t), 0);
    EXPECT_EQ(t, table);
    // The variable still holds the old handle after the release, so it is cleared by hand to keep
    // TearDown from using it.
    table = 0;
}

STANDIN_INSTANTIATE(Config);

} // namespace
