// The nine by-name routines through the shared library: reads see the block's arrays, writes
// go through the table into them, and every failure answers the missing-value sentinel.
#include <math.h>
#include <string.h>

#include <string>

#include "tests/support/config_function.h"
#include "tests/support/standin_fixture.h"

namespace {

// Integers: NI, K; reals: RA, X(K elements), then in SHAPE (a Struct) R; texts: TXT, LABEL.
const std::vector<config_row> rows = {
    {"NI", 0, -1, 0, 1},  {"RA", 1, -1, 0, 1},    {"K", 0, -1, 0, 1},
    {"X", 1, 2, 0, 1},    {"SHAPE", 3, -1, 0, 3}, {"R", 1, -1, 1, 2},
    {"TXT", 2, -1, 0, 2}, {"LABEL", 2, -1, 0, 1}, {"LAST", 0, -1, 0, 2}};

class ByName : public StandinTest {
  protected:
    void SetUp() override {
        StandinTest::SetUp();
        standin_write_descriptor(USRUTL_CUSRUTL, 2, 0, 3, 7);
        DMS_RGLOB[0] = -1.0e30;
        config_define(rows, 0, packing());
        int64_t zero = 0, block = 3, address = config_function_address(), version = 0;
        int64_t ints[3] = {1, 4, 99999999};
        double reals[6] = {0.5, 10, 11, 12, 13, 2.5};
        table = USRUTL_SETCONFIG(&zero, &block, &address, &version, ints, reals);
        ASSERT_GT(table, 0);
        USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = table;
        for (int64_t i = 1; i <= 7; ++i)
            set_real(i, 100.0 + static_cast<double>(i));
    }
    void TearDown() override {
        USRUTL_DELCONFIG(&table);
        StandinTest::TearDown();
    }
    static double real_at(int64_t i) {
        double v;
        memcpy(&v, &element(7, i), sizeof v);
        return v;
    }
    static void set_real(int64_t i, double v) { memcpy(&element(7, i), &v, sizeof v); }
    static int64_t len(const std::string& s) { return static_cast<int64_t>(s.size()); }

    static int64_t getvar(const std::string& n, int64_t e = 1) {
        return USRUTL_GETVAR(n.data(), &e, len(n));
    }
    static int64_t get_real(const std::string& n, int64_t e, double* v) {
        return USRUTL_GET_REAL_PARAM(n.data(), &e, v, len(n));
    }
    static int64_t set_real_named(const std::string& n, int64_t e, double v) {
        return USRUTL_SET_REAL_PARAM(n.data(), &e, &v, len(n));
    }
    static int64_t get_int(const std::string& n, int64_t e, int64_t* v) {
        return USRUTL_GET_INT_PARAM(n.data(), &e, v, len(n));
    }
    static int64_t set_int(const std::string& n, int64_t e, int64_t v) {
        return USRUTL_SET_INT_PARAM(n.data(), &e, &v, len(n));
    }
    static int64_t set_char(const std::string& n, const std::string& text) {
        int64_t e = 1;
        return USRUTL_SET_CHAR_PARAM(n.data(), &e, text.data(), len(n), len(text));
    }
    static int64_t get_char(const std::string& n, char* text, int64_t text_len, int64_t* length) {
        int64_t e = 1;
        return USRUTL_GET_CHAR_PARAM(n.data(), &e, text, length, len(n), text_len);
    }
    static int64_t set_hchar(const std::string& n, int64_t* words, int64_t length) {
        int64_t e = 1;
        return USRUTL_SET_HCHAR_PARAM(n.data(), &e, words, &length, len(n));
    }
    static int64_t get_hchar(const std::string& n, int64_t* words, int64_t limit, int64_t* length) {
        int64_t e = 1;
        return USRUTL_GET_HCHAR_PARAM(n.data(), &e, words, &limit, length, len(n));
    }
    static std::string text_of(const std::string& n) {
        char buf[128];
        int64_t length = -1;
        if (get_char(n, buf, sizeof buf, &length) != 0) return "(sentinel)";
        return std::string(buf, static_cast<size_t>(length));
    }
    int64_t table = 0;
};

TEST_P(ByName, GetvarAnswersTheIndexInTheArrayOfTheKind) {
    EXPECT_EQ(getvar("NI"), 1);
    EXPECT_EQ(getvar("K"), 2);
    EXPECT_EQ(getvar("LAST"), 3); // the third integer in pre-order
    EXPECT_EQ(getvar("RA"), 1);
    EXPECT_EQ(getvar("X", 2), 3); // element 2 of the array after one real scalar
    EXPECT_EQ(getvar("R"), 6);
    EXPECT_EQ(getvar("TXT"), 1);
    EXPECT_EQ(getvar("LABEL"), 2);
}

TEST_P(ByName, ElementNumbersClampBelowAndScalarsIgnoreThem) {
    for (int64_t e : {int64_t{0}, int64_t{1}, int64_t{-4}})
        EXPECT_EQ(getvar("X", e), 2) << e;
    EXPECT_EQ(getvar("X", 4), 5);
    EXPECT_EQ(getvar("X", 5), sentinel());
    EXPECT_EQ(getvar("X", (int64_t{1} << 32) + 3), 4); // only the low 32 bits count
    EXPECT_EQ(getvar("RA", 77), 1);
}

TEST_P(ByName, NamesAreTakenExactly) {
    EXPECT_EQ(getvar("RA "), sentinel());
    EXPECT_EQ(getvar("ra"), sentinel());
    EXPECT_EQ(getvar(std::string("RA\0XYZ", 6)), 1);                      // up to a first NUL
    EXPECT_EQ(getvar(std::string("RA\0", 3) + std::string(250, 'Z')), 1); // in a long argument
    EXPECT_EQ(getvar("RA" + std::string(14, 'Z') + std::string(1, '\0')), sentinel());
    EXPECT_EQ(getvar(std::string(255, 'Q')), sentinel()); // within the limit: just not there
    int64_t e = 1;
    const std::string long_name = "RA" + std::string(300, ' ');
    EXPECT_EQ(USRUTL_GETVAR(long_name.data(), &e, 256), sentinel());
    EXPECT_EQ(USRUTL_GETVAR("RA", &e, -1), sentinel());
}

TEST_P(ByName, ReadsSeeTheBlockAndWritesGoThroughTheTable) {
    double v = 0;
    ASSERT_EQ(get_real("X", 3, &v), 0);
    EXPECT_EQ(v, 104.0); // the block's element 4, not the table's initial value
    const double nan_bits = -nan("0x5");
    ASSERT_EQ(set_real_named("X", 3, nan_bits), 0);
    EXPECT_EQ(memcmp(&element(7, 4), &nan_bits, 8), 0);
    ASSERT_EQ(get_real("X", 3, &v), 0);
    EXPECT_EQ(memcmp(&v, &nan_bits, 8), 0);
    int64_t i = 0;
    ASSERT_EQ(set_int("LAST", 1, 7), 0);
    ASSERT_EQ(get_int("LAST", 1, &i), 0);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(element(5, 3), 7);
}

TEST_P(ByName, NinetyNineMillionIsNoValueAndIsNotStored) {
    ASSERT_EQ(set_int("NI", 1, 5), 0);
    EXPECT_EQ(set_int("NI", 1, 99999999), sentinel());
    EXPECT_EQ(element(5, 1), 5);
    ASSERT_EQ(set_int("NI", 1, 6), 0);
    EXPECT_EQ(element(5, 1), 6);
}

TEST_P(ByName, ARoutineOfAnotherKindChangesNothing) {
    const int64_t before_int = element(5, 1);
    const double before_real = real_at(1);
    EXPECT_EQ(set_int("RA", 1, 3), sentinel());
    EXPECT_EQ(set_real_named("NI", 1, 3.0), sentinel());
    EXPECT_EQ(set_char("RA", "x"), sentinel());
    int64_t words[2] = {0, 0};
    EXPECT_EQ(set_hchar("NI", words, 4), sentinel());
    EXPECT_EQ(element(5, 1), before_int);
    EXPECT_EQ(real_at(1), before_real);
    double v = -3;
    int64_t i = -3, length = -3;
    char text[8] = "keep";
    EXPECT_EQ(get_real("NI", 1, &v), sentinel());
    EXPECT_EQ(get_int("RA", 1, &i), sentinel());
    EXPECT_EQ(get_char("RA", text, 4, &length), sentinel());
    EXPECT_EQ(get_hchar("NI", words, 2, &length), sentinel());
    EXPECT_EQ(v, -3);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(length, -3);
    EXPECT_STREQ(text, "keep");
    // The table still holds the real: a write of the right kind to another slot pushes only
    // that slot.
    ASSERT_EQ(set_real_named("R", 1, 9.0), 0);
    EXPECT_EQ(real_at(1), before_real);
    EXPECT_EQ(real_at(6), 9.0);
}

TEST_P(ByName, CharacterValuesKeepTheirBlanksAndReadByTheTrims) {
    ASSERT_EQ(set_char("TXT", "ABCD  "), 0);
    EXPECT_EQ(text_of("TXT"), "ABCD"); // full trim
    char text[3];
    int64_t length = -1;
    ASSERT_EQ(set_char("TXT", "HELLO"), 0);
    ASSERT_EQ(get_char("TXT", text, 3, &length), 0);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(std::string(text, 3), "HEL");
    ASSERT_EQ(get_char("TXT", text, 0, &length), 0); // a text of length 0: the length only
    EXPECT_EQ(length, 5);
    EXPECT_EQ(set_char("TXT", std::string(256, 'a')), sentinel());
    EXPECT_EQ(text_of("TXT"), "HELLO");
    ASSERT_EQ(set_char("TXT", std::string(255, 'b')), 0);
    EXPECT_EQ(text_of("TXT"), std::string(128, 'b')); // as far as the reader's text reaches
    ASSERT_EQ(set_char("LABEL", std::string("ab\0cd", 5)), 0);
    EXPECT_EQ(text_of("LABEL"), "ab");
}

TEST_P(ByName, HollerithValuesConvertAtMostTwentyWords) {
    std::vector<int64_t> words = pack(std::string(84, 'W') + "TAIL", 22);
    ASSERT_EQ(set_hchar("TXT", words.data(), 85), 0);
    EXPECT_EQ(text_of("TXT"), std::string(80, 'W'));
    words = pack("NINE CHARSXYZ");
    ASSERT_EQ(set_hchar("LABEL", words.data(), 9), 0);
    EXPECT_EQ(text_of("LABEL"), "NINE CHAR"); // the caller's length, not the words' tail
    int64_t length = -1;
    int64_t out[4] = {1, 2, 3, 4};
    ASSERT_EQ(get_hchar("LABEL", out, 3, &length), 0);
    EXPECT_EQ(length, 9);
    char first[13];
    standin_unpack(out, 3, first);
    EXPECT_EQ(std::string(first, 9), "NINE CHAR");
    EXPECT_EQ(out[3], 4);
    // A negative word limit copies nothing, as a limit of 0 does, and gives the length.
    int64_t none[1] = {42};
    ASSERT_EQ(get_hchar("LABEL", none, -2, &length), 0);
    EXPECT_EQ(length, 9);
    EXPECT_EQ(none[0], 42);
    // A length of 0 or less names no text.
    EXPECT_EQ(set_hchar("LABEL", words.data(), 0), sentinel());
    EXPECT_EQ(set_hchar("LABEL", words.data(), -5), sentinel());
    EXPECT_EQ(text_of("LABEL"), "NINE CHAR");
}

TEST_P(ByName, AnIntegerDimensioningAnArrayReshapesItAtTheHost) {
    // K (4) dimensions X: reals RA, X(4), R. K := 2 drops X's last two elements; R moves from
    // element 6 to 4, and the host's elements 5 and 6 are cleared to the real missing value.
    // The table's R already held 2.5; the block's 106 gives way all the same.
    ASSERT_EQ(set_real_named("R", 1, 2.5), 0);
    EXPECT_EQ(real_at(6), 2.5);
    ASSERT_EQ(set_int("K", 1, 2), 0);
    EXPECT_EQ(element(5, 2), 2);
    EXPECT_EQ(getvar("X", 3), sentinel());
    EXPECT_EQ(getvar("R"), 4);
    EXPECT_EQ(real_at(4), 2.5);
    EXPECT_EQ(real_at(5), -1.0e30);
    EXPECT_EQ(real_at(6), -1.0e30);
    EXPECT_EQ(real_at(2), 102.0); // the elements that stay were not pushed again
}

TEST_P(ByName, AStructureAnswersTheSentinelEverywhere) {
    double v = 0;
    int64_t i = 0, length = 0, words[2] = {0, 0};
    char text[4];
    EXPECT_EQ(getvar("SHAPE"), sentinel());
    EXPECT_EQ(getvar("X"), 2); // an array with its element number is the element
    EXPECT_EQ(get_real("SHAPE", 1, &v), sentinel());
    EXPECT_EQ(get_int("SHAPE", 1, &i), sentinel());
    EXPECT_EQ(get_char("SHAPE", text, 4, &length), sentinel());
    EXPECT_EQ(get_hchar("SHAPE", words, 2, &length), sentinel());
    EXPECT_EQ(set_real_named("SHAPE", 1, 1.0), sentinel());
    EXPECT_EQ(set_int("SHAPE", 1, 1), sentinel());
    EXPECT_EQ(set_char("SHAPE", "a"), sentinel());
    EXPECT_EQ(set_hchar("SHAPE", words, 4), sentinel());
    EXPECT_EQ(getvar("$TOP$"), sentinel());
}

TEST_P(ByName, BeyondTheBlockArrayReadsAndWritesAnswerTheSentinel) {
    USRUTL_CUSRUTL[USRUTL_REAL_COUNT_WORD - 1] =
        5; // the block now holds fewer reals than the table has slots: R is 6
    double v = -8;
    EXPECT_EQ(get_real("R", 1, &v), sentinel());
    EXPECT_EQ(v, -8);
    EXPECT_EQ(getvar("R"), 6); // the index itself is still answered
    // The write goes into the table, which the block cannot follow.
    EXPECT_EQ(set_real_named("R", 1, 9.0), sentinel());
    USRUTL_CUSRUTL[USRUTL_REAL_COUNT_WORD - 1] = 7;
    EXPECT_EQ(real_at(6), 106.0);
    EXPECT_EQ(set_real_named("R", 1, 9.0), 0); // a set delivers its own slot once it can
    EXPECT_EQ(real_at(6), 9.0);

    USRUTL_CUSRUTL[USRUTL_STRING_COUNT_WORD - 1] = 1; // LABEL is string 2
    int64_t length = -1, words[2] = {0, 0};
    char text[4];
    EXPECT_EQ(get_char("LABEL", text, 4, &length), sentinel());
    EXPECT_EQ(get_hchar("LABEL", words, 2, &length), sentinel());
    EXPECT_EQ(length, -1);
    EXPECT_EQ(set_char("LABEL", "AB"), sentinel());
    EXPECT_EQ(set_hchar("LABEL", words, 4), sentinel());
    EXPECT_EQ(set_char("TXT", "AB"), 0);
}

TEST_P(ByName, WithoutATableEveryRoutineAnswersTheSentinel) {
    for (int64_t none : {sentinel(), int64_t{0}, int64_t{-1}}) {
        USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = none;
        double v = -8;
        int64_t i = -8, length = -8, words[2] = {0, 0};
        char text[4] = "abc";
        EXPECT_EQ(getvar("RA"), sentinel());
        EXPECT_EQ(get_real("RA", 1, &v), sentinel());
        EXPECT_EQ(get_int("NI", 1, &i), sentinel());
        EXPECT_EQ(get_char("TXT", text, 3, &length), sentinel());
        EXPECT_EQ(get_hchar("TXT", words, 2, &length), sentinel());
        EXPECT_EQ(set_real_named("RA", 1, 1.0), sentinel());
        EXPECT_EQ(set_int("NI", 1, 1), sentinel());
        EXPECT_EQ(set_char("TXT", "a"), sentinel());
        // The Hollerith writer converts its words before it looks for the table.
        const int64_t unpacked = standin_get_stats().int2cs_calls;
        EXPECT_EQ(set_hchar("TXT", words, 4), sentinel());
        EXPECT_EQ(standin_get_stats().int2cs_calls, unpacked + 1);
        EXPECT_EQ(v, -8);
        EXPECT_EQ(i, -8);
        EXPECT_EQ(length, -8);
    }
}

STANDIN_INSTANTIATE(ByName);

} // namespace
