// Attacks on the exported routines through the shared library and the stand-in host: stale and
// made-up table handles, hostile configurations, a host whose calls fail or whose answers lie.
// Each case reproduces one attack and checks its defined answer; the fixture checks that no
// guard word was overwritten, and the sanitizer build that nothing leaked or ran wild.
#include <pthread.h>
#include <string.h>

#include <functional>
#include <string>

#include "platform/memory.h"
#include "tests/support/config_function.h"
#include "tests/support/environment.h"
#include "tests/support/standin_fixture.h"
#include "vartab/vartab.h"

namespace {

// Integers: K (dimensions X), N; reals: X(K), Y; texts: T1, T2.
const std::vector<config_row> rows = {{"K", 0, -1, 0, 1}, {"N", 0, -1, 0, 2},  {"X", 1, 0, 0, 1},
                                      {"Y", 1, -1, 0, 2}, {"T1", 2, -1, 0, 3}, {"T2", 2, -1, 0, 2}};

class Attacks : public StandinTest {
  public:
    using StandinTest::area_text;
    using StandinTest::element;
    using StandinTest::packing;
    using StandinTest::plex;
    using StandinTest::sentinel;

    void SetUp() override {
        StandinTest::SetUp();
        standin_write_descriptor(USRUTL_CUSRUTL, 3, 0, 3, 6);
        DMS_RGLOB[0] = -1.0e30;
    }
    void TearDown() override {
        if (table != 0) USRUTL_DELCONFIG(&table);
        StandinTest::TearDown();
    }
    // Registers the rows with K = 3 and N = 9 (or the given initial values); 0 or the handle.
    int64_t registered(const std::vector<config_row>& r, std::vector<int64_t> ints = {3, 9}) {
        config_define(r, 0, packing());
        int64_t zero = 0, block = 5, address = config_function_address(), version = 0;
        ints.resize(ints.size() + 64, 0);
        std::vector<double> reals(32768, 0.25); // more than any table here holds
        table = USRUTL_SETCONFIG(&zero, &block, &address, &version, ints.data(), reals.data());
        USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = table;
        return table;
    }
    static int64_t len(const std::string& s) { return static_cast<int64_t>(s.size()); }
    static int64_t set_int(const std::string& n, int64_t v, int64_t e = 1) {
        return USRUTL_SET_INT_PARAM(n.data(), &e, &v, len(n));
    }
    static int64_t get_int(const std::string& n, int64_t* v, int64_t e = 1) {
        return USRUTL_GET_INT_PARAM(n.data(), &e, v, len(n));
    }
    static int64_t set_real(const std::string& n, double v, int64_t e = 1) {
        return USRUTL_SET_REAL_PARAM(n.data(), &e, &v, len(n));
    }
    static int64_t get_real(const std::string& n, double* v, int64_t e = 1) {
        return USRUTL_GET_REAL_PARAM(n.data(), &e, v, len(n));
    }
    static int64_t set_char(const std::string& n, const std::string& text) {
        int64_t e = 1;
        return USRUTL_SET_CHAR_PARAM(n.data(), &e, text.data(), len(n), len(text));
    }
    static std::string get_char(const std::string& n) {
        char buf[64];
        int64_t e = 1, length = -1;
        if (USRUTL_GET_CHAR_PARAM(n.data(), &e, buf, &length, len(n), 64) != 0) return "<fail>";
        return std::string(buf, static_cast<size_t>(length < 0 ? 0 : length));
    }
    static int64_t getvar(const std::string& n, int64_t e = 1) {
        return USRUTL_GETVAR(n.data(), &e, len(n));
    }
    static void faults(int32_t alloc, int32_t plex_full = 0, int64_t length_answer = 0) {
        const standin_faults f = {alloc, plex_full, length_answer};
        standin_set_faults(&f);
    }
    static double real_word(int64_t i) {
        double v;
        memcpy(&v, &element(7, i), sizeof v);
        return v;
    }

    int64_t table = 0;
};

struct attack {
    const char* name;
    std::function<void(Attacks*)> run;
};

// Runs f on a thread with a stack of 256 KiB.
void on_small_stack(const std::function<void()>& f) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t th;
    auto call = [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&th, &attr, call, const_cast<std::function<void()>*>(&f)), 0);
    pthread_join(th, nullptr);
    pthread_attr_destroy(&attr);
}

std::vector<config_row> nested_structs(int levels) {
    std::vector<config_row> r;
    for (int d = 0; d < levels; ++d)
        r.push_back({"S" + std::to_string(d), 3, -1, d, 1});
    r.push_back({"LEAF", 1, -1, levels, 1});
    return r;
}

const attack attacks[] = {
    {"a by-name call after DELCONFIG with word 10 unchanged names no table",
     [](Attacks* a) {
         ASSERT_GT(a->registered(rows), 0);
         int64_t gone = a->table;
         USRUTL_DELCONFIG(&gone);
         a->table = 0; // word 10 still holds the released handle
         int64_t v = 42;
         EXPECT_EQ(Attacks::get_int("K", &v), Attacks::sentinel());
         EXPECT_EQ(Attacks::set_int("K", 2), Attacks::sentinel());
         EXPECT_EQ(Attacks::getvar("K"), Attacks::sentinel());
         EXPECT_EQ(v, 42);
         EXPECT_EQ(USRUTL_DELCONFIG(&gone), 0); // twice: nothing is released again
     }},
    {"a released handle names no table, even when a new table takes its slot",
     [](Attacks* a) {
         // The registry's slot is a handle's low 24 bits: a table made after a release takes
         // the released slot (and, on the default allocator, often the released memory).
         constexpr int64_t slot_of = (int64_t{1} << 24) - 1;
         std::vector<int64_t> stale;
         for (int64_t k = 3; k < 6; ++k) {
             ASSERT_GT(a->registered(rows, {k, 9}), 0);
             if (!stale.empty()) {
                 EXPECT_EQ(a->table & slot_of, stale.back() & slot_of);
                 EXPECT_NE(a->table, stale.back());
             }
             stale.push_back(a->table);
             int64_t copy = a->table;
             if (k < 5) {
                 EXPECT_EQ(USRUTL_DELCONFIG(&copy), 0);
             }
             EXPECT_EQ(copy, stale.back()); // the caller's variable is not changed
         }
         const int64_t live = a->table; // K = 5: X has 5 elements, Y is real 6
         for (size_t i = 0; i + 1 < stale.size(); ++i) {
             int64_t old = stale[i];
             USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = old; // a stale copy in the descriptor
             EXPECT_EQ(Attacks::set_real("Y", 7.0), Attacks::sentinel());
             EXPECT_EQ(Attacks::getvar("K"), Attacks::sentinel());
             // As the table argument: a new table, not a rebuild of the live one.
             int64_t block = 6, address = config_function_address(), version = 0;
             int64_t ints[8] = {1, 1};
             double reals[8] = {};
             int64_t made = USRUTL_SETCONFIG(&old, &block, &address, &version, ints, reals);
             EXPECT_GT(made, 0);
             EXPECT_NE(made, live);
             EXPECT_NE(made, old);
             USRUTL_DELCONFIG(&made);
             EXPECT_EQ(USRUTL_DELCONFIG(&old), 0); // released again: the live table stays
         }
         USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = live;
         EXPECT_EQ(Attacks::getvar("X", 5), 5);
         EXPECT_EQ(Attacks::set_real("Y", 7.0), 0);
         EXPECT_EQ(Attacks::real_word(6), 7.0);
     }},
    {"made-up values in word 10 and as the table argument",
     [](Attacks* a) {
         ASSERT_GT(a->registered(rows), 0);
         const int64_t live = a->table;
         for (int64_t bogus : {int64_t{1}, int64_t{-1}, live + 8, int64_t{0x7ff0123456789abc}}) {
             USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = bogus;
             EXPECT_EQ(Attacks::set_real("Y", 1.0), Attacks::sentinel());
             int64_t given = bogus;
             EXPECT_EQ(USRUTL_DELCONFIG(&given), 0);
             config_define(rows, 0, Attacks::packing());
             int64_t block = 5, address = config_function_address(), version = 0;
             int64_t ints[8] = {1, 1};
             double reals[8] = {};
             int64_t made = USRUTL_SETCONFIG(&given, &block, &address, &version, ints, reals);
             EXPECT_GT(made, 0); // a new table, not a rebuild of whatever the value points at
             EXPECT_NE(made, live);
             USRUTL_DELCONFIG(&made);
         }
         USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = live;
         EXPECT_EQ(Attacks::set_real("Y", 1.0), 0);
     }},
    {"an allocation that fails without writing the location writes no text",
     [](Attacks* a) {
         ASSERT_GT(a->registered(rows), 0);
         ASSERT_EQ(Attacks::set_char("T1", "FIRST TEXT"), 0); // the work words now hold its area
         const int64_t t1 = Attacks::element(1, 1);
         for (int32_t how : {STANDIN_ALLOC_FAILS_SILENTLY, STANDIN_ALLOC_FAILS_WITH_SENTINEL}) {
             Attacks::faults(how);
             EXPECT_EQ(Attacks::set_char("T2", "OTHER TEXT"), Attacks::sentinel());
             int64_t index = 3, length = 5;
             USRUTL_SETCSTR(&index, "THIRD", &length, 5); // the indexed writer, quietly
             EXPECT_EQ(Attacks::set_char("T1", "LONGER THAN THE FIRST"), Attacks::sentinel());
             Attacks::faults(STANDIN_ALLOC_WORKS);
             EXPECT_EQ(Attacks::element(1, 1), t1);
             EXPECT_EQ(Attacks::area_text(t1), "FIRST TEXT  ");
             EXPECT_EQ(Attacks::element(1, 2), Attacks::sentinel());
             EXPECT_EQ(Attacks::element(1, 3), Attacks::sentinel());
         }
     }},
    {"a full plex makes a by-name text set answer the sentinel",
     [](Attacks* a) {
         ASSERT_GT(a->registered(rows), 0);
         Attacks::faults(STANDIN_ALLOC_WORKS, 1);
         EXPECT_EQ(Attacks::set_char("T2", "NO ROOM"), Attacks::sentinel());
         EXPECT_EQ(Attacks::get_char("T2"), "");
         Attacks::faults(STANDIN_ALLOC_WORKS);
         EXPECT_EQ(Attacks::set_char("T2", "NO ROOM"), 0); // the same text, now delivered
         EXPECT_EQ(Attacks::get_char("T2"), "NO ROOM");
     }},
    {"a string area length of 2^40 reads as no area",
     [](Attacks*) {
         standin_set_string(USRUTL_CUSRUTL, 1, "ABCDEFGH", 8);
         standin_set_excel(USRUTL_CUSRUTL, "EXCEL", 5);
         Attacks::faults(STANDIN_ALLOC_WORKS, 0, int64_t{1} << 40);
         int64_t index = 1, words[4] = {7, 7, 7, 7}, limit = 4, length = -1;
         USRUTL_GETHSTR(&index, words, &limit, &length);
         EXPECT_EQ(length, 0);
         EXPECT_EQ(words[0], 7);
         char text[16];
         int64_t climit = 16;
         USRUTL_GETCSTR(&index, text, &climit, &length, 16);
         EXPECT_EQ(length, 0);
         EXPECT_EQ(usrutl_get_str_len(1), 0);
         EXPECT_EQ(usrutl_get_str(1), nullptr);
         USRUTL_GETEXCEL(words, &length);
         EXPECT_EQ(length, 0);
         EXPECT_EQ(words[0], 7);
     }},
    {"a block record with port counts of 2^40 answers -1",
     [](Attacks*) {
         const int64_t heat = standin_make_port(STANDIN_TYPE_HEAT);
         const int64_t in[2] = {standin_make_port(STANDIN_TYPE_MATERIAL), heat};
         int64_t block = standin_make_block(2, in, 1, 0, nullptr, 0);
         const int64_t b = standin_record(block);
         for (int64_t word : {int64_t{16}, int64_t{21}, int64_t{17}}) {
             const int64_t kept = Attacks::plex(b + word);
             Attacks::plex(b + word) = int64_t{1} << 40;
             for (int64_t code : {int64_t{-13}, int64_t{-14}, int64_t{-15}, int64_t{-16}})
                 EXPECT_EQ(USRUTL_SYMSIZ(&block, &code), -1) << word << " " << code;
             Attacks::plex(b + word) = kept;
         }
         int64_t code = -15;
         EXPECT_EQ(USRUTL_SYMSIZ(&block, &code), 1);
     }},
    {"an Integer set of 2^31-1 that dimensions an array is refused",
     [](Attacks* a) {
         ASSERT_GT(a->registered(rows), 0);
         const int64_t held = Attacks::element(5, 1);
         for (int64_t huge : {int64_t{INT32_MAX}, int64_t{VARTAB_MAX_ELEMENTS}}) {
             EXPECT_EQ(Attacks::set_int("K", huge), Attacks::sentinel());
             EXPECT_EQ(Attacks::element(5, 1), held); // nothing reached the block...
             EXPECT_EQ(Attacks::getvar("X", 3), 3);   // ...and the table kept K's 3
             EXPECT_EQ(Attacks::getvar("X", 4), Attacks::sentinel());
             EXPECT_EQ(Attacks::getvar("Y"), 4);
         }
         EXPECT_EQ(Attacks::set_int("K", 5), 0);
         EXPECT_EQ(Attacks::getvar("Y"), 6);
     }},
    {"an integer the table cannot hold is refused, never cut to its low 32 bits",
     [](Attacks* a) {
         ASSERT_GT(a->registered(rows), 0); // K = 3 dimensions X; N = 9
         const int64_t n_held = Attacks::element(5, 2);
         const int64_t two32 = int64_t{1} << 32;
         for (int64_t v : {two32 + 99999999, two32 + 2, int64_t{INT32_MAX} + 1,
                           int64_t{INT32_MIN} - 1, INT64_MIN, INT64_MAX, int64_t{99999999}}) {
             SCOPED_TRACE(v);
             EXPECT_EQ(Attacks::set_int("N", v), Attacks::sentinel());
             EXPECT_EQ(Attacks::element(5, 2), n_held);
             EXPECT_EQ(Attacks::set_int("K", v), Attacks::sentinel());
             EXPECT_EQ(Attacks::getvar("X", 3), 3); // the table kept K's 3
             EXPECT_EQ(Attacks::getvar("X", 4), Attacks::sentinel());
         }
         for (int64_t v : {int64_t{INT32_MIN}, int64_t{INT32_MAX}}) {
             EXPECT_EQ(Attacks::set_int("N", v), 0);
             EXPECT_EQ(Attacks::element(5, 2), v);
         }
         // Initial values from the host: one the table cannot hold gives the leaf no value, so
         // K dimensions nothing (cut to 32 bits, 2^32 + 2 would have given X two elements).
         USRUTL_DELCONFIG(&a->table);
         ASSERT_GT(a->registered(rows, {two32 + 2, 9}), 0);
         EXPECT_EQ(Attacks::getvar("X", 1), Attacks::sentinel());
         EXPECT_EQ(Attacks::getvar("Y"), 1);
     }},
    {"an initial value or a host count past the element cap fails the registration",
     [](Attacks* a) {
         ASSERT_GT(a->registered(rows), 0);
         int64_t given = a->table, block = 5, address = config_function_address(), version = 0;
         int64_t ints[8] = {INT32_MAX, 9};
         double reals[8] = {};
         EXPECT_EQ(USRUTL_SETCONFIG(&given, &block, &address, &version, ints, reals), 0);
         EXPECT_EQ(Attacks::getvar("X", 3), 3); // the live table is as it was
         EXPECT_EQ(Attacks::getvar("Y"), 4);
         USRUTL_DELCONFIG(&given);
         EXPECT_EQ(a->registered(rows, {INT32_MAX, 9}), 0);
         a->table = 0;
         DMS_NCOMP[0] = INT32_MAX;
         EXPECT_EQ(a->registered({{"Z", 1, -2, 0, 1}}), 0);
         DMS_NCOMP[0] = 4;
         EXPECT_GT(a->registered({{"Z", 1, -2, 0, 1}}), 0);
         EXPECT_EQ(Attacks::getvar("Z", 4), 4);
     }},
    {"counts that multiply past the cap, or tables past the process's budget, are refused",
     [](Attacks* a) {
         // S holds a Struct per component, each an X of a Real per component; then Y. At 10^4
         // components that is 10^8 elements: refused from the rows and counts, before any is
         // made (the vartab suite counts the allocations; here the answer and what follows).
         const std::vector<config_row> multiplying = {
             {"S", 3, -2, 0, 1}, {"X", 1, -2, 1, 1}, {"Y", 1, -1, 0, 2}};
         DMS_NCOMP[0] = 10000;
         EXPECT_EQ(a->registered(multiplying), 0);
         DMS_NCOMP[0] = 4; // 27 nodes a table
         ASSERT_GT(a->registered(multiplying), 0);
         EXPECT_EQ(Attacks::getvar("Y"), 17);
         USRUTL_DELCONFIG(&a->table);
         // Over all live tables of the process: the budget the environment sets.
         const scoped_environment budget(VARTAB_ELEMENT_BUDGET_VARIABLE, "60");
         int64_t first = a->registered(multiplying);
         ASSERT_GT(first, 0);
         int64_t second = a->registered(multiplying);
         ASSERT_GT(second, 0);
         EXPECT_EQ(a->registered(multiplying), 0); // 81 nodes would pass 60
         USRUTL_DELCONFIG(&first);
         EXPECT_GT(a->registered(multiplying), 0); // a's table
         USRUTL_DELCONFIG(&second);
     }},
    {"an Integer set whose counts multiply past the cap is refused for a few MB, the table kept",
     [](Attacks* a) {
         // Each case: rows, initial Integers, the Integer set, a value past the cap, one that
         // fits, and where Y lies before and after that one. Before its rebuild was counted
         // first, such a set built up to the cap (some 10^7 nodes, a GB) before it was refused.
         struct multiplying_set {
             const char* what;
             std::vector<config_row> rows;
             std::vector<int64_t> ints;
             const char* name;
             int64_t huge, fits, y_before, y_after;
         };
         const multiplying_set cases[] = {
             {"K2 counts the X of each S(K1): 100 x 10^6",
              {{"K1", 0, -1, 0, 1}, {"K2", 0, -1, 0, 1}, {"S", 3, 0, 0, 1}, {"X", 1, 1, 1, 1},
               {"Y", 1, -1, 0, 2}},
              {100, 1}, "K2", 1000000, 3, 101, 301},
             {"K counts S beside it, Structs of three plain Reals: 4 x 3 x 10^6",
              {{"K", 0, -1, 0, 1}, {"S", 3, 0, 0, 1}, {"R1", 1, -1, 1, 1}, {"R2", 1, -1, 1, 1},
               {"R3", 1, -1, 1, 1}, {"Y", 1, -1, 0, 2}},
              {2}, "K", 3000000, 4, 7, 13},
             {"K counts S, each an X over the host's 10^4 components",
              {{"K", 0, -1, 0, 1}, {"S", 3, 0, 0, 1}, {"X", 1, -2, 1, 1}, {"Y", 1, -1, 0, 2}},
              {2}, "K", 10000, 3, 20001, 30001},
         };
         DMS_NCOMP[0] = 10000;
         for (const multiplying_set& c : cases) {
             SCOPED_TRACE(c.what);
             ASSERT_GT(a->registered(c.rows, c.ints), 0);
             const int64_t at = static_cast<int64_t>(c.ints.size()); // the Integer set
             const int64_t held = Attacks::element(5, at);
             const bool measured = platform::restart_resident_peak();
             const int64_t peak = platform::peak_resident_bytes();
             EXPECT_EQ(Attacks::set_int(c.name, c.huge), Attacks::sentinel());
             if (measured) {
                 EXPECT_LT(platform::peak_resident_bytes() - peak, int64_t{16} << 20);
             }
             EXPECT_EQ(Attacks::element(5, at), held);     // nothing reached the block...
             EXPECT_EQ(Attacks::getvar("Y"), c.y_before); // ...and the old value, the old shape
             EXPECT_EQ(Attacks::set_int(c.name, c.fits), 0);
             EXPECT_EQ(Attacks::getvar("Y"), c.y_after);
             USRUTL_DELCONFIG(&a->table);
         }
         DMS_NCOMP[0] = 4;
     }},
    {"an Integer set that would pass the process's budget is refused; its own tree is released",
     [](Attacks* a) {
         // K2 counts the X of each S(K1), K1 = 100: a table of 5 + 100 x (K2 + 2) nodes.
         const std::vector<config_row> multiplying = {{"K1", 0, -1, 0, 1},
                                                      {"K2", 0, -1, 0, 1},
                                                      {"S", 3, 0, 0, 1},
                                                      {"X", 1, 1, 1, 1},
                                                      {"Y", 1, -1, 0, 2}};
         const scoped_environment budget(VARTAB_ELEMENT_BUDGET_VARIABLE, "11000");
         int64_t other = a->registered(multiplying, {100, 40}); // 4,205 nodes
         ASSERT_GT(other, 0);
         ASSERT_GT(a->registered(multiplying, {100, 60}), 0); // 6,205 more
         // 70: 7,205 nodes in place of its 6,205, which is room enough alone (the tree it
         // replaces counts as released), but not beside the other table's 4,205.
         EXPECT_EQ(Attacks::set_int("K2", 70), Attacks::sentinel());
         EXPECT_EQ(Attacks::getvar("Y"), 6001);
         USRUTL_DELCONFIG(&other);
         EXPECT_EQ(Attacks::set_int("K2", 70), 0);
         EXPECT_EQ(Attacks::getvar("Y"), 7001);
         EXPECT_EQ(Attacks::set_int("K2", 120), Attacks::sentinel()); // 12,205 alone
         EXPECT_EQ(Attacks::getvar("Y"), 7001);
     }},
    // ---- Values and names that aim at the table's work: writes of NaNs and signed zeros,
    // names that flood one bucket of the name index. (Their cases go here.)
};

TEST_P(Attacks, EachAttackGetsItsDefinedAnswer) {
    for (const attack& at : attacks) {
        SCOPED_TRACE(at.name);
        Attacks::SetUp();
        standin_write_descriptor(USRUTL_CUSRUTL, 3, 0, 3, 6);
        at.run(this);
        if (table != 0) USRUTL_DELCONFIG(&table);
        table = 0;
        EXPECT_EQ(standin_broken_guards(), 0);
    }
}

// Deep nesting is refused by the build before it recurses, so neither registration nor
// anything after it needs more stack than a small thread has. (Registering 10^5 rows costs
// time in the row insertions, not in the nesting: it runs under one host setup only.)
TEST_P(Attacks, StructsNestedAHundredThousandDeepAreRefusedOnASmallStack) {
    if (GetParam().packing != STANDIN_PACK_MEMORY ||
        GetParam().sentinel != STANDIN_DEFAULT_SENTINEL)
        GTEST_SKIP() << "the nesting does not depend on the host setup";

    int64_t made = -5;
    const std::vector<config_row> deep = nested_structs(100000);
    on_small_stack([&] { made = registered(deep); });
    EXPECT_EQ(made, 0);
    table = 0;
    const std::vector<config_row> deepest = nested_structs(VARTAB_MAX_DEPTH - 1);
    on_small_stack([&] { made = registered(deepest); });
    EXPECT_GT(made, 0);
    EXPECT_EQ(getvar("LEAF"), 1);
    EXPECT_EQ(set_real("LEAF", 4.5), 0);
    EXPECT_EQ(real_word(1), 4.5);
}

// A host that rewrites a variable's element, or resets its outputs to the missing value,
// between two sets of the same value: the second set still leaves the block holding the value.
TEST_P(Attacks, ASetDeliversWhatTheBlockLostSinceTheLastOne) {
    ASSERT_GT(registered(rows), 0);
    ASSERT_EQ(set_int("N", 5), 0);
    ASSERT_EQ(set_real("Y", 5.0), 0);
    ASSERT_EQ(set_char("T1", "FIVE"), 0);
    const int64_t n = getvar("N"), y = getvar("Y");
    for (int round = 0; round < 2; ++round) {
        if (round == 0) { // the host or the model writes the elements
            element(5, n) = 7;
            const double seven = 7.0;
            memcpy(&element(7, y), &seven, 8);
            int64_t index = 1, length = 5;
            USRUTL_SETCSTR(&index, "SEVEN", &length, 5);
        } else { // the host resets its outputs
            element(5, n) = sentinel();
            memcpy(&element(7, y), &DMS_RGLOB[0], 8);
            element(1, 1) = sentinel();
        }
        EXPECT_EQ(set_int("N", 5), 0);
        EXPECT_EQ(set_real("Y", 5.0), 0);
        EXPECT_EQ(set_char("T1", "FIVE"), 0);
        int64_t iv = 0;
        double rv = 0;
        ASSERT_EQ(get_int("N", &iv), 0);
        ASSERT_EQ(get_real("Y", &rv), 0);
        EXPECT_EQ(iv, 5);
        EXPECT_EQ(rv, 5.0);
        EXPECT_EQ(get_char("T1"), "FIVE");
    }
    // Initial values the block never held: K's 3 came from the registration.
    element(5, 1) = 0;
    EXPECT_EQ(set_int("K", 3), 0);
    EXPECT_EQ(element(5, 1), 3);
}

STANDIN_INSTANTIATE(Attacks);

} // namespace
