// The diagnostic build's watch over overlapping calls. The contract is one call at a time (the
// descriptor is one array); a host that breaks it gets one line per overlapping call instead of
// a corrupted heap: a call that finds another thread inside the library is not run.
//
// The library is held by the thread whose outermost call is running: one compare-and-swap on
// entry to an outermost call, one store on its return. Calls nested on the holding thread
// (callbacks into the library) only count their depth, in a thread-local counter.
#include "exports/diag.h"
#include "exports/diagnostic/line.h"

#include <atomic>

namespace {

thread_local int32_t depth = 0; // calls of this thread now inside the library
thread_local char self;         // its address stands for the thread

std::atomic<const char*> holder{nullptr};      // &self of the thread inside, or null
std::atomic<const char*> held_by{nullptr};     // the routine of its outermost call

void say_overlap(const char* routine) {
    const char* other = held_by.load(std::memory_order_relaxed);
    diag_line line;
    diag_line_start(&line, routine);
    diag_line_add(&line,
                  ": called while %s runs on another thread; calls into the library must not "
                  "overlap (the host takes one lock around every call): not run",
                  other != nullptr ? other : "another routine");
    diag_line_write(&line);
}

} // namespace

usrutl_diag_call::usrutl_diag_call(const char* routine, bool named) : alone(true) {
    if (depth == 0) {
        const char* none = nullptr;
        if (!holder.compare_exchange_strong(none, &self, std::memory_order_acquire,
                                            std::memory_order_relaxed)) {
            alone = false;
            say_overlap(routine);
            return;
        }
        held_by.store(routine, std::memory_order_relaxed);
    }
    ++depth;
    if (named)
        usrutl_diag_enter_named(routine);
    else
        usrutl_diag_enter(routine);
}

usrutl_diag_call::~usrutl_diag_call() {
    if (!alone) return;
    if (--depth == 0) holder.store(nullptr, std::memory_order_release);
}
