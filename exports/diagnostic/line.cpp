// The record of the last routine entered, and the lines of indexed routines given a bad index
// (the lines themselves are built in line_text.cpp).
#include "exports/diagnostic/line.h"
#include "exports/diag.h"

namespace {

// A reader that succeeded calls exactly one indexed routine to fetch its value; that call is
// part of the reader's and does not replace it as the last routine entered.
bool inner_call_follows = false;
const char* last_routine = nullptr;
bool named_running = false; // a by-name routine runs: routines entered now are its own

} // namespace

void usrutl_diag_enter(const char* routine) {
    if (named_running) return;
    if (inner_call_follows) {
        inner_call_follows = false;
        return;
    }
    last_routine = routine;
    diag_trace_publish(routine);
}

void usrutl_diag_enter_named(const char* routine) {
    inner_call_follows = false;
    named_running = true;
    last_routine = routine;
    diag_trace_publish(routine);
}

void diag_named_done(void) {
    named_running = false;
}

const char* diag_last_routine(void) {
    return last_routine;
}

void usrutl_diag_index(const char* array, int64_t index, int64_t count) {
    if (named_running) return;                // a by-name routine reports for itself
    if (index >= 1 && index <= count) return; // a word outside the plex, not the caller's index
    diag_line line;
    diag_line_start(&line, last_routine ? last_routine : "?");
    const long long i = static_cast<long long>(index);
    if (index < 1)
        diag_line_add(&line, "(%lld): index %lld is below 1; the block's %s array counts from 1", i,
                      i, array);
    else
        diag_line_add(&line, "(%lld): index %lld is beyond the block's %s array (%lld elements)", i,
                      i, array, static_cast<long long>(count));
    diag_line_write(&line);
}

void diag_expect_inner_call(void) {
    inner_call_follows = true;
}
