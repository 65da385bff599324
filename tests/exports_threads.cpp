// Calls from several threads. A host that hands its blocks to worker threads in turn, each call
// under the host's own lock, gets the same answers as from one thread, and the ThreadSanitizer
// build (preset tsan) finds no race in it. Calls that overlap break the contract; the diagnostic
// build says so in one line and does not run the second (this suite is built against it too).
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/config_function.h"
#include "tests/support/standin_fixture.h"
#include "tests/support/stderr_capture.h"

namespace {

// Integers: N (dimensions X); reals: X(N), Y; texts: T.
const std::vector<config_row> rows = {
    {"N", 0, -1, 0, 1}, {"X", 1, 0, 0, 2}, {"Y", 1, -1, 0, 2}, {"T", 2, -1, 0, 3}};

int64_t len(const std::string& s) {
    return static_cast<int64_t>(s.size());
}
int64_t set_int(const std::string& n, int64_t v, int64_t e = 1) {
    return USRUTL_SET_INT_PARAM(n.data(), &e, &v, len(n));
}
int64_t set_real(const std::string& n, double v, int64_t e = 1) {
    return USRUTL_SET_REAL_PARAM(n.data(), &e, &v, len(n));
}
int64_t get_real(const std::string& n, double* v, int64_t e = 1) {
    return USRUTL_GET_REAL_PARAM(n.data(), &e, v, len(n));
}
int64_t set_char(const std::string& n, const std::string& text) {
    int64_t e = 1;
    return USRUTL_SET_CHAR_PARAM(n.data(), &e, text.data(), len(n), len(text));
}
int64_t getvar(const std::string& n, int64_t e = 1) {
    return USRUTL_GETVAR(n.data(), &e, len(n));
}

class Threads : public StandinTest {};

// One block of the host: its descriptor (arrays of its own in the plex) and its table.
struct block {
    int64_t descriptor[USRUTL_CUSRUTL_WORDS];
    int64_t id;
};

// Four workers, two blocks each; every turn takes the host's lock, puts the block's descriptor
// in place and makes the calls a model makes: sets and reads by name, a count that re-lays X,
// and now and then a table released and registered again.
TEST_P(Threads, CallsInTurnFromWorkerThreadsAnswerAsFromOne) {
    constexpr int workers = 4, blocks_each = 2, turns = 60;
    config_define(rows, 0, packing());
    std::mutex host_lock;
    std::vector<block> blocks(workers * blocks_each);
    auto registered = [&](block& b) {
        int64_t zero = 0, address = config_function_address(), version = 0;
        int64_t ints[2] = {2, 0};
        double reals[4] = {1.0, 2.0, 3.0, 0.0};
        USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = USRUTL_SETCONFIG(&zero, &b.id, &address, &version, ints, reals);
        return USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1];
    };
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].id = static_cast<int64_t>(i + 1);
        standin_write_descriptor(USRUTL_CUSRUTL, 1, 0, 1, 8);
        ASSERT_GT(registered(blocks[i]), 0);
        memcpy(blocks[i].descriptor, USRUTL_CUSRUTL, sizeof USRUTL_CUSRUTL);
    }

    std::atomic<int> wrong{0};
    auto work = [&](int w) {
        for (int turn = 0; turn < turns; ++turn) {
            block& b = blocks[static_cast<size_t>(w * blocks_each + turn % blocks_each)];
            const std::lock_guard<std::mutex> held(host_lock);
            memcpy(USRUTL_CUSRUTL, b.descriptor, sizeof USRUTL_CUSRUTL);
            const int64_t n = 1 + turn % 5;
            const double v = 100.0 * static_cast<double>(w) + turn;
            double back = -1;
            bool ok = set_int("N", n) == 0 && set_real("X", v, n) == 0 &&
                      set_real("Y", -v) == 0 && set_char("T", "TURN " + std::to_string(turn)) == 0 &&
                      get_real("X", &back, n) == 0 && back == v && getvar("Y") == n + 1;
            if (turn % 7 == 6) { // the model's table is released and made again
                int64_t table = USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1];
                ok = ok && USRUTL_DELCONFIG(&table) == 0 && registered(b) > 0 &&
                     getvar("Y") == 3;
            }
            memcpy(b.descriptor, USRUTL_CUSRUTL, sizeof USRUTL_CUSRUTL);
            if (!ok) wrong++;
        }
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back(work, w);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    for (block& b : blocks) {
        memcpy(USRUTL_CUSRUTL, b.descriptor, sizeof USRUTL_CUSRUTL);
        int64_t table = USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1];
        EXPECT_EQ(USRUTL_DELCONFIG(&table), 0);
    }
}

#if defined(ORCARUTL_EXPECT_DIAGNOSTICS)

// A configuration function that holds its thread inside USRUTL_SETCONFIG until the test has
// made its overlapping calls. Its own calls into the library (the number of reals) nest in the
// registration's and run.
std::atomic<int> phase{0};
int64_t reals_seen = -1;
int64_t holding_function(int64_t* nvars, int64_t* icol, int64_t* irow) {
    if (*irow == 1 && *icol == 1 && phase.load() == 0) {
        USRUTL_NUMREALS(&reals_seen);
        phase.store(1);
        while (phase.load() != 2)
            std::this_thread::yield();
    }
    return config_function(nvars, icol, irow);
}

TEST_P(Threads, AnOverlappingCallIsSaidInOneLineAndNotRun) {
    if (GetParam().packing != STANDIN_PACK_MEMORY ||
        GetParam().sentinel != STANDIN_DEFAULT_SENTINEL)
        GTEST_SKIP() << "the overlap does not depend on the host setup";
    config_define({{"A", 1, -1, 0, 1}}, 0, packing());
    standin_write_descriptor(USRUTL_CUSRUTL, 0, 0, 1, 4);
    phase.store(0);
    int64_t made = 0;
    std::thread registering([&] {
        int64_t zero = 0, block = 3, version = 0;
        int64_t address = static_cast<int64_t>(reinterpret_cast<intptr_t>(&holding_function));
        int64_t ints[1] = {0};
        double reals[1] = {4.5};
        made = USRUTL_SETCONFIG(&zero, &block, &address, &version, ints, reals);
    });
    while (phase.load() != 1)
        std::this_thread::yield();
    int64_t index = 1, value = -3;
    const std::string said = stderr_of([&] {
        EXPECT_EQ(getvar("A"), sentinel());
        USRUTL_GETINT(&index, &value);
    });
    EXPECT_EQ(value, -3); // the subroutine did nothing
    EXPECT_EQ(said,
              "orcarutl: USRUTL_GETVAR: called while USRUTL_SETCONFIG runs on another thread; "
              "calls into the library must not overlap (the host takes one lock around every "
              "call): not run\n"
              "orcarutl: USRUTL_GETINT: called while USRUTL_SETCONFIG runs on another thread; "
              "calls into the library must not overlap (the host takes one lock around every "
              "call): not run\n");
    phase.store(2);
    registering.join();
    EXPECT_EQ(reals_seen, 4); // the nested call ran
    ASSERT_GT(made, 0);
    USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = made;
    EXPECT_EQ(getvar("A"), 1); // once the first call has returned, calls run again
    USRUTL_DELCONFIG(&made);
}

#endif

STANDIN_INSTANTIATE(Threads);

} // namespace
