#include "tests/support/named_hooks.h"

#include <map>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

std::map<int32_t, int32_t> answers;
std::vector<size_query_call> queries;
std::vector<slot_notice_call> notices;
std::vector<value_store_call> stores;
int64_t live = 0;
int64_t fail_after = -1;
std::vector<int64_t> int_zeros;
std::vector<double> real_zeros;
host_hooks defaults;

// Blocks carry their size in front, so that a free with the wrong size is caught.
vartab_handle counting_alloc(int32_t size) {
    if (fail_after == 0) return 0;
    if (fail_after > 0) --fail_after;
    if (size < 0) return 0;
    char* p = static_cast<char*>(malloc(static_cast<size_t>(size) + 16));
    if (p == nullptr) return 0;
    memcpy(p, &size, sizeof size);
    ++live;
    return reinterpret_cast<vartab_handle>(p + 16);
}

void counting_free(vartab_handle block, int32_t size) {
    if (block == 0) return;
    char* p = reinterpret_cast<char*>(block) - 16;
    int32_t recorded = 0;
    memcpy(&recorded, p, sizeof recorded);
    EXPECT_EQ(recorded, size) << "free with another size than the block's";
    --live;
    free(p);
}

} // namespace

int32_t recorder_size_query(int32_t table_id, int32_t code) {
    queries.push_back({table_id, code});
    auto it = answers.find(code);
    return it == answers.end() ? 1 : it->second;
}

void recorder_slot_count_notice(int32_t table_id, int32_t kind, int32_t count) {
    notices.push_back({table_id, kind, count});
}

void recorder_value_store(int32_t table_id, int32_t kind, int32_t slot, const void* value) {
    value_store_call c = {table_id, kind, slot, value != nullptr, ""};
    if (value != nullptr) {
        char buf[64];
        if (kind == 0) {
            int32_t v;
            memcpy(&v, value, sizeof v);
            snprintf(buf, sizeof buf, "%d", v);
            c.value = buf;
        } else if (kind == 1) {
            double v;
            memcpy(&v, value, sizeof v);
            snprintf(buf, sizeof buf, "%g", v);
            c.value = buf;
        } else {
            c.value = static_cast<const char*>(value);
        }
    }
    stores.push_back(c);
}

void NamedHooksTest::SetUp() {
    defaults = *vartab_hooks();
    const vartab_memory_hooks memory = {counting_alloc, counting_free, nullptr, nullptr};
    vartab_set_memory_hooks(&memory);
    answers.clear();
    record_host();
    clear_records();
    live = 0;
    fail_after = -1;
}

void NamedHooksTest::TearDown() {
    EXPECT_EQ(live, 0) << "blocks leaked";
    const vartab_memory_hooks memory = {defaults.alloc, defaults.free, defaults.deref,
                                        defaults.realloc};
    vartab_set_memory_hooks(&memory);
    const vartab_host_callbacks host = {defaults.size_query, defaults.slot_count_notice,
                                        defaults.value_store};
    vartab_set_host_hooks(&host);
}

void NamedHooksTest::record_host() {
    const vartab_host_callbacks host = {recorder_size_query, recorder_slot_count_notice,
                                        recorder_value_store};
    vartab_set_host_hooks(&host);
}

void NamedHooksTest::set_size_answer(int32_t code, int32_t answer) {
    answers[code] = answer;
}
const std::vector<size_query_call>& NamedHooksTest::size_queries() {
    return queries;
}
const std::vector<slot_notice_call>& NamedHooksTest::slot_notices() {
    return notices;
}
const std::vector<value_store_call>& NamedHooksTest::value_stores() {
    return stores;
}

void NamedHooksTest::clear_records() {
    queries.clear();
    notices.clear();
    stores.clear();
}

int64_t NamedHooksTest::live_blocks() {
    return live;
}
void NamedHooksTest::fail_allocations_after(int64_t n) {
    fail_after = n;
}

const int64_t* NamedHooksTest::ints(size_t n) {
    if (int_zeros.size() < n + 1) int_zeros.resize(n + 1, 0);
    return int_zeros.data();
}

const double* NamedHooksTest::reals(size_t n) {
    if (real_zeros.size() < n + 1) real_zeros.resize(n + 1, 0.0);
    return real_zeros.data();
}
