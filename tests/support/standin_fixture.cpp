#include "tests/support/standin_fixture.h"

#include <string.h>

const std::vector<standin_setup>& standin_setups() {
    static const std::vector<standin_setup> setups = {
        {STANDIN_PACK_MEMORY, STANDIN_DEFAULT_SENTINEL, "MemoryOrder"},
        {STANDIN_PACK_INTEGER, STANDIN_DEFAULT_SENTINEL, "IntegerOrder"},
        {STANDIN_PACK_MEMORY, 7, "MemoryOrderSentinel7"},
        {STANDIN_PACK_INTEGER, -1, "IntegerOrderSentinelMinus1"},
    };
    return setups;
}

std::string standin_setup_name(const ::testing::TestParamInfo<standin_setup>& info) {
    return info.param.name;
}

void StandinTest::SetUp() {
    standin_reset(GetParam().packing, GetParam().sentinel, 3);
    memset(USRUTL_CUSRUTL, 0, sizeof USRUTL_CUSRUTL);
}

void StandinTest::TearDown() {
    EXPECT_EQ(standin_broken_guards(), 0);
}

std::vector<int64_t> StandinTest::pack(const std::string& text, size_t min_words) {
    // Rounds up to whole words of four characters: 5 characters give (5 + 3) / 4 = 2 words, and an
    // empty text gives 0 unless min_words asks for more.
    size_t n = (text.size() + 3) / 4;
    std::vector<int64_t> words(n < min_words ? min_words : n);
    standin_pack(text.data(), (int64_t)text.size(), words.data(), (int64_t)words.size());
    return words;
}

std::string StandinTest::area_text(int64_t handle) {
    int64_t n = DMS_LENTHI(&handle);
    std::string text((size_t)(4 * n), '?');
    // DMS_LOCATI answers a position counted from 1, while the C array starts at 0.
    if (n > 0) standin_unpack(&DMS_PLEX[DMS_LOCATI(&handle) - 1], n, text.data());
    return text;
}
