// The fixture of the registration and named-lookup suites: the checking allocator (plain and
// relocating, as the parameter) and the hook recorder installed for every test, with the
// recorded host calls as records that compare whole, and failure injection by count.
#ifndef ORCARUTL_TESTS_SUPPORT_NAMED_HOOKS_H
#define ORCARUTL_TESTS_SUPPORT_NAMED_HOOKS_H

#include <gtest/gtest.h>

#include <stdint.h>
#include <string>
#include <vector>

#include "tests/support/vartab_suite.h"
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
    std::string value; // the integer or real (%g) printed, or the text
    bool operator==(const value_store_call&) const = default;
};

// The recorder's three host hooks, for a registration that installs hooks of its own.
int32_t recorder_size_query(int32_t table_id, int32_t code);
void recorder_slot_count_notice(int32_t table_id, int32_t kind, int32_t count);
void recorder_value_store(int32_t table_id, int32_t kind, int32_t slot, const void* value);

class NamedHooksTest : public vartab_suite {
  protected:
    void SetUp() override;
    // The size query's answer for a code (1 unless set; the packing query answers 1 as well).
    static void set_size_answer(int32_t code, int32_t answer);
    static std::vector<size_query_call> size_queries();
    static std::vector<slot_notice_call> slot_notices();
    static std::vector<value_store_call> value_stores();
    static void clear_records();
    static int64_t live_blocks();
    // From the n-th further allocation on (0 = the next) one allocation fails; -1 disarms.
    static void fail_allocations_after(int64_t n);
    // Zero-filled value arrays of at least n entries for a registration.
    static const int64_t* ints(size_t n);
    static const double* reals(size_t n);
};

#define NAMED_SUITE(suite) VARTAB_SUITE_MODES(suite)

#endif
