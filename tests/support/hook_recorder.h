// A recorder of the three host hooks (size_query, slot_count_notice, value_store), for test
// suites that check the exact calls a table makes to its host.
//
// Installed, it replaces the three hooks through vartab_set_host_hooks and records every call
// with the value copied at call time. size_query answers 1 unless answer() set another count for
// the code. lines() gives the calls as texts, one per call:
//   "query <table> <code> -> <answer>"
//   "notice <table> <kind> <count>"
//   "store <table> <kind> <slot> <value>"   value: null | int | real as %.17g ("nan") | "text"
// so a suite can compare whole sequences: EXPECT_EQ(hook_recorder::lines(), (lines{...})).
//
// Use: hook_recorder::scope rec; ... ; hook_recorder::clear(); operate; check lines().
// uninstall (or the end of the scope) puts back the three hooks of before install.
#ifndef ORCARUTL_TESTS_SUPPORT_HOOK_RECORDER_H
#define ORCARUTL_TESTS_SUPPORT_HOOK_RECORDER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hook_recorder {

enum class hook { size_query, slot_count_notice, value_store };

struct call {
    hook what;
    int32_t table_id;
    int32_t code_or_kind; // size_query: the code; otherwise the value kind
    int32_t number;       // size_query: the answer; notice: the count; store: the slot index
    bool has_value;       // store: a non-null value
    int32_t int_value;    // store of kind 0
    uint64_t real_bits;   // store of kind 1: the double's bits
    std::string text;     // store of kind 2
};

using lines = std::vector<std::string>;

void install();
void uninstall();
void clear();

// size_query answers count for this code from now on (any table id).
void answer(int32_t code, int32_t count);

const std::vector<call>& calls();
lines text_lines();
// Only the calls of one hook, as texts.
lines text_lines(hook what);

// Called after each recorded call (for checks of the library's state during a call); empty
// clears it.
void on_call(std::function<void(const call&)> fn);

// The recorder's value_store (to check which store is in force).
void (*store_function())(int32_t, int32_t, int32_t, const void*);

struct scope {
    scope() { install(); }
    ~scope() { uninstall(); }
    scope(const scope&) = delete;
    scope& operator=(const scope&) = delete;
};

std::string to_text(const call& c);

} // namespace hook_recorder

#endif
