// The roads of the name index that answer without a walk, against the plain search: members of
// a Struct array at depth, in every element, before and after a reshape moves their slots; a
// reshape patched into the index; the index rebuilt (or released) by the synchronisation that
// finds it stale; and names chosen to crowd one place of an index, which its table's seed
// scatters.
#include "tests/support/vartab_suite.h"
#include "vartab/internal.h"
#include "vartab/lookup_index.h"
#include "vartab/lookup_index_records.h"

#include <cstring>
#include <functional>
#include <string>

using namespace table_builder;
using namespace vartab_detail;

namespace {

constexpr int32_t I = VARTAB_TYPE_INTEGER, R = VARTAB_TYPE_REAL, C = VARTAB_TYPE_CHAR,
                  S = VARTAB_TYPE_STRUCT, SC = VARTAB_DIM_SCALAR;

std::string message(const char* m) {
    return m != nullptr ? m : "ok";
}

class IndexRoads : public vartab_suite {};
VARTAB_SUITE_MODES(IndexRoads);

// Runs the body once per lookup mode and answers its lines, each followed by the host calls.
std::vector<std::string> in_both_modes(const std::function<void(std::vector<std::string>*)>& body,
                                       std::vector<std::string>* indexed) {
    std::vector<std::string> out[2];
    for (int32_t m = 0; m < 2; ++m) {
        vartab_set_lookup_mode(m == 0 ? VARTAB_LOOKUP_PLAIN : VARTAB_LOOKUP_INDEXED);
        hook_recorder::clear();
        body(&out[m]);
        for (const std::string& call : hook_recorder::text_lines())
            out[m].push_back("  " + call);
    }
    vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
    *indexed = out[1];
    return out[0];
}

// N dimensions A before every other leaf; S over the components holds T1.T2.T3 with V, a Char
// W and an Integer K, beside a Real U in T1; a Real array Z over the inlets follows.
const std::vector<row_spec> deep_rows = {
    {"N", I, SC, 0},  {"A", R, 0, 0},  {"P", R, SC, 0},  {"S", S, VARTAB_DIM_COMPONENTS, 0},
    {"T1", S, SC, 1}, {"U", R, SC, 2}, {"T2", S, SC, 2}, {"T3", S, SC, 3},
    {"V", R, SC, 4},  {"W", C, SC, 4}, {"K", I, SC, 4},  {"Z", R, VARTAB_DIM_INLET, 0}};

// Every element's members by the exported routines' roads (one number, from 1), read and set,
// then N set so that A grows and shrinks and every slot after it moves, and all again.
TEST_P(IndexRoads, MembersDeepInAStructArrayAnswerAsThePlainSearchAcrossReshapes) {
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 4);
    hook_recorder::answer(VARTAB_DIM_INLET, 3);
    std::vector<std::string> indexed;
    const std::vector<std::string> plain = in_both_modes(
        [](std::vector<std::string>* out) {
            const vartab_handle t = make_table(3, deep_rows);
            table_guard g{t};
            const int64_t ints[] = {2, 0, 0, 0, 0};
            const double reals[64] = {1, 2, 3};
            ASSERT_EQ(vartab_rebuild_with_values(t, ints, reals), 0);
            double v = 0.5;
            for (int32_t count : {2, 5, 1, 5}) {
                for (int32_t e = 0; e <= 6; ++e) {
                    for (const char* name : {"V", "U", "K", "W", "T3", "Z", "P", "A", "S"}) {
                        int32_t pos = -1, kind = -1;
                        const char* m = vartab_slot_by_name_n_one_based(t, name, std::strlen(name),
                                                                        &e, 1, &pos, &kind);
                        out->push_back(std::string(name) + "(" + std::to_string(e) +
                                       "): " + message(m) + " " + std::to_string(kind) + ":" +
                                       std::to_string(pos));
                        v += 1;
                        const int32_t k = kind == I ? I : R;
                        const int32_t i = static_cast<int32_t>(v);
                        m = vartab_set_kind_by_name_n_one_based(
                            t, name, std::strlen(name), &e, 1, k,
                            k == I ? static_cast<const void*>(&i) : static_cast<const void*>(&v));
                        out->push_back("  set " + message(m));
                    }
                }
                const int32_t one[] = {1};
                out->push_back(
                    "N=" + std::to_string(count) + ": " +
                    message(vartab_set_kind_by_name_n_one_based(t, "N", 1, one, 1, I, &count)));
            }
            out->push_back(dump_tree(t) + " | " + dump_slots(t));
        },
        &indexed);
    EXPECT_EQ(indexed, plain);
}

// The index is patched when an Integer gives the array beside it a new count: it stays the
// block it was, fresh for the new tree, and the next Real set pushes its one slot.
TEST_P(IndexRoads, AReshapeIsPatchedIntoTheIndexAndTheNextSetPushesOneSlot) {
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 2);
    hook_recorder::answer(VARTAB_DIM_INLET, 1);
    const vartab_handle t = make_table(4, deep_rows);
    table_guard g{t};
    const int64_t ints[] = {3, 0, 0};
    const double reals[64] = {};
    ASSERT_EQ(vartab_rebuild_with_values(t, ints, reals), 0);
    const vartab_handle block = table_of(t)->index;
    ASSERT_NE(block, 0u);
    const int32_t one[] = {1}, six = 6;
    ASSERT_EQ(vartab_set_kind_by_name_n_one_based(t, "N", 1, one, 1, I, &six), nullptr);
    EXPECT_EQ(table_of(t)->index, block);
    ASSERT_TRUE(index_fresh(index_of(t), table_of(t)));
    EXPECT_EQ(index_of(t)->sync_clean, 1);
    hook_recorder::clear();
    const int32_t two[] = {2};
    const double x = 7.5;
    EXPECT_EQ(vartab_set_kind_by_name_n_one_based(t, "V", 1, two, 1, R, &x), nullptr);
    // A's six elements, P, U and V of S(1), U of S(2) before it: real slot 10.
    EXPECT_EQ(hook_recorder::text_lines(), (hook_recorder::lines{"store 4 1 10 7.5"}));
}

// A synchronisation that finds the index stale builds it again; one that cannot releases it,
// so no stale block outlives the synchronisation.
TEST_P(IndexRoads, TheSynchronisationThatFindsTheIndexStaleRebuildsOrReleasesIt) {
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 2);
    hook_recorder::answer(VARTAB_DIM_INLET, 1);
    const vartab_handle t = make_table(5, deep_rows);
    table_guard g{t};
    ASSERT_EQ(vartab_rebuild(t, nullptr), 0);
    ASSERT_NE(table_of(t)->index, 0u);
    ASSERT_EQ(vartab_build_tree(t, 0, nullptr), 0); // stale now
    ASSERT_EQ(vartab_sync_slots(t), 0);
    EXPECT_TRUE(index_fresh(index_of(t), table_of(t)));

    // The index's blocks are the only allocations of this synchronisation: when one fails, the
    // synchronisation says so and keeps no index.
    ASSERT_EQ(vartab_build_tree(t, 0, nullptr), 0);
    int32_t result = 0;
    ASSERT_TRUE(checking_alloc::failing_at(1, [&] { result = vartab_sync_slots(t); }));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(table_of(t)->index, 0u);
    // Lookups answer all the same, by the plain search, and the next synchronisation builds it.
    int32_t pos = -1, kind = -1;
    const int32_t second[] = {1};
    EXPECT_EQ(message(vartab_slot_by_name(t, "V", second, 1, &pos, &kind)), "ok");
    ASSERT_EQ(vartab_sync_slots(t), 0);
    EXPECT_TRUE(index_fresh(index_of(t), table_of(t)));
}

// The inverse of mix_key, to choose keys whose hash by a seed of 0 is given.
uint64_t unmix(uint64_t x) {
    x ^= x >> 33;
    x *= 0x9cb4b2f8129337dbULL; // inverse of 0xc4ceb9fe1a85ec53
    x ^= x >> 33;
    x *= 0x4f74430c22a54005ULL; // inverse of 0xff51afd7ed558ccd
    x ^= x >> 33;
    return x;
}

// Names of 8 characters whose hashes by a seed of 0 all share their high 32 bits, so that any
// table placing them with that seed puts every one in the same place.
std::vector<std::string> crowding_names(int32_t n) {
    std::vector<std::string> names;
    for (uint64_t low = 1; static_cast<int32_t>(names.size()) < n; ++low) {
        const uint64_t key = unmix(0x5eed0000ull << 32 | low);
        std::string name(8, ' ');
        bool usable = true;
        for (int32_t b = 0; b < 8; ++b) {
            const unsigned char c = static_cast<unsigned char>(key >> (8 * b));
            if (c == 0 || c == ' ' || (c >= '0' && c <= '9')) usable = false;
            name[static_cast<size_t>(b)] = static_cast<char>(c);
        }
        if (usable) names.push_back(name);
    }
    return names;
}

// The longest run of the names' table from an entry's own place to where it lies.
uint32_t longest_probe(const lookup_index* ix) {
    const name_slot* t = names_of(ix);
    uint32_t longest = 0;
    for (uint32_t i = 0; i < ix->name_cap; ++i) {
        if (!(t[i].info & name_occupied) || (t[i].info & name_long)) continue;
        const uint32_t home = place_of(mix_key(t[i].key ^ ix->seed), ix->name_cap);
        const uint32_t run = i >= home ? i - home : i + ix->name_cap - home;
        if (run > longest) longest = run;
    }
    return longest;
}

TEST_P(IndexRoads, NamesChosenToCrowdOnePlaceAreScatteredByTheTablesSeed) {
    const bool relocating = GetParam() == checking_alloc::mode::relocating;
    const int32_t count = relocating ? 300 : 2000;
    const std::vector<std::string> names = crowding_names(count);
    std::vector<row_spec> rows;
    for (const std::string& n : names)
        rows.push_back({n.c_str(), R, SC, 0});
    const vartab_handle t = make_table(6, rows), u = make_table(7, rows);
    table_guard g{t}, h{u};
    EXPECT_NE(table_of(t)->hash_seed, table_of(u)->hash_seed);
    ASSERT_EQ(vartab_rebuild(t, nullptr), 0);
    EXPECT_LT(longest_probe(index_of(t)), 256u);

    // With a seed of 0 they all land in one place; every name is found all the same.
    table_of(u)->hash_seed = 0;
    ASSERT_EQ(vartab_rebuild(u, nullptr), 0);
    EXPECT_GE(longest_probe(index_of(u)), static_cast<uint32_t>(count - 1));
    for (const vartab_handle table : {t, u})
        for (size_t i = 0; i < names.size(); i += 97) {
            int32_t pos = -1, kind = -1;
            ASSERT_EQ(vartab_slot_by_name(table, names[i].c_str(), nullptr, 0, &pos, &kind),
                      nullptr);
            EXPECT_EQ(pos, static_cast<int32_t>(i));
        }
}

} // namespace
