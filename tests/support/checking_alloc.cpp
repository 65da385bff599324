// The checking allocator behind the memory hooks and the work heap (see checking_alloc.h).
#include "tests/support/checking_alloc.h"

#include "vartab/internal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace checking_alloc {
namespace {

// A zero-size block still owns a one-byte buffer from raw(), so bytes is never null while the
// entry is live.
struct block {
    unsigned char* bytes;
    int32_t size;
};

struct state {
    bool installed = false;
    mode m = mode::plain;
    // Advances by 0x10 per new handle (0x5eed0001, then 0x5eed0011) and is not reset by install,
    // so serial handles of one installation do not come back in the next.
    uint64_t next_handle = 0x5eed0001;
    int64_t allocations = 0;
    int64_t releases = 0;
    int64_t fail_at = 0; // allocation number that fails, 0 = none
    bool fired = false;
    bool reuse = false;
    // Filled by hook_free only while reuse is on; realloc does not add the handle it retires.
    std::unordered_map<int32_t, std::vector<uint64_t>> released; // by size, last released last
    // Keyed by handle. Releasing a block erases its entry, and that absence is how a double free
    // or a stale deref is noticed.
    std::unordered_map<uint64_t, block> blocks;
    std::unordered_map<void*, std::size_t> work;
    vartab_memory_hooks saved_hooks{};
    vartab_detail::work_heap saved_heap{};
};

state& st() {
    static state s;
    return s;
}

// malloc(0) may answer null, so at least one byte is requested. A null then means real exhaustion
// and aborts, which keeps the 0 answers seen by the library down to injected failures and rejected
// calls.
unsigned char* raw(int32_t size) {
    auto* p =
        static_cast<unsigned char*>(std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1));
    if (p == nullptr) std::abort();
    return p;
}

// Leaves b.bytes dangling and the map entry in place: the caller must erase the entry, clear the
// map or store a new pointer straight after.
void release_raw(block& b) {
    if (b.size > 0) std::memset(b.bytes, 0xDD, static_cast<std::size_t>(b.size));
    std::free(b.bytes);
}

void move_all() {
    for (auto& [h, b] : st().blocks) {
        // The new buffer is obtained while the old one is still held, so the address is certain to
        // change. Only the pointer inside the entry is replaced; the map gains and loses nothing
        // during the loop.
        unsigned char* fresh = raw(b.size);
        if (b.size > 0) std::memcpy(fresh, b.bytes, static_cast<std::size_t>(b.size));
        release_raw(b);
        b.bytes = fresh;
    }
}

// Counts one allocation; answers false when this one is to fail.
bool allocation_allowed() {
    state& s = st();
    s.allocations += 1;
    // Compares with an absolute allocation number, so an armed failure fires once and the
    // allocations after it succeed again without disarming.
    if (s.fail_at != 0 && s.allocations == s.fail_at) {
        s.fired = true;
        return false;
    }
    return true;
}

// A fresh handle, or with reuse on the one released last of a block of that size.
uint64_t handle_for(int32_t size) {
    state& s = st();
    auto it = s.released.find(size);
    // With reuse on, releasing A and then B, both of size 8, makes the next two allocs of 8 answer
    // B and then A; a third takes a new serial handle.
    if (s.reuse && it != s.released.end() && !it->second.empty()) {
        const uint64_t h = it->second.back();
        it->second.pop_back();
        return h;
    }
    const uint64_t h = s.next_handle;
    s.next_handle += 0x10;
    return h;
}

// Neither counts nor consults the armed failure; both hooks call allocation_allowed first, so one
// request counts once.
vartab_handle new_block(int32_t size) {
    unsigned char* p = raw(size);
    if (size > 0) std::memset(p, 0xCD, static_cast<std::size_t>(size));
    const uint64_t h = handle_for(size);
    st().blocks.emplace(h, block{p, size});
    return h;
}

vartab_handle hook_alloc(int32_t size) {
    // Rejected before counting, so a bad size does not use up an armed failure.
    if (size < 0) {
        ADD_FAILURE() << "alloc of a negative size " << size;
        return 0;
    }
    // The failure check comes before the move: an allocation that fails leaves every block where
    // it was.
    if (!allocation_allowed()) return 0;
    if (st().m == mode::relocating) move_all();
    return new_block(size);
}

void hook_free(vartab_handle h, int32_t size) {
    auto it = st().blocks.find(h);
    if (it == st().blocks.end()) {
        ADD_FAILURE() << "free of block " << std::hex << h << std::dec
                      << " that is not live (double free or never allocated), size " << size;
        return;
    }
    // A wrong size is reported but the block is still released, so the same mistake does not show
    // up again as a leak at uninstall.
    if (it->second.size != size)
        ADD_FAILURE() << "free of block " << std::hex << h << std::dec << " with size " << size
                      << ", but it was allocated or last resized with size " << it->second.size;
    st().releases += 1;
    release_raw(it->second);
    st().blocks.erase(it);
    if (st().reuse) st().released[size].push_back(h);
}

// The pointer holds only until the block is freed, resized or moved, so callers need a new deref
// after any of these.
void* hook_deref(vartab_handle h) {
    auto it = st().blocks.find(h);
    if (it == st().blocks.end()) {
        ADD_FAILURE() << "deref of block " << std::hex << h << std::dec << " that is not live";
        std::abort();
    }
    return it->second.bytes;
}

vartab_handle hook_realloc(vartab_handle h, int32_t old_size, int32_t new_size) {
    auto it = st().blocks.find(h);
    if (it == st().blocks.end()) {
        ADD_FAILURE() << "realloc of block " << std::hex << h << std::dec << " that is not live";
        return 0;
    }
    if (it->second.size != old_size)
        ADD_FAILURE() << "realloc of block " << std::hex << h << std::dec << " from size "
                      << old_size << ", but it was allocated or last resized with size "
                      << it->second.size;
    if (new_size < 0) {
        ADD_FAILURE() << "realloc to a negative size " << new_size;
        return 0;
    }
    if (!allocation_allowed()) return 0;
    if (st().m == mode::relocating) move_all();
    // The old block is still live here, so the new handle cannot be equal to h, even with reuse
    // on.
    const vartab_handle fresh = new_block(new_size);
    // Looked up again by handle because the insertion in new_block may rehash the map and
    // invalidate the iterator found above.
    block& old = st().blocks.at(h);
    // Growing from 8 to 12 copies 8 bytes and leaves the last 4 as 0xCD; shrinking from 12 to 8
    // copies 8.
    const int32_t keep = old.size < new_size ? old.size : new_size;
    if (keep > 0)
        std::memcpy(st().blocks.at(fresh).bytes, old.bytes, static_cast<std::size_t>(keep));
    release_raw(old);
    // The resize does not count as a release, so allocations() and releases() need not match after
    // a balanced run.
    st().blocks.erase(h);
    return fresh;
}

void* work_malloc(std::size_t size) {
    if (!allocation_allowed()) return nullptr;
    void* p = std::malloc(size > 0 ? size : 1);
    if (p == nullptr) std::abort();
    std::memset(p, 0xCD, size);
    st().work.emplace(p, size);
    return p;
}

void work_free(void* p) {
    // Freeing null is accepted, as with std::free, and is not counted.
    if (p == nullptr) return;
    auto it = st().work.find(p);
    if (it == st().work.end()) {
        ADD_FAILURE() << "work-heap free of a buffer that is not live";
        return;
    }
    st().releases += 1;
    st().work.erase(it);
    std::free(p);
}

void* work_realloc(void* p, std::size_t size) {
    // A null buffer makes this a plain allocation; work_malloc does the counting, so it is counted
    // once.
    if (p == nullptr) return work_malloc(size);
    auto it = st().work.find(p);
    if (it == st().work.end()) {
        ADD_FAILURE() << "work-heap realloc of a buffer that is not live";
        return nullptr;
    }
    // Checked before anything is touched, so after a failure p is still live and still the
    // caller's to free.
    if (!allocation_allowed()) return nullptr;
    void* fresh = std::malloc(size > 0 ? size : 1);
    if (fresh == nullptr) std::abort();
    // The old size is read from the entry, so the copy has to come before the erase.
    std::memcpy(fresh, p, it->second < size ? it->second : size);
    st().work.erase(it);
    std::free(p);
    st().work.emplace(fresh, size);
    return fresh;
}

} // namespace

void install(mode m) {
    state& s = st();
    // Going on would save the checking hooks as the ones to restore, and uninstall could no longer
    // bring back the originals.
    if (s.installed) {
        ADD_FAILURE() << "checking allocator installed twice";
        return;
    }
    const host_hooks* h = vartab_hooks();
    s.saved_hooks = {h->alloc, h->free, h->deref, h->realloc};
    s.saved_heap = vartab_detail::work_heap_fns;
    s.installed = true;
    s.m = m;
    // The block and work maps need no clearing here because uninstall always leaves them empty.
    s.allocations = 0;
    s.releases = 0;
    s.fail_at = 0;
    s.fired = false;
    s.reuse = false;
    s.released.clear();
    const vartab_memory_hooks mine = {hook_alloc, hook_free, hook_deref, hook_realloc};
    vartab_set_memory_hooks(&mine);
    vartab_detail::work_heap_fns = {work_malloc, work_realloc, work_free};
}

void uninstall() {
    state& s = st();
    // Makes a second call harmless, for instance an explicit uninstall inside a scope whose
    // destructor calls it again.
    if (!s.installed) return;
    if (!s.blocks.empty()) {
        std::size_t bytes = 0;
        for (auto& [h, b] : s.blocks)
            bytes += static_cast<std::size_t>(b.size);
        ADD_FAILURE() << "leak: " << s.blocks.size() << " block(s) of " << bytes
                      << " bytes still live";
        // Leaked blocks are released directly and not through hook_free, so releases() keeps
        // counting only what the library released itself.
        for (auto& [h, b] : s.blocks)
            release_raw(b);
        s.blocks.clear();
    }
    if (!s.work.empty()) {
        ADD_FAILURE() << "leak: " << s.work.size() << " work-heap buffer(s) still live";
        for (auto& [p, n] : s.work)
            std::free(p);
        s.work.clear();
    }
    vartab_set_memory_hooks(&s.saved_hooks);
    vartab_detail::work_heap_fns = s.saved_heap;
    s.installed = false;
    // The counters and the fired flag are left alone and can still be read until the next install.
    s.fail_at = 0;
}

bool installed() {
    return st().installed;
}

void fail_nth(int64_t n) {
    // After 5 allocations, fail_nth(2) stores 7: the sixth succeeds and the seventh fails. A
    // negative n disarms like 0.
    st().fail_at = n > 0 ? st().allocations + n : 0;
    st().fired = false;
}

bool failure_fired() {
    return st().fired;
}

void reuse_released(bool on) {
    st().reuse = on;
    // Forgets the collected handles, so switching reuse on later starts with only the blocks
    // released from then on.
    if (!on) st().released.clear();
}
int64_t allocations() {
    return st().allocations;
}
int64_t releases() {
    return st().releases;
}
std::size_t live_blocks() {
    return st().blocks.size();
}

// Sums the requested sizes, so an empty block adds 0 although it occupies a byte.
std::size_t live_bytes() {
    std::size_t n = 0;
    for (auto& [h, b] : st().blocks)
        n += static_cast<std::size_t>(b.size);
    return n;
}

std::size_t live_work_buffers() {
    return st().work.size();
}
void relocate_all() {
    move_all();
}
const char* name(mode m) {
    return m == mode::relocating ? "relocating" : "plain";
}

} // namespace checking_alloc
