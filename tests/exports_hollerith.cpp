// Conversions between character variables and Hollerith strings, under both packings.
#include <string>
#include <vector>

#include "tests/support/standin_fixture.h"

namespace {

constexpr int64_t blank = 0x2020202020202020LL;
constexpr int64_t untouched = 0x0123456789ABCDEFLL;

class Hollerith : public StandinTest {
  protected:
    static std::vector<int64_t> chartoh(const std::string& text, int64_t nwords) {
        std::vector<int64_t> words((size_t)(nwords > 0 ? nwords : 0) + 1, untouched);
        USRUTL_CHARTOH(text.data(), words.data(), &nwords, (int64_t)text.size());
        return words;
    }
    static std::string htochar(std::vector<int64_t> words, int64_t first, int64_t last,
                               size_t len) {
        std::string text(len, '#');
        USRUTL_HTOCHAR(words.data(), &last, &first, text.data(), (int64_t)len);
        return text;
    }
};

struct chartoh_case {
    const char* text;
    int64_t nwords;
    const char* stored; // the text the words then hold, blank padded
};

TEST_P(Hollerith, CharToHPacksAndPadsWithBlanks) {
    const chartoh_case cases[] = {
        {"ABCDE", 3, "ABCDE       "},          // word 2 is E and blanks, word 3 the blank word
        {"ABCDEFGHIJ", 2, "ABCDEFGH"},         // characters past 4 * nwords are dropped
        {"", 2, "        "},                   // an empty text leaves blank words
        {"AB  ", 1, "AB  "},                   // trailing blanks are copied as they are
        {"\xFF\x80z\x01", 1, "\xFF\x80z\x01"}, // bytes above 127 keep their code
    };
    for (const chartoh_case& c : cases) {
        std::vector<int64_t> words = chartoh(c.text, c.nwords);
        std::vector<int64_t> expect = pack(c.stored);
        expect.push_back(untouched);
        EXPECT_EQ(words, expect) << c.text;
    }
}

TEST_P(Hollerith, CharToHWithNoWordsWritesNothing) {
    for (int64_t n : {0, -1, -100}) {
        int64_t word = untouched;
        USRUTL_CHARTOH("ABCD", &word, &n, 4);
        EXPECT_EQ(word, untouched) << n;
    }
}

TEST_P(Hollerith, WordsOfBothPackingsAreTheDocumentedIntegers) {
    std::vector<int64_t> w = chartoh("HEAT", 1);
    if (packing() == STANDIN_PACK_INTEGER)
        EXPECT_EQ(w[0], 0x2020202048454154LL);
    else
        EXPECT_EQ(w[0], 0x2020202054414548LL);
    EXPECT_EQ(chartoh("", 1)[0], blank);
}

TEST_P(Hollerith, HToCharUnpacksTheChosenWords) {
    std::vector<int64_t> words = pack("ABCDEFGHIJKL");
    EXPECT_EQ(htochar(words, 1, 3, 12), "ABCDEFGHIJKL");
    EXPECT_EQ(htochar(words, 3, 3, 4), "IJKL");
    EXPECT_EQ(htochar(words, 2, 3, 5), "EFGHI");
    // The host fills the positions the words do not reach (the stand-in with blanks).
    EXPECT_EQ(htochar(words, 2, 2, 6), "EFGH  ");
}

TEST_P(Hollerith, HToCharWithoutWordsHandsTheHostNoWords) {
    std::vector<int64_t> words = pack("ABCD");
    EXPECT_EQ(htochar(words, 2, 1, 4), "    "); // last before first
    EXPECT_EQ(htochar(words, 0, 1, 4), "    "); // first below 1
    EXPECT_EQ(htochar(words, INT64_MIN, INT64_MAX, 4), "    ");
}

TEST_P(Hollerith, RoundTripKeepsEveryByte) {
    std::string all;
    for (int c = 1; c < 256; c++)
        all += (char)c;
    int64_t n = (int64_t)(all.size() + 3) / 4;
    std::vector<int64_t> words = chartoh(all, n);
    words.pop_back();
    EXPECT_EQ(htochar(words, 1, n, all.size()), all);
}

STANDIN_INSTANTIATE(Hollerith);

} // namespace
