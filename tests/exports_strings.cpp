// String parameters: reading and writing Hollerith strings, character variables and byte
// strings through the block's string array, with the host's areas allocated, reused and
// resized as the word count asks.
#include <string.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "tests/support/standin_fixture.h"

namespace {

constexpr int64_t untouched = 0x0123456789ABCDEFLL;

class Strings : public StandinTest {
  protected:
    void SetUp() override {
        StandinTest::SetUp();
        standin_write_descriptor(USRUTL_CUSRUTL, 3, 0, 0, 0);
    }
    static int64_t& handle(int64_t i) { return element(1, i); }
    static void set(int64_t i, const std::string& text) {
        int64_t len = (int64_t)text.size();
        USRUTL_SETCSTR(&i, text.data(), &len, len);
    }
    static int64_t stored_length(int64_t i) {
        int64_t limit = 0, len = -9, word = untouched;
        USRUTL_GETHSTR(&i, &word, &limit, &len);
        EXPECT_EQ(word, untouched);
        return len;
    }
    // GETCSTR into a buffer of 12 '#'; answers the buffer, and the length through len.
    static std::string getc(int64_t i, int64_t limit, int64_t* len) {
        std::string text(12, '#');
        USRUTL_GETCSTR(&i, text.data(), &limit, len, (int64_t)text.size());
        return text;
    }
};

struct length_case {
    const char* text;
    int64_t stored; // last-word trim
    int64_t chars;  // full trim of GETCSTR with a limit of 12
    int64_t words;
};

TEST_P(Strings, TrimRulesOfStoredTexts) {
    const length_case cases[] = {
        {"ABCDE  ", 5, 5, 2},                 // blanks ending the last word do not count
        {"ABCD    ", 8, 4, 2},                // an all-blank last word counts in full
        {"A   B", 5, 5, 2},                   // blanks in earlier words count
        {"ABCD", 4, 4, 1},     {"", 0, 0, 0}, // an area of no words holds the empty string
        {" ", 4, 0, 1},
    };
    for (const length_case& c : cases) {
        set(1, c.text);
        int64_t h = handle(1);
        EXPECT_EQ(DMS_LENTHI(&h), c.words) << c.text;
        EXPECT_EQ(stored_length(1), c.stored) << c.text;
        int64_t len = -9;
        std::string text = getc(1, 12, &len);
        EXPECT_EQ(len, c.chars) << c.text;
        EXPECT_EQ(text.substr(0, strlen(c.text)), c.text);
    }
}

TEST_P(Strings, CharacterLimitBoundsTheCopy) {
    set(2, "HELLO");
    int64_t len = 0;
    EXPECT_EQ(getc(2, 3, &len), "HEL#########");
    EXPECT_EQ(len, 3);
    // A limit past the area copies the area's 8 positions, trailing blanks and all.
    EXPECT_EQ(getc(2, 12, &len), "HELLO   ####");
    EXPECT_EQ(len, 5);
    // Limit 0 gives the stored length and copies nothing; a negative limit is taken as 0.
    for (int64_t limit : {(int64_t)0, (int64_t)-1, INT64_MIN}) {
        EXPECT_EQ(getc(2, limit, &len), std::string(12, '#'));
        EXPECT_EQ(len, 5);
    }
}

TEST_P(Strings, CharacterVariableLengthBoundsBothDirections) {
    set(1, "ABCDEFGH");
    // A limit beyond the caller's variable writes no further than its length.
    char text[8];
    memset(text, '#', sizeof text);
    int64_t i = 1, limit = 20, len = -1;
    USRUTL_GETCSTR(&i, text, &limit, &len, 4);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(std::string(text, 8), "ABCD####");
    // A length beyond the caller's variable stores blanks past its end.
    int64_t six = 6;
    USRUTL_SETCSTR(&i, "XYZ#####", &six, 3);
    EXPECT_EQ(stored_length(1), 8); // an all-blank last word counts in full
    int64_t twelve = 12;
    EXPECT_EQ(getc(1, twelve, &len).substr(0, 6), "XYZ   ");
    EXPECT_EQ(len, 3);
}

TEST_P(Strings, WordLimitBoundsTheCopyNotTheLength) {
    set(1, "ABCDEFGHIJ");
    int64_t h = handle(1), loc = DMS_LOCATI(&h);
    std::vector<int64_t> expect = {plex(loc), plex(loc + 1), plex(loc + 2)};
    struct {
        int64_t limit, copied;
    } cases[] = {{1, 1}, {3, 3}, {9, 3}, {0, 0}, {-2, 0}};
    for (auto c : cases) {
        std::vector<int64_t> words(5, untouched);
        int64_t i = 1, len = 0;
        USRUTL_GETHSTR(&i, words.data(), &c.limit, &len);
        EXPECT_EQ(len, 10);
        for (int64_t k = 0; k < 5; k++)
            EXPECT_EQ(words[k], k < c.copied ? expect[k] : untouched) << c.limit << " " << k;
    }
}

TEST_P(Strings, SetHStrRebuildsThePartOfTheLastWord) {
    std::vector<int64_t> words = pack("ABCDEXYZ");
    int64_t i = 1, len = 5;
    USRUTL_SETHSTR(&i, words.data(), &len);
    int64_t h = handle(1);
    ASSERT_EQ(DMS_LENTHI(&h), 2);
    int64_t loc = DMS_LOCATI(&h);
    EXPECT_EQ(plex(loc), words[0]);
    EXPECT_EQ(plex(loc + 1), pack("E")[0]);
    EXPECT_EQ(stored_length(1), 5);
}

TEST_P(Strings, SetHStrStoresWholeWords) {
    std::vector<int64_t> words = pack("ABCDEFGH");
    words[1] = untouched; // no text rules apply to whole words
    int64_t i = 3, len = 8;
    USRUTL_SETHSTR(&i, words.data(), &len);
    int64_t h = handle(3);
    EXPECT_EQ(plex(DMS_LOCATI(&h) + 1), untouched);
}

TEST_P(Strings, AreasAreAllocatedReusedAndResizedUnderOneHandle) {
    for (int64_t first : {(int64_t)0, sentinel()}) {
        handle(1) = first;
        standin_stats before = standin_get_stats();
        set(1, "ABCDEF");
        standin_stats after = standin_get_stats();
        EXPECT_EQ(after.alloc_calls, before.alloc_calls + 1);
        EXPECT_EQ(after.errtwo_seen, 1);
        EXPECT_EQ(after.vmm2_seen, 1);
        EXPECT_EQ(DMS_ERRTWO[DMS_ERRTWO_ALLOC_WORD - 1], 0);
        EXPECT_EQ(DMS_VMM2[DMS_VMM2_ALLOC_WORD - 1], 4);
        int64_t h = handle(1);
        ASSERT_TRUE(h != 0 && h != sentinel());
        int64_t loc = DMS_LOCATI(&h);

        set(1, "UVWXYZ"); // same word count: the area is reused in place
        EXPECT_EQ(DMS_LOCATI(&h), loc);
        EXPECT_EQ(area_text(h), "UVWXYZ  ");

        set(1, "ABCDEFGHIJKL"); // another word count: resized, same handle
        EXPECT_EQ(handle(1), h);
        EXPECT_EQ(area_text(h), "ABCDEFGHIJKL");
        set(1, "");
        EXPECT_EQ(DMS_LENTHI(&h), 0);
        EXPECT_EQ(stored_length(1), 0);
        after = standin_get_stats();
        EXPECT_EQ(after.alloc_calls, before.alloc_calls + 1);
        EXPECT_EQ(after.realloc_calls, before.realloc_calls + 2);
    }
}

TEST_P(Strings, SetCStrKeepsBytesOutsideTheCharacterPlaces) {
    set(1, "ABCDEFGH");
    int64_t h = handle(1), loc = DMS_LOCATI(&h);
    plex(loc) = untouched;
    set(1, "WXYZ1234"); // only the last word is written whole
    EXPECT_EQ(area_text(h), "WXYZ1234");
    // In both packings of a little-endian host the four places are the low 32 bits.
    EXPECT_EQ((uint64_t)plex(loc) >> 32, (uint64_t)untouched >> 32);
}

// Indices outside 1..count and negative lengths: nothing is read, written or allocated.
TEST_P(Strings, OutOfRangeChangesAndAllocatesNothing) {
    set(1, "KEEP");
    std::vector<int64_t> before = {handle(1), handle(2), handle(3)};
    int64_t h = handle(1);
    std::string kept = area_text(h);
    standin_stats stats = standin_get_stats();
    for (int64_t bad : {(int64_t)0, (int64_t)-1, (int64_t)4, INT64_MIN, INT64_MAX}) {
        EXPECT_EQ(stored_length(bad), 0) << bad;
        int64_t len = -9;
        EXPECT_EQ(getc(bad, 5, &len), std::string(12, '#'));
        EXPECT_EQ(len, 0);
        EXPECT_EQ(usrutl_get_str(bad > INT32_MAX || bad < INT32_MIN ? 0 : (int32_t)bad), nullptr);
        set(bad, "CHANGED");
        std::vector<int64_t> words = pack("CHANGED");
        int64_t n = 7;
        USRUTL_SETHSTR(&bad, words.data(), &n);
    }
    for (int64_t neg : {(int64_t)-1, (int64_t)-4, INT64_MIN}) {
        int64_t i = 1;
        USRUTL_SETCSTR(&i, "CHANGED", &neg, 7);
        std::vector<int64_t> words = pack("CHANGED");
        USRUTL_SETHSTR(&i, words.data(), &neg);
        i = 2; // an unset parameter gets no area either
        USRUTL_SETCSTR(&i, "CHANGED", &neg, 7);
    }
    EXPECT_EQ(before, (std::vector<int64_t>{handle(1), handle(2), handle(3)}));
    EXPECT_EQ(area_text(h), kept);
    EXPECT_EQ(standin_get_stats().alloc_calls, stats.alloc_calls);
    EXPECT_EQ(standin_get_stats().realloc_calls, stats.realloc_calls);
}

// When the host cannot give an area (here: the plex is full), nothing is written anywhere.
TEST_P(Strings, AreaTheHostCannotGiveIsNotWritten) {
    set(1, "ABCD");
    int64_t h = handle(1);
    ASSERT_NE(standin_make_area(STANDIN_PLEX_WORDS - 4000, nullptr), 0);
    while (standin_make_area(1, nullptr) != 0) {
    }
    set(1, "ABCDEFGHIJKL"); // the resize fails: the old area is left as it was
    EXPECT_EQ(handle(1), h);
    EXPECT_EQ(area_text(h), "ABCD");
    set(2, "ABCD"); // the allocation fails: the parameter stays without a string
    EXPECT_EQ(stored_length(2), 0);
    EXPECT_EQ(usrutl_get_str(2), nullptr);
}

TEST_P(Strings, UnsetParametersReadAsEmpty) {
    handle(2) = 0;
    for (int64_t i = 1; i <= 2; i++) {
        EXPECT_EQ(stored_length(i), 0);
        int64_t len = -9;
        EXPECT_EQ(getc(i, 4, &len), std::string(12, '#'));
        EXPECT_EQ(len, 0);
        EXPECT_EQ(usrutl_get_str_len((int32_t)i), 0);
        EXPECT_EQ(usrutl_get_str((int32_t)i), nullptr);
    }
}

TEST_P(Strings, ByteStringsForCCallers) {
    set(1, "HELLO");
    set(2, "AB  ");
    set(3, "");
    EXPECT_EQ(usrutl_get_str_len(1), 5);
    char* s = usrutl_get_str(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(memcmp(s, "HELLO", 6), 0);
    usrutl_free_str(s);
    s = usrutl_get_str(2);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "AB");
    usrutl_free_str(s);
    EXPECT_EQ(usrutl_get_str(3), nullptr);
    usrutl_free_str(nullptr);
}

// A buffer that cannot be allocated makes usrutl_get_str answer null. The child process runs
// under an address space limit that an 8 MB buffer breaks.
TEST_P(Strings, ByteStringIsNullWhenNoBufferCanBeHad) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator stops the process instead of failing";
#elif defined(_WIN32)
    GTEST_SKIP() << "POSIX only: a forked child under an address-space limit";
#else
    const int64_t nw = 1 << 21;
    int64_t loc = 0;
    handle(1) = standin_make_area(nw, &loc);
    memset(&plex(loc), 'A', (size_t)nw * 8);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        long pages = 0, rss = 0;
        FILE* f = fopen("/proc/self/statm", "r");
        if (!f || fscanf(f, "%ld %ld", &pages, &rss) != 2) _exit(2);
        fclose(f);
        rlimit lim = {};
        lim.rlim_cur = lim.rlim_max = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + (2 << 20);
        if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(3);
        char* s = usrutl_get_str(1);
        _exit(s == nullptr ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(usrutl_get_str_len(1), 4 * nw);
#endif
}

STANDIN_INSTANTIATE(Strings);

} // namespace
