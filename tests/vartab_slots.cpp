// Value slots and synchronisation: the exact calls a host sees from rebuilds and syncs.
#include "tests/support/vartab_suite.h"
#include "vartab/internal.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

using namespace table_builder;
using namespace vartab_detail;
using lines = hook_recorder::lines;

namespace {

constexpr int32_t I = VARTAB_TYPE_INTEGER, R = VARTAB_TYPE_REAL, C = VARTAB_TYPE_CHAR,
                  S = VARTAB_TYPE_STRUCT, SC = VARTAB_DIM_SCALAR;

// Sets K by value and rebuilds from K's parent, then synchronises: what a by-name set of an
// integer does.
void set_count(vartab_handle table, const char* path, int32_t v) {
    const vartab_handle k = node_at(table, path);
    set_int(k, v);
    ASSERT_EQ(vartab_build_tree(table, node_of(k)->parent, nullptr), 0);
    ASSERT_EQ(vartab_sync_slots(table), 0);
}

} // namespace

class Slots : public vartab_suite {};
VARTAB_SUITE_MODES(Slots);

TEST_P(Slots, RebuildNotifiesEachKindAndPushesEverySlot) {
    table_guard g{make_table(
        7, {{"A", I, SC, 0}, {"S", S, SC, 0}, {"T", C, SC, 1}, {"X", R, SC, 1}, {"B", I, SC, 0}})};
    std::vector<int64_t> ints{4, VARTAB_NO_INT_VALUE};
    std::vector<double> reals{2.5};
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    hook_recorder::clear();
    value_cursor c{ints.data(), reals.data(), 0, 0};
    ASSERT_EQ(vartab_rebuild(g.table, &c), 0);
    EXPECT_EQ(hook_recorder::text_lines(),
              (lines{"notice 7 0 2", "store 7 0 0 4", "store 7 0 1 null", "notice 7 1 1",
                     "store 7 1 0 2.5", "notice 7 2 1", "store 7 2 0 null"}));
    EXPECT_EQ(dump_slots(g.table), "i[4*,-*] r[2.5*] c[-*]");
    EXPECT_EQ(dump_counters(table_of(g.table)->root), "4/4/0/2/1/1");
    EXPECT_EQ(dump_counters(node_at(g.table, "S")), "2/2/0/0/1/1");

    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(), lines{});
    EXPECT_EQ(dump_slots(g.table), "i[4,-] r[2.5] c[-]");
}

TEST_P(Slots, SyncPushesOnlyWhatChanged) {
    table_guard g{make_table(3, {{"X", R, SC, 0}, {"T", C, SC, 0}, {"N", R, SC, 0}})};
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    set_real(node_at(g.table, "X"), 1.25);
    ASSERT_TRUE(set_text(node_at(g.table, "T"), "abc"));
    set_real(node_at(g.table, "N"), NAN);
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(),
              (lines{"store 3 1 0 1.25", "store 3 1 1 nan", "store 3 2 0 \"abc\""}));

    // The same real again: nothing. The same text: a new block, pushed again. Reals compare bit
    // for bit: the NaN that stays is unchanged, another NaN and a zero of the other sign are not.
    set_real(node_at(g.table, "X"), 1.25);
    ASSERT_TRUE(set_text(node_at(g.table, "T"), "abc"));
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(), (lines{"store 3 2 0 \"abc\""}));
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(), lines{});
    set_real(node_at(g.table, "N"), -std::nan("1"));
    set_real(node_at(g.table, "X"), 0.0);
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(), (lines{"store 3 1 0 0", "store 3 1 1 nan"}));
    set_real(node_at(g.table, "X"), -0.0);
    set_real(node_at(g.table, "N"), 2.0);
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(), (lines{"store 3 1 0 -0", "store 3 1 1 2"}));

    // A value taken away is pushed as null.
    node_of(node_at(g.table, "X"))->u.leaf.has_value = 0;
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(), (lines{"store 3 1 0 null"}));
}

TEST_P(Slots, ANewCountShrinksAndGrowsTheArrayBehindIt) {
    table_guard g{make_table(7, {{"K", I, SC, 0}, {"X", R, 0, 0}, {"Y", R, SC, 0}})};
    std::vector<int64_t> ints{5};
    std::vector<double> reals{0, 1, 2, 3, 4, 9};
    ASSERT_EQ(vartab_rebuild_with_values(g.table, ints.data(), reals.data()), 0);
    hook_recorder::clear();

    set_count(g.table, "K", 3);
    EXPECT_EQ(hook_recorder::text_lines(),
              (lines{"store 7 0 0 3", "notice 7 1 4", "store 7 1 4 null", "store 7 1 5 null",
                     "store 7 1 3 9"}));
    EXPECT_EQ(dump_tree(g.table), "K=3,X[0=0,1=1,2=2],Y=9");

    hook_recorder::clear();
    set_count(g.table, "K", 4);
    EXPECT_EQ(hook_recorder::text_lines(),
              (lines{"store 7 0 0 4", "notice 7 1 5", "store 7 1 3 null", "store 7 1 4 9"}));
    EXPECT_EQ(dump_slots(g.table), "i[4*] r[0,1,2,-*,9*] c[]");
}

TEST_P(Slots, RebuildWithValuesHoldsTheStoreAtItsDefault) {
    table_guard g{make_table(5, {{"A", I, SC, 0}, {"X", R, SC, 0}})};
    std::vector<int64_t> ints{8};
    std::vector<double> reals{0.5};
    std::vector<bool> held;
    hook_recorder::on_call([&](const hook_recorder::call&) {
        held.push_back(vartab_hooks()->value_store == vartab_default_value_store());
    });
    ASSERT_EQ(vartab_rebuild_with_values(g.table, ints.data(), reals.data()), 0);
    hook_recorder::on_call(nullptr);
    EXPECT_EQ(hook_recorder::text_lines(), (lines{"notice 5 0 1", "notice 5 1 1"}));
    EXPECT_EQ(held, (std::vector<bool>{true, true}));
    EXPECT_EQ(vartab_hooks()->value_store, hook_recorder::store_function());
    // Nothing was handed to the host, and no slot stays marked as changed.
    EXPECT_EQ(dump_slots(g.table), "i[8] r[0.5] c[]");

    // Nothing was pushed, so the slots already agree with the tree.
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(), lines{});
}

TEST_P(Slots, ALaterRebuildNeitherClearsOldPositionsNorNotifiesEmptyKinds) {
    table_guard g{make_table(2, {{"A", I, SC, 0}, {"B", I, SC, 0}, {"T", C, SC, 0}})};
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    vartab_delete_row(g.table, 2);
    vartab_delete_row(g.table, 1);
    hook_recorder::clear();
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    EXPECT_EQ(hook_recorder::text_lines(), (lines{"notice 2 0 1", "store 2 0 0 null"}));
}

TEST_P(Slots, WithoutATreeASyncEmptiesTheArrays) {
    table_guard g{make_table(2, {{"A", I, SC, 0}, {"X", R, SC, 0}, {"Y", R, SC, 0}})};
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    const vartab_handle root = table_of(g.table)->root;
    table_of(g.table)->root = 0;
    vartab_free_tree(root);
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(g.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(),
              (lines{"notice 2 0 0", "store 2 0 0 null", "notice 2 1 0", "store 2 1 0 null",
                     "store 2 1 1 null"}));
    EXPECT_EQ(dump_slots(g.table), "i[] r[] c[]");
    EXPECT_EQ(table_of(g.table)->slots[1], 0u);
    EXPECT_EQ(vartab_sync_slots(0), 0);
}

TEST_P(Slots, LeavesOfAnInvalidKindGetNoSlot) {
    table_guard g{make_table(4, {{"Z", 7, SC, 0}, {"X", R, SC, 0}, {"W", -2, SC, 0}})};
    std::vector<double> reals{1.5};
    ASSERT_EQ(vartab_rebuild_with_values(g.table, nullptr, reals.data()), 0);
    EXPECT_EQ(hook_recorder::text_lines(), (lines{"notice 4 1 1"}));
    EXPECT_EQ(dump_counters(table_of(g.table)->root), "1/1/0/0/1/0");
}

TEST_P(Slots, CountersFollowIo) {
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 2);
    table_guard g{make_table(4, {{"S", S, VARTAB_DIM_COMPONENTS, 0},
                                 {"A", I, SC, 1, VARTAB_IO_OUTPUT},
                                 {"B", C, SC, 1, VARTAB_IO_BOTH},
                                 {"X", R, SC, 0, VARTAB_IO_INPUT},
                                 {"Q", R, SC, 0, 9}})};
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    EXPECT_EQ(dump_counters(table_of(g.table)->root), "6/3/4/2/2/2");
    EXPECT_EQ(dump_counters(node_at(g.table, "S")), "4/2/4/2/0/2");
    EXPECT_EQ(dump_counters(node_at(g.table, "S.1")), "2/1/2/1/0/1");
}

namespace {

// More than 128 leaves of each kind, with and without values, texts, a Struct array and a Real
// array by the Integer N, and leaves of an invalid kind: a tree whose first count fills its
// arrays in place.
std::vector<std::string> large_names;

vartab_handle large_table(int32_t id) {
    std::vector<row_spec> rows{{"N", I, SC, 0}, {"S", S, 0, 0}, {"A", R, SC, 1}, {"T", C, SC, 1},
                               {"K", I, SC, 1}, {"V", R, 0, 0}, {"Z", 7, SC, 0}};
    large_names.resize(450);
    for (int32_t i = 0; i < 450; ++i) {
        large_names[static_cast<size_t>(i)] = "L" + std::to_string(i);
        rows.push_back({large_names[static_cast<size_t>(i)].c_str(), i % 3, SC, 0});
    }
    const vartab_handle t = make_table(id, rows);
    std::vector<int64_t> ints(200);
    std::vector<double> reals(200);
    for (int32_t i = 0; i < 200; ++i) {
        ints[static_cast<size_t>(i)] = i % 4 == 1 ? VARTAB_NO_INT_VALUE : 7 * i;
        reals[static_cast<size_t>(i)] = i % 5 == 2 ? NAN : 0.5 * i;
    }
    ints[0] = 3; // N
    EXPECT_EQ(vartab_rebuild_with_values(t, ints.data(), reals.data()), 0);
    EXPECT_TRUE(set_text(node_at(t, "S.1.T"), "one"));
    EXPECT_TRUE(set_text(node_at(t, "L2"), "two"));
    EXPECT_TRUE(set_text(node_at(t, "L449"), ""));
    vartab_free_slots(t); // as a rebuild leaves them before its count
    return t;
}

// Every field of a slot as text: a number by its bits, a text by its characters.
std::string slot_fields(int32_t k, const value_slot& s) {
    std::string value;
    uint64_t bits = 0;
    if (k == 0) bits = static_cast<uint32_t>(s.value.i32);
    if (k == 1) std::memcpy(&bits, &s.value.real, sizeof bits);
    if (k != 2) value = std::to_string(bits);
    if (k == 2 && s.has_value) value = static_cast<const char*>(deref(s.value.text));
    return std::to_string(s.changed) + "/" + std::to_string(s.kind) + "/" +
           std::to_string(s.has_value) + "/" + value;
}

// The lists of a count made outside a synchronisation, released at the end of the test.
struct listed_count {
    slot_work w{};
    ~listed_count() {
        for (int32_t k = 0; k < VARTAB_KINDS; ++k)
            work_free(w.kinds[k].new_slots);
    }
};

// What a host holds after the recorded calls: per kind, the last count and each slot's last
// store.
std::string host_holds() {
    std::map<int32_t, std::vector<std::string>> arrays;
    for (const hook_recorder::call& c : hook_recorder::calls()) {
        if (c.what == hook_recorder::hook::slot_count_notice)
            arrays[c.code_or_kind].resize(static_cast<size_t>(c.number), "?");
        if (c.what != hook_recorder::hook::value_store) continue;
        auto& a = arrays[c.code_or_kind];
        if (c.number >= 0 && static_cast<size_t>(c.number) < a.size())
            a[static_cast<size_t>(c.number)] = hook_recorder::to_text(c);
        else
            a.push_back("beyond: " + hook_recorder::to_text(c));
    }
    std::string out;
    for (auto& [k, a] : arrays) {
        out += std::to_string(k) + ":";
        for (auto& v : a)
            out += v.substr(v.find(' ', 8) + 1) + ",";
    }
    return out;
}

} // namespace

// The count that lists the new slots on the work heap (vartab_count_slots) is the reference: the
// first count of a large tree, which fills its arrays in place, gives each slot the same fields
// and the host the same calls (a notice per kind, then every slot in order).
TEST_P(Slots, ALargeTreesFirstCountFillsItsArraysAsTheListingCountDoes) {
    table_guard listed{large_table(6)};
    listed_count count;
    const slot_work& w = count.w;
    vartab_count_slots(table_of(listed.table)->root, listed.table, &count.w);
    lines expected;
    for (int32_t k = 0; k < VARTAB_KINDS; ++k) {
        const slot_work_list& l = w.kinds[k];
        ASSERT_GT(l.count, 128);
        ASSERT_EQ(l.n_new, l.count);
        expected.push_back("notice 6 " + std::to_string(k) + " " + std::to_string(l.count));
        for (int32_t j = 0; j < l.n_new; ++j) {
            const value_slot& s = l.new_slots[j];
            hook_recorder::call c{
                hook_recorder::hook::value_store, 6, k, j, s.has_value != 0, 0, 0, ""};
            if (k == 0) c.int_value = s.value.i32;
            if (k == 1) std::memcpy(&c.real_bits, &s.value.real, sizeof c.real_bits);
            if (k == 2 && s.has_value) c.text = static_cast<const char*>(deref(s.value.text));
            expected.push_back(hook_recorder::to_text(c));
        }
    }

    table_guard filled{large_table(6)};
    hook_recorder::clear();
    ASSERT_EQ(vartab_sync_slots(filled.table), 0);
    EXPECT_EQ(hook_recorder::text_lines(), expected);
    EXPECT_EQ(dump_counters(table_of(filled.table)->root),
              dump_counters(table_of(listed.table)->root));
    for (int32_t k = 0; k < VARTAB_KINDS; ++k) {
        SCOPED_TRACE("kind " + std::to_string(k));
        const slot_work_list& l = w.kinds[k];
        ASSERT_EQ(table_of(filled.table)->slot_counts[k], l.count);
        const value_slot* a = slots_of(table_of(filled.table)->slots[k]);
        for (int32_t j = 0; j < l.count; ++j)
            ASSERT_EQ(slot_fields(k, a[j]), slot_fields(k, l.new_slots[j])) << j;
    }
}

// A kind whose array cannot be had before the count answers -1 and tells the host nothing of
// that kind; the next synchronisation completes it, through the listing count, to what the host
// holds after an undisturbed one.
TEST_P(Slots, ALargeTreesArrayThatCannotBeHadIsCompletedByTheNextSync) {
    std::string reference;
    for (int64_t n = 0;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        const vartab_handle t = large_table(8);
        hook_recorder::clear();
        int32_t result = 0;
        const bool fired = checking_alloc::failing_at(n, [&] { result = vartab_sync_slots(t); });
        EXPECT_EQ(result, fired ? -1 : 0);
        if (fired) {
            // The n-th allocation is kind n-1's array.
            for (const hook_recorder::call& c : hook_recorder::calls())
                EXPECT_NE(c.code_or_kind, n - 1) << hook_recorder::to_text(c);
            EXPECT_EQ(vartab_sync_slots(t), 0);
        }
        std::string slots = dump_slots(t);
        std::erase(slots, '*');
        const std::string state = slots + " | " + host_holds();
        vartab_destroy(t);
        EXPECT_EQ(checking_alloc::live_blocks(), 0u);
        EXPECT_EQ(checking_alloc::live_work_buffers(), 0u);
        if (n == 0) reference = state;
        EXPECT_EQ(state, reference);
        if (n > 0 && !fired) break;
        ASSERT_LT(n, 10);
    }
}
