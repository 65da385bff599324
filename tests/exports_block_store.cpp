// The three functions that tie a table to the current block, driven directly against the
// stand-in host. They are hidden in the shared library, so their source is compiled here; it
// reaches the block only through the library's exported routines.
#include <string.h>

#include <string>

#include "exports/block_store.cpp"
#include "exports/work_words.cpp"
#include "tests/support/standin_fixture.h"

namespace {

class BlockStore : public StandinTest {
  protected:
    void SetUp() override {
        StandinTest::SetUp();
        standin_write_descriptor(USRUTL_CUSRUTL, 2, 0, 2, 2);
        DMS_RGLOB[0] = -1.0e35;
        element(5, 1) = 5;
        element(5, 2) = 6;
        text1 = standin_set_string(USRUTL_CUSRUTL, 1, "kept", 4);
    }
    static double real_element(int64_t i) {
        double v;
        memcpy(&v, &element(7, i), sizeof v);
        return v;
    }
    int64_t text1 = 0;
};

TEST_P(BlockStore, SlotsGoToTheElementAfterThem) {
    const int32_t i = -7;
    const double r = 2.5;
    block_value_store(99, 0, 1, &i);
    block_value_store(99, 1, 0, &r);
    block_value_store(99, 2, 1, "Hello");
    EXPECT_EQ(element(5, 2), -7);
    EXPECT_EQ(real_element(1), 2.5);
    ASSERT_TRUE(usrutl_names_area(element(1, 2)));
    EXPECT_EQ(area_text(element(1, 2)), "Hello   ");
    EXPECT_EQ(DMS_LENTHI(&element(1, 2)), 2);
    block_value_store(99, 2, 1, "");
    EXPECT_EQ(DMS_LENTHI(&element(1, 2)), 0); // the empty text: an area of no words
}

TEST_P(BlockStore, TextsOfEveryLengthArePacked) {
    // 255 characters (the longest a by-name routine sets) and 1000 (only the authoring layer's)
    // take the stack and the heap road of the packing; both reach the block whole.
    for (size_t len : {size_t{255}, size_t{256}, size_t{1000}}) {
        std::string text(len, 'x');
        text[0] = 'A';
        text[len - 1] = 'Z';
        block_value_store(99, 2, 0, text.c_str());
        const int64_t words = static_cast<int64_t>((len + 3) / 4);
        ASSERT_EQ(DMS_LENTHI(&element(1, 1)), words) << len;
        EXPECT_EQ(area_text(element(1, 1)), text + std::string(4 * words - len, ' ')) << len;
    }
}

TEST_P(BlockStore, NoValueClearsTheElement) {
    const int64_t frees = standin_get_stats().free_calls;
    block_value_store(1, 0, 0, nullptr);
    block_value_store(1, 1, 1, nullptr);
    block_value_store(1, 2, 0, nullptr);
    EXPECT_EQ(element(5, 1), sentinel());
    EXPECT_EQ(real_element(2), -1.0e35);
    EXPECT_EQ(element(1, 1), sentinel());
    EXPECT_EQ(standin_get_stats().free_calls, frees + 1);
    block_value_store(1, 2, 0, nullptr); // already clear: nothing more to release
    EXPECT_EQ(standin_get_stats().free_calls, frees + 1);
}

TEST_P(BlockStore, OtherKindsAndElementsOutsideTheArraysChangeNothing) {
    const int64_t ints[2] = {element(5, 1), element(5, 2)};
    const int32_t i = 1;
    block_value_store(1, -1, 0, nullptr); // what the authoring layer's commit sends
    block_value_store(1, 3, 0, nullptr);
    block_value_store(1, 7, 0, &i);
    block_value_store(1, 0, 2, nullptr);
    block_value_store(1, 0, 2, &i);
    block_value_store(1, 0, -1, nullptr);
    block_clear_value(0, 0);
    block_clear_value(2, 3);
    block_clear_value(-1, 1);
    EXPECT_EQ(element(1, 1), text1);
    EXPECT_EQ(area_text(text1), "kept");
    EXPECT_EQ(element(5, 1), ints[0]);
    EXPECT_EQ(element(5, 2), ints[1]);
}

TEST_P(BlockStore, SizeQueriesAreTheHostsAnswers) {
    const int64_t heat = standin_make_port(STANDIN_TYPE_HEAT);
    const int64_t inlets[3] = {standin_make_port(STANDIN_TYPE_MATERIAL),
                               standin_make_port(STANDIN_TYPE_MATERIAL), heat};
    const int64_t block = standin_make_block(3, inlets, 1, 0, nullptr, 0);
    const int32_t id = static_cast<int32_t>(block);
    EXPECT_EQ(block_size_query(0, -50), packing());
    EXPECT_EQ(block_size_query(0, -2), 3);
    EXPECT_EQ(block_size_query(id, -13), 3);
    EXPECT_EQ(block_size_query(id, -14), 2);
    EXPECT_EQ(block_size_query(id, -15), 1);
    EXPECT_EQ(block_size_query(id, -1), -1);
}

STANDIN_INSTANTIATE(BlockStore);

} // namespace
