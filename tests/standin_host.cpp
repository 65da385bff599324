// The stand-in host keeps the promises the library relies on: areas that resize and move,
// handles that never equal the sentinel, character moves that honour the packing.
#include <string.h>

#include <string>
#include <vector>

#include "tests/support/standin_fixture.h"

namespace {

class StandinHost : public StandinTest {};

TEST_P(StandinHost, ResizeMovesTheAreaAndKeepsItsWords) {
    int64_t loc = 0;
    int64_t h = standin_make_area(2, &loc);
    plex(loc) = 11;
    plex(loc + 1) = 22;
    int64_t n = 3, moved = 0;
    DMS_RALOCI(&h, &n, &moved);
    EXPECT_NE(moved, loc);
    EXPECT_EQ(DMS_LOCATI(&h), moved);
    EXPECT_EQ(DMS_LENTHI(&h), 3);
    EXPECT_EQ(plex(moved), 11);
    EXPECT_EQ(plex(moved + 1), 22);
    EXPECT_EQ(plex(loc), STANDIN_POISON);
    EXPECT_EQ(standin_get_stats().realloc_calls, 1);
}

TEST_P(StandinHost, NoAreaForZeroSentinelOrUnknownHandles) {
    for (int i = 0; i < 10; i++)
        EXPECT_NE(standin_make_area(1, nullptr), sentinel());
    for (int64_t h : {(int64_t)0, sentinel(), (int64_t)1 << 40}) {
        EXPECT_EQ(DMS_LOCATI(&h), 0);
        EXPECT_EQ(DMS_LENTHI(&h), 0);
    }
}

TEST_P(StandinHost, MoveByteFollowsThePacking) {
    int64_t word = 0, dst = 0x2020202020202020LL;
    int64_t low = packing(), two = 2;
    word = 'Q'; // one character as the word's value: at the low-byte position
    DMS_MVBYT(&word, &low, &dst, &two);
    std::vector<int64_t> expect = pack(" Q");
    EXPECT_EQ(dst, expect[0]);
}

TEST_P(StandinHost, FreedAreasNameNothing) {
    int64_t h = standin_make_area(4, nullptr);
    EXPECT_EQ(standin_get_stats().live_areas, 1);
    DMS_ATFREE(&h);
    EXPECT_EQ(DMS_LENTHI(&h), 0);
    EXPECT_EQ(standin_get_stats().live_areas, 0);
}

// A count of words far beyond the text still fills the text from the words, up to its length.
TEST_P(StandinHost, UnpackingAnyWordCountFillsOnlyTheText) {
    std::vector<int64_t> words = pack("ABCD");
    char text[4] = {'#', '#', '#', '#'};
    int64_t work = 0;
    for (int64_t n : {int64_t{1} << 62, INT64_MAX}) {
        DMS_INT2CS(&n, words.data(), &work, text, 4);
        EXPECT_EQ(std::string(text, 4), "ABCD") << n;
    }
}

// Handles skip the sentinel, also when it is the last handle the area table holds.
TEST_P(StandinHost, HandlesStayWithinTheAreaTable) {
    standin_reset(packing(), STANDIN_MAX_AREAS - 1, 3);
    int64_t last = 0;
    for (int64_t h = standin_make_area(0, nullptr); h != 0; h = standin_make_area(0, nullptr)) {
        ASSERT_LT(h, STANDIN_MAX_AREAS);
        ASSERT_NE(h, sentinel());
        last = h;
    }
    EXPECT_EQ(last, STANDIN_MAX_AREAS - 2);
}

STANDIN_INSTANTIATE(StandinHost);

} // namespace
