// A GoogleTest fixture over the stand-in host: every test starts from a reset plex and a zero
// block descriptor, and runs once for each host setup (both packings, two sentinels). Tests
// learn the sentinel and the packing only through the commons, as the library does.
#ifndef ORCARUTL_TESTS_SUPPORT_STANDIN_FIXTURE_H
#define ORCARUTL_TESTS_SUPPORT_STANDIN_FIXTURE_H

#include <gtest/gtest.h>

#include <stdint.h>
#include <string>
#include <vector>

#include "host/standin/standin.h"
#include "include/orcarutl/usrutl.h"

struct standin_setup {
    int64_t packing;
    int64_t sentinel;
    const char* name;
};

// The host setups every suite runs under.
const std::vector<standin_setup>& standin_setups();
std::string standin_setup_name(const ::testing::TestParamInfo<standin_setup>& info);

class StandinTest : public ::testing::TestWithParam<standin_setup> {
  protected:
    void SetUp() override;
    // No test may leave a write past the end of an area or run behind it.
    void TearDown() override;

    static int64_t sentinel() { return DMS_GLOBAL[DMS_GLOBAL_SENTINEL_WORD - 1]; }
    static int64_t packing() { return DMS_GLOBAL[DMS_GLOBAL_LOWBYTE_WORD - 1]; }
    // Plex word w (from 1).
    static int64_t& plex(int64_t w) { return DMS_PLEX[w - 1]; }
    // Element i of the block array whose count is descriptor word count_word (1, 3, 5, 7).
    static int64_t& element(int count_word, int64_t i) {
        return plex(USRUTL_CUSRUTL[count_word] + i - 1);
    }
    // text packed into ceil(len/4) words (at least min_words) under the packing in force.
    static std::vector<int64_t> pack(const std::string& text, size_t min_words = 0);
    // The characters of an area, 4 per word.
    static std::string area_text(int64_t handle);
};

#define STANDIN_INSTANTIATE(suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(Hosts, suite, ::testing::ValuesIn(standin_setups()),                  \
                             standin_setup_name)

#endif
