// A fixture for the table-level suites of registration and named lookup: it records what the
// table tells the host (size queries, slot-count notices, value stores), answers size queries
// from a small table, and counts the live blocks of the memory hooks, with a switch that makes
// allocations fail from a given one on. The recorders are the host hooks from the start of each
// test. Every test ends with no block leaked and the default
// host hooks back in place.
#ifndef ORCARUTL_TESTS_SUPPORT_NAMED_HOOKS_H
#define ORCARUTL_TESTS_SUPPORT_NAMED_HOOKS_H

#include <gtest/gtest.h>

#include <stdint.h>
#include <string>
#include <vector>

#include "vartab/vartab.h"

struct size_query_call {
    int32_t table_id;
    int32_t code;
    bool operator==(const size_query_call&) const = default;
};
struct slot_notice_call {
    int32_t table_id;
    int32_t kind;
    int32_t count;
    bool operator==(const slot_notice_call&) const = default;
};
struct value_store_call {
    int32_t table_id;
    int32_t kind;
    int32_t slot;
    bool has_value;
    std::string value; // the integer or real printed, or the text
    bool operator==(const value_store_call&) const = default;
};

int32_t recorder_size_query(int32_t table_id, int32_t code);
void recorder_slot_count_notice(int32_t table_id, int32_t kind, int32_t count);
void recorder_value_store(int32_t table_id, int32_t kind, int32_t slot, const void* value);

class NamedHooksTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Installs the three recorders as the host hooks.
    static void record_host();
    // The answer of the size query for a code (default 1; the packing query answers 1).
    static void set_size_answer(int32_t code, int32_t answer);
    static const std::vector<size_query_call>& size_queries();
    static const std::vector<slot_notice_call>& slot_notices();
    static const std::vector<value_store_call>& value_stores();
    static void clear_records();
    // Blocks obtained through the memory hooks and not yet released.
    static int64_t live_blocks();
    // From the n-th further allocation on (0 = the next), alloc answers 0; -1 turns it off.
    static void fail_allocations_after(int64_t n);
    // Zero-filled value arrays of n entries for a registration.
    static const int64_t* ints(size_t n);
    static const double* reals(size_t n);
};

#endif
