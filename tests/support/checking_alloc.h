// A checking allocator for the variable table's memory hooks, for test suites.
//
// Installed, it serves alloc, free, deref and realloc through vartab_set_memory_hooks, and the
// library's short-lived work buffers (list of new slots, large count tables) through its work
// heap. It checks, as GoogleTest failures:
//   - every free and realloc names a live block and gives the size of the block's allocation or
//     last resize (a free of a released block is reported as a double free);
//   - every deref names a live block (a deref of anything else aborts after the failure, since
//     the bytes it would answer do not exist);
//   - at uninstall, no block and no work buffer is left (each leak is reported, then released).
// Handles are opaque serial numbers, never addresses, and realloc always answers a new handle.
// A released handle is never handed out again, unless reuse_released(true) asks for the habit
// of many host allocators: an alloc answers the handle released last of a block of its size,
// so a handle kept past its release names whatever block was made next.
// Fresh bytes are filled with 0xCD and released ones with 0xDD, so reads of undefined or stale
// bytes show.
//
// Failure injection: fail_nth(n) makes the n-th allocation from now answer 0 (alloc and realloc
// hooks, work-heap malloc and realloc all count); a failed realloc keeps the old block.
//
// Relocating mode: before serving every alloc and realloc, every live block is moved to fresh
// memory (its handle stays, deref follows, the old bytes are released), so a pointer kept across
// any allocating call points into released memory (AddressSanitizer reports it; otherwise it
// reads 0xDD). relocate_all() moves every block on demand in either mode, for tests that want
// moves only between operations. The cost is the number of live blocks per allocation: use
// small tables in this mode.
//
// Use: checking_alloc::scope guard{checking_alloc::mode::relocating}; build, operate, destroy
// every table inside the scope. Tables must not outlive the scope.
#ifndef ORCARUTL_TESTS_SUPPORT_CHECKING_ALLOC_H
#define ORCARUTL_TESTS_SUPPORT_CHECKING_ALLOC_H

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace checking_alloc {

enum class mode { plain, relocating };

// Installs the allocator (replacing the memory hooks and the work heap in force) with no block
// live and no failure armed. Installing twice is a test failure.
void install(mode m = mode::plain);
// Reports leaks, releases them, and puts back the memory hooks and work heap of before install.
void uninstall();
bool installed();

// Arms the n-th allocation from now (1 = the next) to fail; 0 disarms.
void fail_nth(int64_t n);
// True once the armed failure has fired (until the next fail_nth).
bool failure_fired();
// Runs call() with the n-th allocation from now failing (n 0: none), then disarms; answers
// whether the failure fired.
template <class F> bool failing_at(int64_t n, F&& call);

// From now on (until install or reuse_released(false)), alloc answers the handle last released
// of a block of the size asked, while there is one.
void reuse_released(bool on);

// Number of allocations (alloc, realloc, work malloc and realloc) since install, failed included.
int64_t allocations();
// Number of releases (free hook and work-heap free) since install.
int64_t releases();

std::size_t live_blocks();
std::size_t live_bytes();
std::size_t live_work_buffers();

// Moves every live block now.
void relocate_all();

// RAII: install on construction, uninstall on destruction.
struct scope {
    explicit scope(mode m = mode::plain) { install(m); }
    ~scope() { uninstall(); }
    scope(const scope&) = delete;
    scope& operator=(const scope&) = delete;
};

template <class F> bool failing_at(int64_t n, F&& call) {
    fail_nth(n);
    call();
    const bool fired = failure_fired();
    fail_nth(0);
    return fired;
}

// For parameterised suites: "plain" / "relocating".
const char* name(mode m);
inline std::ostream& operator<<(std::ostream& os, mode m) {
    return os << name(m);
}

} // namespace checking_alloc

#endif
