/*
 * Gives the test fixture typed views of the recorded host calls and short ways to steer the hooks
 * and the allocator. SetUp copies the hooks in force, and the recorder_ functions forward to that
 * copy, so a test can reach them even after other hooks are set. The query methods filter the
 * recorder's single list by hook and keep the order of the calls.
 */
#include "tests/support/named_hooks.h"

#include <stdio.h>
#include <string.h>

namespace {

std::vector<int64_t> int_zeros;
std::vector<double> real_zeros;

// The recorder's hooks as it installed them at the start of the test.
host_hooks recorder;

} // namespace

int32_t recorder_size_query(int32_t table_id, int32_t code) {
    return recorder.size_query(table_id, code);
}
void recorder_slot_count_notice(int32_t table_id, int32_t kind, int32_t count) {
    recorder.slot_count_notice(table_id, kind, count);
}
void recorder_value_store(int32_t table_id, int32_t kind, int32_t slot, const void* value) {
    recorder.value_store(table_id, kind, slot, value);
}

void NamedHooksTest::SetUp() {
    vartab_suite::SetUp();
    // Must follow the base SetUp: a copy taken earlier would hold whichever hooks were in force
    // before it.
    recorder = *vartab_hooks();
}

void NamedHooksTest::set_size_answer(int32_t code, int32_t answer) {
    hook_recorder::answer(code, answer);
}

std::vector<size_query_call> NamedHooksTest::size_queries() {
    std::vector<size_query_call> out;
    for (const hook_recorder::call& c : hook_recorder::calls())
        if (c.what == hook_recorder::hook::size_query) out.push_back({c.table_id, c.code_or_kind});
    return out;
}

std::vector<slot_notice_call> NamedHooksTest::slot_notices() {
    std::vector<slot_notice_call> out;
    for (const hook_recorder::call& c : hook_recorder::calls())
        if (c.what == hook_recorder::hook::slot_count_notice)
            out.push_back({c.table_id, c.code_or_kind, c.number});
    return out;
}

std::vector<value_store_call> NamedHooksTest::value_stores() {
    std::vector<value_store_call> out;
    for (const hook_recorder::call& c : hook_recorder::calls()) {
        if (c.what != hook_recorder::hook::value_store) continue;
        // The text starts empty, so has_value is what tells a null value from an empty string.
        value_store_call v = {c.table_id, c.code_or_kind, c.number, c.has_value, ""};
        if (c.has_value) {
            char buf[64];
            if (c.code_or_kind == 0) {
                snprintf(buf, sizeof buf, "%d", c.int_value);
                v.value = buf;
            } else if (c.code_or_kind == 1) {
                double d;
                memcpy(&d, &c.real_bits, sizeof d);
                // Six significant digits keep expectations short: 0.1 reads as 0.1 here, but as
                // 0.10000000000000001 in the recorder's own texts.
                snprintf(buf, sizeof buf, "%g", d);
                v.value = buf;
            } else {
                v.value = c.text;
            }
        }
        out.push_back(v);
    }
    return out;
}

void NamedHooksTest::clear_records() {
    hook_recorder::clear();
}

int64_t NamedHooksTest::live_blocks() {
    return static_cast<int64_t>(checking_alloc::live_blocks());
}

void NamedHooksTest::fail_allocations_after(int64_t n) {
    // Here n counts the allocations that still succeed: 0 fails the next one, 3 fails the fourth,
    // and a negative n disarms.
    checking_alloc::fail_nth(n < 0 ? 0 : n + 1);
}

const int64_t* NamedHooksTest::ints(size_t n) {
    // One element more than asked keeps the pointer non-null for n = 0. The buffer only grows, and
    // growing may move it, so a pointer from an earlier call holds until a larger request.
    if (int_zeros.size() < n + 1) int_zeros.resize(n + 1, 0);
    return int_zeros.data();
}

const double* NamedHooksTest::reals(size_t n) {
    // Grows like the integer buffer, but separately, so calls to ints() do not disturb these
    // pointers.
    if (real_zeros.size() < n + 1) real_zeros.resize(n + 1, 0.0);
    return real_zeros.data();
}
