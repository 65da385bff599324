// Allocation failures: each operation, with its 1st, 2nd, ... allocation failing in turn, answers
// its failure value, leaks nothing, leaves a consistent table that destroys cleanly, and a retry
// then reaches exactly the state (tree, slots, and what the host was told) of an undisturbed run.
#include "tests/support/vartab_suite.h"
#include "vartab/internal.h"

#include <functional>
#include <map>

using namespace table_builder;
using namespace vartab_detail;

namespace {

constexpr int32_t I = VARTAB_TYPE_INTEGER, R = VARTAB_TYPE_REAL, C = VARTAB_TYPE_CHAR,
                  S = VARTAB_TYPE_STRUCT, SC = VARTAB_DIM_SCALAR;

const std::vector<int64_t> start_ints{2, 3};
const std::vector<double> start_reals{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Nested Structs, a Struct array, arrays by Integer rows and by host codes, Char leaves.
vartab_handle representative() {
    hook_recorder::answer(VARTAB_DIM_COMPONENTS, 2);
    hook_recorder::answer(VARTAB_DIM_INLET, 3);
    hook_recorder::answer(VARTAB_DIM_MATERIAL_OUTLET, 0);
    return make_table(9, {{"N", I, SC, 0},
                          {"S", S, VARTAB_DIM_COMPONENTS, 0},
                          {"A", R, SC, 1},
                          {"T", S, SC, 1},
                          {"C", C, SC, 2},
                          {"V", R, 0, 2},
                          {"X", R, 0, 0},
                          {"P", C, VARTAB_DIM_INLET, 0},
                          {"Q", I, VARTAB_DIM_MATERIAL_OUTLET, 0},
                          {"K", I, SC, 0},
                          {"Y", R, 9, 0}});
}

// The live state a host would have: built with values, texts set and pushed.
bool make_live(vartab_handle t) {
    if (vartab_rebuild_with_values(t, start_ints.data(), start_reals.data()) != 0) return false;
    if (!set_text(node_at(t, "S.0.T.C"), "zero") || !set_text(node_at(t, "S.1.T.C"), "one") ||
        !set_text(node_at(t, "P.1"), "p1"))
        return false;
    return vartab_sync_slots(t) == 0;
}

// What the host holds after all recorded calls: per kind, its array as the notices sized it and
// the stores filled it. Removed positions are cleared with null after the notice that shrinks
// an array; any other store beyond the announced count is marked.
std::string host_image() {
    std::map<int32_t, std::vector<std::string>> arrays;
    std::string marks;
    for (const hook_recorder::call& c : hook_recorder::calls()) {
        if (c.what == hook_recorder::hook::slot_count_notice) {
            arrays[c.code_or_kind].resize(static_cast<size_t>(c.number), "?");
        } else if (c.what == hook_recorder::hook::value_store) {
            auto& a = arrays[c.code_or_kind];
            if (c.number < 0 || static_cast<size_t>(c.number) >= a.size()) {
                if (c.has_value) marks += "!store beyond count ";
                continue;
            }
            const std::string text = hook_recorder::to_text(c);
            a[static_cast<size_t>(c.number)] = text.substr(text.rfind(' ') + 1);
        }
    }
    std::string out = marks;
    for (auto& [k, a] : arrays) {
        out += std::to_string(k) + ":";
        for (auto& v : a)
            out += v + ",";
        out += " ";
    }
    return out;
}

std::string state_of(vartab_handle t) {
    std::string slots = dump_slots(t);
    std::erase(slots, '*');
    return dump_tree(t) + " | " + slots + " | " + host_image();
}

struct scenario {
    const char* name;
    std::function<void(vartab_handle)> prepare; // unarmed, after make_live
    std::function<int32_t(vartab_handle)> op;   // armed; answers 0 or its failure value
};

void set_and_prepare(vartab_handle t, const char* path, int32_t v) {
    set_int(node_at(t, path), v);
}

const scenario scenarios[] = {
    {"rebuild", [](vartab_handle) {}, [](vartab_handle t) { return vartab_rebuild(t, nullptr); }},
    {"rebuild with values", [](vartab_handle) {},
     [](vartab_handle t) {
         return vartab_rebuild_with_values(t, start_ints.data(), start_reals.data());
     }},
    {"sync after changes",
     [](vartab_handle t) {
         set_and_prepare(t, "N", 4);
         set_and_prepare(t, "K", 1);
         ASSERT_EQ(vartab_build_tree(t, 0, nullptr), 0);
         ASSERT_TRUE(set_text(node_at(t, "S.1.T.C"), "uno"));
         ASSERT_TRUE(set_text(node_at(t, "P.2"), "p2"));
         set_real(node_at(t, "S.0.A"), -1);
     },
     [](vartab_handle t) { return vartab_sync_slots(t); }},
    {"sync after shrinking",
     [](vartab_handle t) {
         set_and_prepare(t, "N", 0);
         ASSERT_EQ(vartab_build_tree(t, 0, nullptr), 0);
     },
     [](vartab_handle t) { return vartab_sync_slots(t); }},
    {"build from the parent of a new count",
     [](vartab_handle t) {
         set_and_prepare(t, "N", 5);
         set_and_prepare(t, "K", 0);
     },
     [](vartab_handle t) {
         return vartab_build_tree(t, node_of(node_at(t, "N"))->parent, nullptr);
     }},
    {"build from an element",
     [](vartab_handle t) {
         set_and_prepare(t, "N", 3); // learnt outside S: V keeps its elements
         hook_recorder::answer(VARTAB_DIM_COMPONENTS, 3);
     },
     [](vartab_handle t) { return vartab_build_tree(t, node_at(t, "S.1"), nullptr); }},
    // K at the top dimensions Y at the top, and nothing else: the set rebuilds Y alone.
    {"set by name of a count at the top, longer and shorter", [](vartab_handle) {},
     [](vartab_handle t) {
         int32_t v = 4;
         const int32_t first[] = {0};
         if (vartab_set_by_name(t, "K", first, 0, &v) != nullptr) return -1;
         v = 2;
         return vartab_set_by_name(t, "K", first, 0, &v) == nullptr ? 0 : -1;
     }},
    {"whole build after row edits",
     [](vartab_handle t) {
         var_table* tab = table_of(t);
         row_of(row_at(tab, 6))->type = C;      // X: Char elements
         row_of(row_at(tab, 3))->dimension = 9; // T: an array by K
         row_of(row_at(tab, 10))->type = S;     // Y: a Struct array ...
     },
     [](vartab_handle t) { return vartab_build_tree(t, 0, nullptr); }},
};

std::string run(const scenario& s, int64_t fail_at, bool* fired) {
    hook_recorder::clear();
    const vartab_handle t = representative();
    EXPECT_NE(t, 0u);
    EXPECT_TRUE(make_live(t));
    s.prepare(t);
    int32_t result = 0;
    *fired = checking_alloc::failing_at(fail_at, [&] { result = s.op(t); });
    EXPECT_EQ(result, *fired ? -1 : 0);
    EXPECT_EQ(check_tree(t), "");
    if (*fired) {
        EXPECT_EQ(s.op(t), 0); // the retry
    }
    EXPECT_EQ(vartab_sync_slots(t), 0);
    const std::string state = state_of(t);
    vartab_destroy(t);
    EXPECT_EQ(checking_alloc::live_blocks(), 0u);
    EXPECT_EQ(checking_alloc::live_work_buffers(), 0u);
    return state;
}

// Runs the body with the 1st, 2nd, ... allocation failing until one run completes untouched.
// Answers the number of failing runs.
int64_t sweep(const std::function<bool(int64_t)>& body) {
    int64_t n = 1;
    for (; n < 5000; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        if (!body(n)) break;
        if (::testing::Test::HasFailure()) break;
    }
    return n - 1;
}

} // namespace

class AllocFailure : public vartab_suite {};
VARTAB_SUITE_MODES(AllocFailure);

TEST_P(AllocFailure, TreeAndSlotOperationsRecoverExactly) {
    for (const scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        bool fired = false;
        const std::string reference = run(s, 0, &fired);
        const int64_t failing = sweep([&](int64_t n) {
            bool f = false;
            EXPECT_EQ(run(s, n, &f), reference);
            return f;
        });
        EXPECT_GT(failing, 0);
    }
}

TEST_P(AllocFailure, RowOperationsLeaveTheTableUnchanged) {
    EXPECT_EQ(sweep([](int64_t n) {
                  vartab_handle t = 0;
                  const bool fired = checking_alloc::failing_at(n, [&] { t = vartab_create(1); });
                  EXPECT_EQ(t == 0, fired);
                  vartab_destroy(t);
                  return fired;
              }),
              1);

    for (int32_t position : {0, 3, 11}) {
        SCOPED_TRACE("insert at " + std::to_string(position));
        sweep([&](int64_t n) {
            const vartab_handle t = representative();
            EXPECT_TRUE(make_live(t));
            const std::string before = dump_tree(t);
            int32_t r = 0;
            const bool fired =
                checking_alloc::failing_at(n, [&] { r = vartab_insert_row(t, position); });
            EXPECT_EQ(r, fired ? -1 : position);
            EXPECT_EQ(table_of(t)->row_count, fired ? 11 : 12);
            EXPECT_EQ(table_of(t)->next_row_id, fired ? 11 : 12);
            EXPECT_EQ(dump_tree(t), before);
            vartab_destroy(t); // checks every row handle and the array size
            EXPECT_EQ(checking_alloc::live_blocks(), 0u);
            return fired;
        });
    }

    // Also into a table whose last row was deleted (the one-handle array is reused).
    sweep([](int64_t n) {
        const vartab_handle t = vartab_create(1);
        vartab_insert_row(t, 0);
        vartab_delete_row(t, 0);
        int32_t r = 0;
        const bool fired = checking_alloc::failing_at(n, [&] { r = vartab_insert_row(t, 0); });
        EXPECT_EQ(r, fired ? -1 : 0);
        EXPECT_EQ(table_of(t)->row_count, fired ? 0 : 1);
        vartab_destroy(t);
        return fired;
    });

    sweep([](int64_t n) {
        const vartab_handle t = representative();
        std::vector<int32_t> ids;
        const bool fired = checking_alloc::failing_at(n, [&] { vartab_delete_row(t, 3); });
        const var_table* tab = table_of(t);
        for (int32_t i = 0; i < tab->row_count; ++i)
            ids.push_back(row_of(row_at(tab, i))->id);
        EXPECT_EQ(ids, fired ? (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
                             : (std::vector<int32_t>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10}));
        vartab_destroy(t);
        EXPECT_EQ(checking_alloc::live_blocks(), 0u);
        return fired;
    });

    // Destruction makes no allocation at all.
    const vartab_handle t = representative();
    EXPECT_TRUE(make_live(t));
    EXPECT_FALSE(checking_alloc::failing_at(1, [&] { vartab_destroy(t); }));
}

TEST_P(AllocFailure, NodeOperationsAnswerTheirFailureValue) {
    const vartab_handle t = representative();
    ASSERT_TRUE(make_live(t));
    const vartab_handle root = table_of(t)->root;
    const int32_t rows = table_of(t)->row_count;

    for (int32_t position : {1, 4, 6}) {
        SCOPED_TRACE("row " + std::to_string(position));
        const vartab_handle row = row_at(table_of(t), position);
        sweep([&](int64_t n) {
            vartab_handle node = 0;
            const bool fired = checking_alloc::failing_at(
                n, [&] { node = vartab_new_node(row, root, position == 4 ? 7 : -1); });
            EXPECT_EQ(node == 0, fired);
            vartab_free_tree(node);
            return fired;
        });
        sweep([&](int64_t n) {
            std::vector<int32_t> counts(static_cast<size_t>(rows), -1);
            counts[0] = 2;
            vartab_handle node = 0;
            const bool fired = checking_alloc::failing_at(n, [&] {
                node = vartab_build_variable(t, row, root, 0, counts.data(), nullptr, position);
            });
            EXPECT_EQ(node == 0, fired);
            vartab_free_tree(node);
            return fired;
        });
    }

    sweep([&](int64_t n) {
        const vartab_handle node = vartab_hooks()->alloc(sizeof(var_node));
        int32_t r = 0;
        const bool fired = checking_alloc::failing_at(
            n, [&] { r = vartab_init_structure_node(node, "$TOP$", -1, 0); });
        EXPECT_EQ(r, fired ? -1 : 0);
        EXPECT_EQ(node_of(node)->name == 0, fired);
        vartab_free_tree(node);
        return fired;
    });

    // Children of the root against a changed count: a failure keeps every old child.
    const std::string before = dump_tree(t);
    set_int(node_at(t, "N"), 3);
    sweep([&](int64_t n) {
        std::vector<int32_t> counts(static_cast<size_t>(rows), -1);
        int32_t r = 0;
        const bool fired = checking_alloc::failing_at(
            n, [&] { r = vartab_build_children(t, root, 0, counts.data(), nullptr); });
        EXPECT_EQ(r, fired ? -1 : 0);
        EXPECT_EQ(check_tree(t), "");
        EXPECT_NE(node_at(t, "Y"), 0u);
        return fired;
    });
    EXPECT_NE(dump_tree(t), before);
    vartab_destroy(t);
}

// The short-lived work buffers: a count table for a table of many rows, and the list of new
// slots, fail like any allocation.
TEST_P(AllocFailure, WorkBuffersAreChecked) {
    std::vector<row_spec> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({"F", R, SC, 0});
    const vartab_handle t = make_table(1, rows);
    checking_alloc::fail_nth(1);
    EXPECT_EQ(vartab_build_tree(t, 0, nullptr), -1); // no root even needed: the table first
    EXPECT_TRUE(checking_alloc::failure_fired());
    checking_alloc::fail_nth(0);
    EXPECT_EQ(checking_alloc::live_work_buffers(), 0u);
    vartab_destroy(t);
}
