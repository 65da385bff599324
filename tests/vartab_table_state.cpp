// The derived state of a table is its own: work on one table leaves another's index and the
// record of its last synchronisation untouched; node operations that do not know their table
// never leave an index stale; value references handed out keep every set on the full walk; an
// Integer set rebuilds only when it changes a count. Each case runs in both lookup modes, which
// must give the same host calls.
#include "authoring/authoring.h"
#include "authoring/commit.h"
#include "authoring/row_values.h"
#include "tests/support/vartab_suite.h"
#include "vartab/internal.h"
#include "vartab/lookup_index.h"

#include <cstring>
#include <functional>

using namespace table_builder;
using namespace vartab_detail;

namespace {

constexpr int32_t I = VARTAB_TYPE_INTEGER, R = VARTAB_TYPE_REAL, C = VARTAB_TYPE_CHAR,
                  S = VARTAB_TYPE_STRUCT, SC = VARTAB_DIM_SCALAR;

// K dimensions X; J dimensions nothing; F{P, Z(components)} is a Struct; Y is a last Real.
const std::vector<row_spec> block_rows = {{"K", I, SC, 0}, {"J", I, SC, 0},
                                          {"X", R, 0, 0},  {"F", S, SC, 0},
                                          {"P", R, SC, 1}, {"Z", R, VARTAB_DIM_COMPONENTS, 1},
                                          {"Y", R, SC, 0}};

vartab_handle block_table(int32_t id) {
    const vartab_handle t = make_table(id, block_rows);
    const int64_t ints[] = {3, 7};
    const double reals[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(vartab_rebuild_with_values(t, ints, reals), 0);
    // Registered again, as USRUTL_SETCONFIG does with a table's own handle: a new root.
    EXPECT_EQ(vartab_rebuild_with_values(t, ints, reals), 0);
    return t;
}

std::string message(const char* m) {
    return m != nullptr ? m : "ok";
}

const char* set_real(vartab_handle t, const char* name, int32_t element, double v) {
    const int32_t numbers[] = {element};
    return vartab_set_kind_by_name_n_one_based(t, name, std::strlen(name), numbers, 1, R, &v);
}

const char* set_int(vartab_handle t, const char* name, int32_t v) {
    const int32_t numbers[] = {1};
    return vartab_set_kind_by_name_n_one_based(t, name, std::strlen(name), numbers, 1, I, &v);
}

// What one table's derived state is made of, to see that another table's work leaves it be.
struct derived {
    uint64_t shape_gen, value_gen, built_at;
    vartab_handle index;
    int32_t sync_clean;
    bool operator==(const derived&) const = default;
};

derived derived_of(vartab_handle t) {
    const lookup_index* ix = index_of(t);
    return derived{table_of(t)->shape_gen, table_of(t)->value_gen, ix ? ix->built_at : 0,
                   table_of(t)->index, ix ? ix->sync_clean : -1};
}

class TableState : public vartab_suite {};
VARTAB_SUITE_MODES(TableState);

// Runs the body once per lookup mode and answers the host calls of each.
std::vector<std::vector<std::string>> in_both_modes(const std::function<void()>& body) {
    std::vector<std::vector<std::string>> calls;
    for (int32_t mode : {VARTAB_LOOKUP_PLAIN, VARTAB_LOOKUP_INDEXED}) {
        vartab_set_lookup_mode(mode);
        hook_recorder::clear();
        body();
        calls.push_back(hook_recorder::text_lines());
    }
    vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
    return calls;
}

TEST_P(TableState, WorkOnOneTableLeavesAnotherTableAlone) {
    const vartab_handle a = block_table(1), b = block_table(2);
    table_guard ga{a}, gb{b};
    EXPECT_EQ(message(set_real(b, "Y", 1, 9.5)), "ok"); // b's index and sync record are made
    const derived before = derived_of(b);
    ASSERT_EQ(before.sync_clean, 1);

    // Everything that changes a's tree, its values or its rows.
    EXPECT_EQ(message(set_int(a, "K", 5)), "ok"); // reshapes X
    EXPECT_EQ(message(set_int(a, "J", 8)), "ok");
    EXPECT_EQ(message(set_real(a, "X", 2, 4.5)), "ok");
    vartab_handle tail = node_at(a, "X.3");
    ASSERT_NE(tail, 0u);
    node_of(node_at(a, "X.2"))->next = 0; // the caller ends the chain before the freed part
    vartab_free_tree(tail);
    EXPECT_EQ(vartab_rebuild(a, nullptr), 0);
    const vartab_handle edited = make_table(1, block_rows);
    EXPECT_EQ(vartab_commit(a, edited), VARTAB_COMMITTED);
    vartab_note_table_change(a);
    EXPECT_EQ(derived_of(b), before);

    // b still pushes a Real set by name as its one slot, allocating nothing.
    hook_recorder::clear();
    const int64_t allocations = checking_alloc::allocations();
    EXPECT_EQ(message(set_real(b, "P", 1, 0.25)), "ok");
    EXPECT_EQ(checking_alloc::allocations(), allocations);
    EXPECT_EQ(hook_recorder::text_lines(), (hook_recorder::lines{"store 2 1 3 0.25"}));
}

// Freeing part of a tree, or taking a node out of a chain, without naming the table: the table
// notices before it uses its index again, in every lookup and in the next set.
TEST_P(TableState, NodeOperationsWithoutTheirTableLeaveNoStaleIndex) {
    const auto calls = in_both_modes([] {
        const vartab_handle t = block_table(1);
        table_guard g{t};
        int32_t pos = -1, kind = -1;
        const int32_t three[] = {3};
        EXPECT_EQ(message(vartab_slot_by_name_n_one_based(t, "X", 1, three, 1, &pos, &kind)), "ok");
        // Element 3 of X goes, the table unnamed.
        const vartab_handle gone = node_at(t, "X.2");
        node_of(node_at(t, "X.1"))->next = 0;
        vartab_free_tree(gone);
        EXPECT_EQ(message(vartab_slot_by_name_n_one_based(t, "X", 1, three, 1, &pos, &kind)),
                  "Variable not found");
        EXPECT_EQ(message(vartab_slot_by_name_n_one_based(t, "Y", 1, three, 1, &pos, &kind)), "ok");
        EXPECT_EQ(pos, 5); // the plain count, from the counters of the last synchronisation
        // F's members leave their chain by the authoring utility, then a set walks the tree.
        vartab_handle head = node_of(node_at(t, "F"))->first_child;
        const vartab_handle p =
            vartab_take_matching_node(nullptr, &head, handles_of(table_of(t)->rows)[4], nullptr);
        EXPECT_NE(p, 0u);
        node_of(node_at(t, "F"))->first_child = head;
        vartab_free_tree(p);
        EXPECT_EQ(message(set_real(t, "Y", 1, 0.5)), "ok");
        EXPECT_EQ(message(set_real(t, "P", 1, 0.5)), "Name not found");
        // A leaf changed in place, noted by its node.
        table_builder::set_real(node_at(t, "Y"), 6.5);
        EXPECT_EQ(message(set_real(t, "X", 1, 1.5)), "ok");
    });
    EXPECT_EQ(calls[1], calls[0]);
    // The last set pushes Y's change as well as its own.
    ASSERT_GE(calls[0].size(), 2u);
    EXPECT_EQ(calls[0].back(), "store 1 1 3 6.5");
}

// A reference from vartab_value_by_name or vartab_io_value lets the caller write the leaf; the
// next set of another Real then pushes both slots, as the full walk does.
TEST_P(TableState, ChangesThroughValueReferencesArePushedByTheNextSet) {
    for (int32_t how = 0; how < 2; ++how) {
        SCOPED_TRACE(how == 0 ? "by name" : "by io row");
        const auto calls = in_both_modes([how] {
            const vartab_handle t = block_table(1);
            table_guard g{t};
            EXPECT_EQ(message(set_real(t, "Y", 1, 9.5)), "ok");
            const void* v = nullptr;
            int32_t kind = -1;
            const int32_t two[] = {1};
            if (how == 0)
                EXPECT_EQ(message(vartab_value_by_name(t, "X", two, 1, &v, &kind)), "ok");
            else
                EXPECT_EQ(message(vartab_io_value(t, 3, &v, 0)), "ok"); // X(1): inputs K, J, X(0)
            *static_cast<double*>(const_cast<void*>(v)) = 42;
            hook_recorder::clear();
            EXPECT_EQ(message(set_real(t, "P", 1, 0.125)), "ok");
            EXPECT_EQ(message(set_real(t, "Y", 1, 0.25)), "ok");
        });
        EXPECT_EQ(calls[1], calls[0]);
        EXPECT_EQ(calls[0], (hook_recorder::lines{"store 1 1 1 42", "store 1 1 3 0.125",
                                                  "store 1 1 5 0.25"}));
    }
}

// A set of the value the leaf holds still reaches the host, once, on every road.
TEST_P(TableState, ASetOfTheHeldValueIsDeliveredOnce) {
    const auto calls = in_both_modes([] {
        const vartab_handle t = block_table(1);
        table_guard g{t};
        EXPECT_EQ(message(set_real(t, "Y", 1, 9.5)), "ok");
        hook_recorder::clear();
        EXPECT_EQ(message(set_real(t, "Y", 1, 9.5)), "ok");
        EXPECT_EQ(message(set_int(t, "J", 7)), "ok");
    });
    EXPECT_EQ(calls[1], calls[0]);
    EXPECT_EQ(calls[0],
              (hook_recorder::lines{"store 1 1 5 9.5", "query 1 -2 -> 1", "store 1 0 1 7"}));
}

// An Integer set rebuilds only what its value changes: the shape generation tells whether the
// tree was rebuilt; the host hears the same questions and stores in both modes.
TEST_P(TableState, IntegerSetsRebuildOnlyWhatTheyChange) {
    struct step {
        const char* name;
        int32_t value;
        bool rebuilds;
    };
    const step steps[] = {
        {"K", 3, false}, // the value K holds: X keeps its 3 elements
        {"J", 9, false}, // J dimensions nothing
        {"K", 2, true},  // X loses an element
        {"K", 2, false}, // again the value it holds
    };
    std::vector<std::vector<std::string>> per_mode[2];
    for (int32_t m = 0; m < 2; ++m) {
        vartab_set_lookup_mode(m == 0 ? VARTAB_LOOKUP_PLAIN : VARTAB_LOOKUP_INDEXED);
        const vartab_handle t = block_table(1);
        table_guard g{t};
        EXPECT_EQ(message(set_real(t, "Y", 1, 9.5)), "ok");
        for (const step& s : steps) {
            SCOPED_TRACE(std::string(s.name) + " := " + std::to_string(s.value));
            const uint64_t shape = table_of(t)->shape_gen;
            const int64_t allocations = checking_alloc::allocations();
            hook_recorder::clear();
            EXPECT_EQ(message(set_int(t, s.name, s.value)), "ok");
            per_mode[m].push_back(hook_recorder::text_lines());
            if (m == 1) {
                EXPECT_EQ(table_of(t)->shape_gen != shape, s.rebuilds);
                if (!s.rebuilds) {
                    EXPECT_EQ(checking_alloc::allocations(), allocations);
                }
            }
        }
        // The host's count changed: the set asks once, finds the difference and rebuilds.
        hook_recorder::answer(VARTAB_DIM_COMPONENTS, 2);
        hook_recorder::clear();
        EXPECT_EQ(message(set_int(t, "J", 9)), "ok");
        per_mode[m].push_back(hook_recorder::text_lines());
        per_mode[m].push_back({dump_tree(t) + " | " + dump_slots(t)});
        hook_recorder::answer(VARTAB_DIM_COMPONENTS, 1);
    }
    vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
    EXPECT_EQ(per_mode[1], per_mode[0]);
    // A set of the value the table holds still delivers it to the block, once.
    EXPECT_EQ(per_mode[0][0], (hook_recorder::lines{"query 1 -2 -> 1", "store 1 0 0 3"}));
    EXPECT_EQ(per_mode[0][1], (hook_recorder::lines{"query 1 -2 -> 1", "store 1 0 1 9"}));
    // Z gains an element (no value yet) and Y moves on by one; J's own value is delivered.
    EXPECT_EQ(per_mode[0][4],
              (hook_recorder::lines{"query 1 -2 -> 2", "notice 1 1 6", "store 1 1 4 null",
                                    "store 1 1 5 9.5", "store 1 0 1 9"}));
}

// N in S dimensions A and E, both beside it: a new N rebuilds those two alone and leaves the
// tree as a whole build would, so a later set of K's held value needs no rebuild. When B,
// outside S, is dimensioned by N too, the new N rebuilds S as the plain road does, and the set
// of K that follows rebuilds the whole tree and gives B its new count, as the plain road does.
TEST_P(TableState, ACountBesideItsArraysRebuildsThemAloneAndKeepsTheTreeWhole) {
    const std::vector<row_spec> local = {{"K", I, SC, 0}, {"S", S, SC, 0}, {"N", I, SC, 1},
                                         {"A", R, 2, 1},  {"E", S, 2, 1},  {"P", R, SC, 2},
                                         {"T", C, SC, 2}, {"Y", R, SC, 0}};
    std::vector<row_spec> outside = local;
    outside.push_back({"B", R, 2, 0});
    for (const bool beside : {true, false}) {
        const std::vector<row_spec>* rows = beside ? &local : &outside;
        SCOPED_TRACE(beside ? "beside" : "also outside");
        std::vector<std::string> seen[2];
        for (int32_t m = 0; m < 2; ++m) {
            vartab_set_lookup_mode(m == 0 ? VARTAB_LOOKUP_PLAIN : VARTAB_LOOKUP_INDEXED);
            const vartab_handle t = make_table(1, *rows);
            table_guard g{t};
            const int64_t ints[] = {1, 2};
            const double reals[] = {1, 2, 3, 4, 5, 6, 7, 8};
            ASSERT_EQ(vartab_rebuild_with_values(t, ints, reals), 0);
            for (const auto& [name, v] : {std::pair{"N", 3}, {"K", 1}, {"N", 1}, {"K", 1}}) {
                const uint64_t shape = table_of(t)->shape_gen;
                hook_recorder::clear();
                EXPECT_EQ(message(set_int(t, name, v)), "ok");
                seen[m].push_back(std::string(name) + " " + std::to_string(v));
                for (const std::string& line : hook_recorder::text_lines())
                    seen[m].push_back(line);
                seen[m].push_back(dump_tree(t) + " | " + dump_slots(t));
                if (m == 1 && std::strcmp(name, "N") == 0) {
                    EXPECT_EQ(tree_as_built(t), beside);
                }
                if (m == 1 && std::strcmp(name, "K") == 0) {
                    EXPECT_EQ(table_of(t)->shape_gen != shape, !beside);
                }
            }
        }
        vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
        EXPECT_EQ(seen[1], seen[0]);
    }
}

// Rows edited through the library after the last whole build: the next Integer set, even of
// the value it holds, rebuilds as the plain road does and follows the rows.
TEST_P(TableState, RowEditsMakeTheNextIntegerSetRebuild) {
    const std::function<void(vartab_handle)> edits[] = {
        [](vartab_handle t) { EXPECT_EQ(vartab_move_row(t, 2, 6), 6); }, // X after Y
        [](vartab_handle t) {
            vartab_text dim = {0, const_cast<char*>("Scalar")}; // X becomes a scalar
            vartab_text answer = vartab_set_cell(t, VARTAB_COL_DIMENSION, 2, &dim);
            vartab_release_text(&answer);
        },
        [](vartab_handle t) { vartab_set_config_cell(t, 6, 4, VARTAB_TYPE_INTEGER); }, // Y Integer
    };
    for (size_t e = 0; e < sizeof edits / sizeof edits[0]; ++e) {
        SCOPED_TRACE("edit " + std::to_string(e));
        std::vector<std::string> seen[2];
        for (int32_t m = 0; m < 2; ++m) {
            vartab_set_lookup_mode(m == 0 ? VARTAB_LOOKUP_PLAIN : VARTAB_LOOKUP_INDEXED);
            const vartab_handle t = block_table(1);
            table_guard g{t};
            EXPECT_EQ(message(set_real(t, "Y", 1, 9.5)), "ok");
            edits[e](t);
            const uint64_t shape = table_of(t)->shape_gen;
            hook_recorder::clear();
            EXPECT_EQ(message(set_int(t, "K", 3)), "ok");
            seen[m] = hook_recorder::text_lines();
            seen[m].push_back(dump_tree(t) + " | " + dump_slots(t));
            EXPECT_NE(table_of(t)->shape_gen, shape); // rebuilt in both modes
        }
        vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
        EXPECT_EQ(seen[1], seen[0]);
    }
}

} // namespace
