// One table of a model author's mistakes, each made by a real gfortran model (mistakes.f90),
// run against the production build and against the diagnostic build of the library (the same
// source, compiled once per build). Both builds answer alike; the diagnostic build writes the
// line of each case to standard error, and the production build writes nothing.
#include <string.h>

#include <string>

#include "tests/support/config_function.h"
#include "tests/support/standin_fixture.h"
#include "tests/support/stderr_capture.h"

extern "C" void mistak_(int64_t* icase, int64_t* irc, double* value);

namespace {

// Integers: NSEG; reals: TOUT, Z(3), FEED(3).T, then PRODUCT.X, LAST; strings: PHASE.
const std::vector<config_row> rows = {
    {"NSEG", 0, -1, 0, 1}, {"TOUT", 1, -1, 0, 2}, {"Z", 1, -2, 0, 1},
    {"FEED", 3, -2, 0, 1}, {"T", 1, -1, 1, 1},    {"PRODUCT", 3, -1, 0, 2},
    {"X", 1, -1, 1, 2},    {"LAST", 1, -1, 0, 2}, {"PHASE", 2, -1, 0, 2}};

constexpr int64_t reals_held = 8; // of 9 real slots: LAST lies beyond the block's array
constexpr int64_t sentinel_answer = INT64_MIN; // the table's stand-in for "the sentinel"

struct mistake {
    int64_t icase;
    int64_t answer;   // sentinel_answer for the host's sentinel
    double value;     // what VALUE holds afterwards (it starts at -8)
    const char* line; // the diagnostic line, "" for none; $S stands for the sentinel
};

const mistake mistakes[] = {
    {1, 0, 2.0, ""},
    {2, sentinel_answer, -8,
     "orcarutl: USRUTL_GET_REAL_PARAM('TOUTT', 1): no variable of that name; nearest declared: "
     "TOUT"},
    {3, sentinel_answer, -8,
     "orcarutl: USRUTL_GET_REAL_PARAM('tout', 1): no variable of that name: the name is in lower "
     "case; declared as 'TOUT'"},
    {4, sentinel_answer, -8,
     "orcarutl: USRUTL_GET_REAL_PARAM('TOUT    ', 1): no variable of that name: the name has "
     "trailing blanks; declared as 'TOUT'"},
    {5, sentinel_answer, -8,
     "orcarutl: USRUTL_GET_REAL_PARAM('NSEG', 1): NSEG is an Integer variable, not Real; use "
     "USRUTL_GET_INT_PARAM"},
    {6, 0, 3.0,
     "orcarutl: USRUTL_GET_REAL_PARAM('Z', 0): element 0 is at or below 0; the first element is "
     "used"},
    {7, sentinel_answer, -8,
     "orcarutl: USRUTL_GET_REAL_PARAM('Z', 4): element 4 is beyond the array Z (3 elements)"},
    {8, sentinel_answer, -8,
     "orcarutl: USRUTL_GET_REAL_PARAM('T', 5): element 5 is beyond the array FEED (3 elements)"},
    {9, sentinel_answer, -8,
     "orcarutl: USRUTL_GET_REAL_PARAM('LAST', 1): index 9 is beyond the block's real array (8 "
     "elements)"},
    {10, sentinel_answer, 1.5,
     "orcarutl: USRUTL_SET_REAL_PARAM('LAST', 1): index 9 is beyond the block's real array (8 "
     "elements)"},
    {11, sentinel_answer, -8,
     "orcarutl: USRUTL_GET_REAL_PARAM('TOUT', 1): no table registered for the block (descriptor "
     "word 10 holds $S)"},
    {12, sentinel_answer, -8,
     "orcarutl: USRUTL_GET_REAL_PARAM('PRODUCT', 1): PRODUCT is a structure; name one of its "
     "members"},
    {13, sentinel_answer, -8,
     "orcarutl: USRUTL_SET_INT_PARAM('NSEG', 1): 99999999 stands for no value and is not stored"},
    {14, sentinel_answer, -8,
     "orcarutl: USRUTL_SET_CHAR_PARAM('Z', 1): Z is a Real variable, not Char; use "
     "USRUTL_SET_REAL_PARAM"},
    {15, -5, -8,
     "orcarutl: USRUTL_GETINT(99): index 99 is beyond the block's integer array (1 "
     "elements)"},
    {16, 2, -8,
     "orcarutl: USRUTL_GETVAR('Z', -4): element -4 is at or below 0; the first element is used"},
    {17, sentinel_answer, -8,
     "orcarutl: USRUTL_GET_CHAR_PARAM('PHASEE', 1): no variable of that name; nearest declared: "
     "PHASE"},
    {18, sentinel_answer, -8,
     "orcarutl: USRUTL_SET_INT_PARAM('NSEG', 1): the value lies outside -2147483648..2147483647, "
     "what an Integer holds, and is not stored"},
};

class Mistakes : public StandinTest {
  protected:
    void SetUp() override {
        StandinTest::SetUp();
        standin_write_descriptor(USRUTL_CUSRUTL, 1, 0, 1, reals_held);
        config_define(rows, 0, packing());
        int64_t zero = 0, block = 1, address = config_function_address(), version = 0;
        int64_t ints[1] = {2};
        double reals[9] = {2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0};
        table = USRUTL_SETCONFIG(&zero, &block, &address, &version, ints, reals);
        ASSERT_GT(table, 0);
        USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = table;
        for (int64_t i = 1; i <= reals_held; i++)
            memcpy(&element(7, i), &reals[i - 1], sizeof(double));
        element(5, 1) = 2;
    }
    void TearDown() override {
        USRUTL_DELCONFIG(&table);
        StandinTest::TearDown();
    }
    int64_t table = 0;
};

TEST_P(Mistakes, EachAnswersAlikeAndTheDiagnosticBuildSaysWhy) {
    for (const mistake& m : mistakes) {
        SCOPED_TRACE("case " + std::to_string(m.icase));
        USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = m.icase == 11 ? sentinel() : table;
        int64_t icase = m.icase, irc = -77;
        double value = -8;
        const std::string printed = stderr_of([&] { mistak_(&icase, &irc, &value); });
        EXPECT_EQ(irc, m.answer == sentinel_answer ? sentinel() : m.answer);
        EXPECT_EQ(value, m.value);
#if defined(ORCARUTL_EXPECT_DIAGNOSTICS)
        std::string line = m.line;
        const size_t s = line.find("$S");
        if (s != std::string::npos) line.replace(s, 2, std::to_string(sentinel()));
        EXPECT_EQ(printed, line.empty() ? "" : line + "\n");
#else
        EXPECT_EQ(printed, "");
#endif
    }
}

STANDIN_INSTANTIATE(Mistakes);

} // namespace
