// Host queries: packing, components, inlet and outlet counts by kind, and the Excel text.
#include <string>
#include <vector>

#include "tests/support/standin_fixture.h"

namespace {

constexpr int64_t untouched = 0x0123456789ABCDEFLL;
// "HEAT" packed in integer order: a type word of another form that must not match.
constexpr int64_t heat_integer_order = 0x2020202048454154LL;

class HostQueries : public StandinTest {
  protected:
    static int64_t symsiz(int64_t block, int64_t code) { return USRUTL_SYMSIZ(&block, &code); }
    static int64_t material() { return standin_make_port(STANDIN_TYPE_MATERIAL); }
    static int64_t heat() { return standin_make_port(STANDIN_TYPE_HEAT); }
    static int64_t work() { return standin_make_port(STANDIN_TYPE_WORK); }
};

TEST_P(HostQueries, PackingAndComponentsNeedNoBlock) {
    DMS_NCOMP[0] = 11;
    for (int64_t block : {(int64_t)0, (int64_t)-1, INT64_MAX, sentinel()}) {
        EXPECT_EQ(symsiz(block, -50), packing());
        EXPECT_EQ(symsiz(block, -2), 11);
    }
}

struct code_case {
    int64_t code, answer;
};

TEST_P(HostQueries, PortCountsByKind) {
    const int64_t in[] = {material(), material(), heat()};
    const int64_t out[] = {material(), material(), work(), heat(), work()};
    int64_t b = standin_make_block(3, in, 1, 5, out, 3);
    const code_case cases[] = {{-13, 3},  {-14, 2}, {-15, 1},  {-16, 0},       {-23, 5}, {-24, 2},
                               {-25, 1},  {-26, 2}, {-1, -1},  {0, -1},        {-3, -1}, {-17, -1},
                               {-27, -1}, {1, -1},  {-51, -1}, {INT64_MIN, -1}};
    for (const code_case& c : cases)
        EXPECT_EQ(symsiz(b, c.code), c.answer) << c.code;
}

TEST_P(HostQueries, OnlyTheLastEntriesAreHeatAndWorkPorts) {
    // A heat port outside the last m entries is a material port as far as counts go.
    const int64_t in[] = {heat(), material()};
    int64_t b = standin_make_block(2, in, 1, 0, nullptr, 0);
    EXPECT_EQ(symsiz(b, -15), 0);
    EXPECT_EQ(symsiz(b, -14), 1);
    EXPECT_EQ(symsiz(b, -25), 0); // no outlets at all
}

TEST_P(HostQueries, TypeWordsCompareWholeInMemoryOrder) {
    const int64_t in[] = {standin_make_port(heat_integer_order), heat()};
    int64_t b = standin_make_block(2, in, 2, 0, nullptr, 0);
    EXPECT_EQ(symsiz(b, -15), 1);
    EXPECT_EQ(symsiz(b, -14), 0);
}

// The caller's block argument itself goes to DMS_LOCATM, as the host's identifier word.
TEST_P(HostQueries, TheBlockArgumentItselfIsLocated) {
    const int64_t in[] = {heat()};
    int64_t b = standin_make_block(1, in, 1, 0, nullptr, 0);
    for (int64_t code : {int64_t{-13}, int64_t{-1}}) {
        USRUTL_SYMSIZ(&b, &code);
        EXPECT_EQ(standin_get_stats().locatm_arg, &b) << code;
    }
}

// Answers to host records that make no sense: an unknown block answers -1, counts the host left
// negative are taken as 0, a heat and work count above the port count as the port count, and
// a port whose chain names nothing is not counted.
TEST_P(HostQueries, FaultyHostRecords) {
    EXPECT_EQ(symsiz(12345, -13), -1);
    EXPECT_EQ(symsiz(12345, -25), -1);

    const int64_t in[] = {heat(), work()};
    int64_t b = standin_make_block(2, in, 5, 0, nullptr, 0);
    EXPECT_EQ(symsiz(b, -14), 0);
    EXPECT_EQ(symsiz(b, -15), 1);
    EXPECT_EQ(symsiz(b, -16), 1);

    int64_t rec = standin_record(b);
    plex(rec + 21) = -2;
    EXPECT_EQ(symsiz(b, -14), 2);
    EXPECT_EQ(symsiz(b, -15), 0);
    plex(rec + 16) = -4;
    EXPECT_EQ(symsiz(b, -13), 0);
    EXPECT_EQ(symsiz(b, -14), 0);

    plex(rec + 16) = 2;
    plex(rec + 21) = 2;
    plex(standin_record(in[0]) + 8) = 0; // heat port's area handle names nothing
    plex(rec + 23 + 1) = 99999;          // work port's entry names no record
    EXPECT_EQ(symsiz(b, -15), 0);
    EXPECT_EQ(symsiz(b, -16), 0);
}

class Excel : public StandinTest {
  protected:
    void SetUp() override {
        StandinTest::SetUp();
        standin_write_descriptor(USRUTL_CUSRUTL, 0, 0, 0, 0);
    }
    static int64_t excel(std::vector<int64_t>* words) {
        int64_t len = -9;
        USRUTL_GETEXCEL(words->data(), &len);
        return len;
    }
};

TEST_P(Excel, TextAndItsFullyTrimmedLength) {
    struct {
        const char* text;
        int64_t length;
    } cases[] = {{"SHEET1!A1:B2", 12},
                 {"SHEET1      ", 6},
                 {"AB CD      ", 5},
                 {"            ", 0},
                 {"", 0}};
    for (auto c : cases) {
        std::string text = c.text;
        int64_t h = standin_set_excel(USRUTL_CUSRUTL, text.data(), (int64_t)text.size());
        std::vector<int64_t> words(4, untouched);
        EXPECT_EQ(excel(&words), c.length) << c.text;
        int64_t n = DMS_LENTHI(&h);
        for (int64_t k = 0; k < 4; k++)
            EXPECT_EQ(words[k], k < n ? plex(DMS_LOCATI(&h) + k) : untouched) << c.text;
    }
}

// Word 9 of the block descriptor itself is handed to the host, by reference.
TEST_P(Excel, WordNineItselfIsLocated) {
    standin_set_excel(USRUTL_CUSRUTL, "SHEET", 5);
    std::vector<int64_t> words(2, untouched);
    EXPECT_EQ(excel(&words), 5);
    EXPECT_EQ(standin_get_stats().locati_arg, &USRUTL_CUSRUTL[USRUTL_EXCEL_WORD - 1]);
    EXPECT_EQ(standin_get_stats().lenthi_arg, &USRUTL_CUSRUTL[USRUTL_EXCEL_WORD - 1]);
}

TEST_P(Excel, NoTextGivesLengthZeroAndKeepsTheWords) {
    for (int64_t h : {(int64_t)0, sentinel()}) {
        USRUTL_CUSRUTL[USRUTL_EXCEL_WORD - 1] = h;
        std::vector<int64_t> words(2, untouched);
        EXPECT_EQ(excel(&words), 0);
        EXPECT_EQ(words, std::vector<int64_t>(2, untouched));
    }
}

STANDIN_INSTANTIATE(HostQueries);
STANDIN_INSTANTIATE(Excel);

} // namespace
