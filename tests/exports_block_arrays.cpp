// Indexed access to the block's integer, real and subroutine arrays.
#include <string.h>

#include "tests/support/standin_fixture.h"

namespace {

// Gives each test a block with four integers, two reals, three subroutine words and no strings.
// The elements all hold different values, so a read from the wrong array or one element off shows
// up as a wrong number.
class BlockArrays : public StandinTest {
  protected:
    void SetUp() override {
        StandinTest::SetUp();
        // The counts go in as strings, subroutines, integers, reals. element() then takes 5 for
        // integers, 3 for subroutines and 7 for reals, with elements numbered from 1.
        standin_write_descriptor(USRUTL_CUSRUTL, 0, 3, 4, 2);
        for (int64_t i = 1; i <= 4; i++)
            element(5, i) = 100 + i;
        for (int64_t i = 1; i <= 3; i++)
            element(3, i) = 500 + i;
        double r[2] = {1.5, -2.25};
        // element() yields an integer word, so the reals are copied in as bytes; an assignment
        // would turn 1.5 into the integer 1.
        memcpy(&element(7, 1), r, sizeof r);
    }
};

TEST_P(BlockArrays, CountsCopyTheDescriptorWords) {
    // Starts at a value no count has. Successive answers differ (4, 2, 3, 0), so a routine that
    // left n alone would fail too.
    int64_t n = -5;
    USRUTL_NUMINTS(&n);
    EXPECT_EQ(n, 4);
    USRUTL_NUMREALS(&n);
    EXPECT_EQ(n, 2);
    USRUTL_NUMSUBS(&n);
    EXPECT_EQ(n, 3);
    USRUTL_NUMSTR(&n);
    EXPECT_EQ(n, 0);
}

TEST_P(BlockArrays, ValidIndicesReachTheirWords) {
    for (int64_t i = 1; i <= 4; i++) {
        int64_t v = 0;
        USRUTL_GETINT(&i, &v);
        EXPECT_EQ(v, 100 + i);
    }
    for (int64_t i = 1; i <= 3; i++) {
        int64_t e = 0;
        USRUTL_GETSUB(&i, &e);
        EXPECT_EQ(e, 500 + i);
    }
    int64_t i = 2;
    double r = 0;
    USRUTL_GETREAL(&i, &r);
    EXPECT_EQ(r, -2.25);
}

TEST_P(BlockArrays, SettersWriteOnlyTheirElement) {
    int64_t i = 4, v = -77;
    USRUTL_SETINT(&i, &v);
    EXPECT_EQ(element(5, 4), -77);
    EXPECT_EQ(element(5, 3), 103);
    i = 1;
    double r = 9.0;
    USRUTL_SETREAL(&i, &r);
    double back[2];
    memcpy(back, &element(7, 1), sizeof back);
    EXPECT_EQ(back[0], 9.0);
    EXPECT_EQ(back[1], -2.25);
}

TEST_P(BlockArrays, RealsTravelAsBitPatterns) {
    // In order: a quiet NaN with a payload, a signalling NaN with the sign set, negative zero and
    // the smallest subnormal.
    const uint64_t patterns[] = {0x7FF8000000000123ULL, 0xFFF0000000000001ULL,
                                 0x8000000000000000ULL, 0x0000000000000001ULL};
    for (uint64_t bits : patterns) {
        double in, out = 0;
        memcpy(&in, &bits, 8);
        int64_t i = 2;
        USRUTL_SETREAL(&i, &in);
        USRUTL_GETREAL(&i, &out);
        // Compared as integers because a NaN equals nothing, itself included, and -0.0 equals 0.0.
        uint64_t got;
        memcpy(&got, &out, 8);
        EXPECT_EQ(got, bits);
    }
}

// Indices outside 1..count: getters keep the output, setters change nothing, GETSUB gives 0.
TEST_P(BlockArrays, IndicesOutsideTheArrayAreAnsweredQuietly) {
    // 5 is one past the four integers, the longest array here, so it is outside all three. The two
    // extremes could overflow in index arithmetic done ahead of the range check.
    const int64_t outside[] = {0, -1, 5, INT64_MIN, INT64_MAX};
    for (int64_t bad : outside) {
        int64_t i = bad, v = 4242;
        USRUTL_GETINT(&i, &v);
        EXPECT_EQ(v, 4242) << bad;
        double r = 3.5;
        USRUTL_GETREAL(&i, &r);
        EXPECT_EQ(r, 3.5) << bad;
        int64_t e = 99;
        USRUTL_GETSUB(&i, &e);
        EXPECT_EQ(e, 0) << bad;
        int64_t w = -1;
        double wr = -1;
        USRUTL_SETINT(&i, &w);
        USRUTL_SETREAL(&i, &wr);
    }
    for (int64_t i = 1; i <= 4; i++)
        EXPECT_EQ(element(5, i), 100 + i);
    double r[2];
    memcpy(r, &element(7, 1), sizeof r);
    EXPECT_EQ(r[0], 1.5);
    EXPECT_EQ(r[1], -2.25);
}

TEST_P(BlockArrays, NegativeCountsHoldNoElement) {
    // The word constants count from 1 and the C++ array from 0, hence the - 1.
    USRUTL_CUSRUTL[USRUTL_INT_COUNT_WORD - 1] = -3;
    USRUTL_CUSRUTL[USRUTL_SUB_COUNT_WORD - 1] = -1;
    int64_t i = 1, v = 11, e = 12;
    USRUTL_GETINT(&i, &v);
    USRUTL_GETSUB(&i, &e);
    EXPECT_EQ(v, 11);
    EXPECT_EQ(e, 0);
}

// A plex base that would put an element below plex word 1 reads as out of range.
TEST_P(BlockArrays, ElementsBelowThePlexAreOutOfRange) {
    // Index 2 is within the count of 4, so the count check alone lets it pass; it is the base of
    // -10 that puts the element below word 1.
    USRUTL_CUSRUTL[USRUTL_INT_BASE_WORD - 1] = -10;
    USRUTL_CUSRUTL[USRUTL_SUB_BASE_WORD - 1] = INT64_MIN;
    int64_t i = 2, v = 11, e = 12;
    USRUTL_GETINT(&i, &v);
    USRUTL_SETINT(&i, &v);
    USRUTL_GETSUB(&i, &e);
    EXPECT_EQ(v, 11);
    EXPECT_EQ(e, 0);
}

STANDIN_INSTANTIATE(BlockArrays);

class EmptyDescriptor : public StandinTest {};

TEST_P(EmptyDescriptor, ZeroDescriptorAnswersZeroAndKeepsOutputs) {
    int64_t n = 7;
    USRUTL_NUMINTS(&n);
    EXPECT_EQ(n, 0);
    USRUTL_NUMREALS(&n);
    EXPECT_EQ(n, 0);
    USRUTL_NUMSUBS(&n);
    EXPECT_EQ(n, 0);
    USRUTL_NUMSTR(&n);
    EXPECT_EQ(n, 0);
    // Index 1 is the first valid one in a filled block, but with a count of 0 it is already out of
    // range.
    int64_t i = 1, v = 31, e = 32;
    USRUTL_GETINT(&i, &v);
    USRUTL_GETSUB(&i, &e);
    EXPECT_EQ(v, 31);
    EXPECT_EQ(e, 0);
}

STANDIN_INSTANTIATE(EmptyDescriptor);

} // namespace
