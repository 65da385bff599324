// Positional access to value leaves: the input and output lists, slot walks, path texts with
// their cuts, and setting and clearing values with exactly the host pushes that follow.
#include "authoring/authoring.h"
#include "tests/authoring_names.h"
#include "tests/support/environment.h"
#include "tests/support/vartab_suite.h"
#include "vartab/internal.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace authoring_test;

constexpr int32_t input = 0;
constexpr int32_t output = 1;
constexpr int32_t id = 7;

// S(0..1){X, T{Y}}, A(0..1), C, P{K, Z(K)}: two Struct elements, a host-dimensioned array, a text
// in both lists, and an array dimensioned by an integer of the same structure.
vartab_handle sample_table() {
    return make_table(id, {{"S", 3, VARTAB_DIM_COMPONENTS, 0, 1},
                           {"X", 1, -1, 1, 1},
                           {"T", 3, -1, 1, 1},
                           {"Y", 1, -1, 2, 3},
                           {"A", 1, VARTAB_DIM_INLET, 0, 2},
                           {"C", 2, -1, 0, 3},
                           {"P", 3, -1, 0, 1},
                           {"K", 0, -1, 1, 1},
                           {"Z", 1, 7, 1, 2}});
}

class RowValues : public vartab_suite {
  protected:
    vartab_handle t = 0;

    void SetUp() override {
        vartab_suite::SetUp();
        hook_recorder::answer(VARTAB_DIM_COMPONENTS, 2);
        hook_recorder::answer(VARTAB_DIM_INLET, 2);
        t = sample_table();
        ASSERT_EQ(vartab_rebuild(t, nullptr), 0);
        hook_recorder::clear();
    }
    void TearDown() override {
        vartab_destroy(t);
        vartab_suite::TearDown();
    }

    std::string io_path(int32_t row, int32_t selector) {
        char buf[64];
        const char* m = vartab_io_path(t, row, selector, buf, sizeof buf);
        return m ? std::string("message: ") + m : std::string(buf);
    }
    const var_node* io_leaf(int32_t row, int32_t selector) {
        return node_of(vartab_io_node(t, row, selector));
    }
};

TEST_P(RowValues, ListsHoldTheirLeavesInPreOrder) {
    struct expect {
        int32_t selector;
        const char* path;
        int32_t kind;
    };
    const std::vector<expect> inputs = {{input, "S(0).X", 1}, {input, "S(0).T.Y", 1},
                                        {input, "S(1).X", 1}, {input, "S(1).T.Y", 1},
                                        {input, "C", 2},      {input, "P.K", 0}};
    const std::vector<expect> outputs = {{output, "S(0).T.Y", 1},
                                         {output, "S(1).T.Y", 1},
                                         {output, "A(0)", 1},
                                         {output, "A(1)", 1},
                                         {output, "C", 2}};
    EXPECT_EQ(vartab_io_count(t, input), 6);
    EXPECT_EQ(vartab_io_count(t, output), 5);
    EXPECT_EQ(vartab_io_count(t, 42), 5); // any selector but 0 is the output list
    for (const auto* list : {&inputs, &outputs}) {
        for (size_t row = 0; row < list->size(); ++row) {
            const expect& e = (*list)[row];
            SCOPED_TRACE(e.path);
            EXPECT_EQ(io_path(static_cast<int32_t>(row), e.selector), e.path);
            int32_t kind = -9;
            EXPECT_EQ(vartab_io_kind(t, static_cast<int32_t>(row), &kind, e.selector), nullptr);
            EXPECT_EQ(kind, e.kind);
        }
    }
    // A leaf of both lists is one node.
    EXPECT_EQ(vartab_io_node(t, 1, input), vartab_io_node(t, 0, output));
    EXPECT_EQ(vartab_io_node(t, 4, input), vartab_io_node(t, 4, output));
    EXPECT_TRUE(host_calls().empty()); // reading tells the host nothing
}

TEST_P(RowValues, RowsOutsideTheListAnswerEachOperationsMessage) {
    char buf[16] = "untouched";
    int32_t kind = -9;
    const void* value = &kind;
    const double v = 1.0;
    for (int32_t row : {6, -1, 1000}) {
        EXPECT_EQ(vartab_io_node(t, row, input), 0u);
        EXPECT_STREQ(vartab_io_path(t, row, input, buf, sizeof buf), "Row number is out of bound.");
        EXPECT_STREQ(vartab_io_kind(t, row, &kind, input), "Invalid row number.");
        EXPECT_STREQ(vartab_io_value(t, row, &value, input), "Invalid row number.");
        EXPECT_STREQ(vartab_io_set_value(t, row, &v, input), "Invalid row number or value.");
        // Three spellings, one outcome.
        for (const char* m :
             {vartab_io_path(t, row, input, buf, sizeof buf), vartab_io_kind(t, row, &kind, input),
              vartab_io_set_value(t, row, &v, input)})
            EXPECT_EQ(vartab_message_outcome(m), VARTAB_OUTCOME_BAD_ROW) << m;
    }
    EXPECT_STREQ(vartab_io_kind(t, 5, &kind, output), "Invalid row number.");
    EXPECT_STREQ(buf, "untouched");
    EXPECT_EQ(kind, -9);
    EXPECT_EQ(value, &kind);
    EXPECT_TRUE(host_calls().empty());

    // Missing table, a table without a tree.
    EXPECT_STREQ(vartab_io_path(0, 0, input, buf, sizeof buf), "Invalid table.");
    EXPECT_STREQ(vartab_io_kind(0, 0, &kind, input), "Invalid row number.");
    table_guard bare{sample_table()};
    EXPECT_STREQ(vartab_io_path(bare.table, 0, input, buf, sizeof buf), "Arrays not initialized.");
    EXPECT_STREQ(vartab_io_value(bare.table, 0, &value, input), "Invalid row number.");
    EXPECT_EQ(vartab_io_count(bare.table, input), 0);
    EXPECT_EQ(table_of(bare.table)->root, 0u);
}

TEST_P(RowValues, PathTextsAreCutToTheTextSize) {
    struct cut {
        int32_t size;
        const char* text;
    };
    // S(1).T.Y is input row 3, 8 characters.
    for (const cut& c : std::vector<cut>{
             {5, "S(1)"}, {1, ""}, {8, "S(1).T."}, {9, "S(1).T.Y"}, {20, "S(1).T.Y"}}) {
        SCOPED_TRACE(c.size);
        char buf[24];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(vartab_io_path(t, 3, input, buf, c.size), nullptr);
        EXPECT_STREQ(buf, c.text);
        for (int32_t k = static_cast<int32_t>(std::strlen(c.text)); k < c.size; ++k)
            EXPECT_EQ(buf[k], '\0') << k; // the rest of the size is zeroed
        for (size_t k = static_cast<size_t>(c.size); k < sizeof buf; ++k)
            EXPECT_EQ(buf[k], 'x') << k; // nothing beyond it is written
    }
    // A buffer without a size is refused rather than filled without limit.
    char buf[4] = "abc";
    for (int32_t size : {0, -1}) {
        EXPECT_STREQ(vartab_io_path(t, 3, input, buf, size), "Invalid text buffer.");
        int32_t io = 9;
        EXPECT_EQ(vartab_slot_path(t, 1, 0, &io, buf, size), nullptr);
        EXPECT_EQ(io, 0);
    }
    EXPECT_STREQ(vartab_io_path(t, 3, input, nullptr, 10), "Invalid text buffer.");
    EXPECT_STREQ(buf, "abc");
}

TEST_P(RowValues, SlotPathsNameTheLeafOfEachSlotWithItsIo) {
    struct expect {
        int32_t kind;
        int32_t slot;
        const char* path;
        int32_t io;
    };
    for (const expect& e : std::vector<expect>{{1, 0, "S(0).X", 1},
                                               {1, 3, "S(1).T.Y", 3},
                                               {1, 4, "A(0)", 2},
                                               {1, 5, "A(1)", 2},
                                               {0, 0, "P.K", 1},
                                               {2, 0, "C", 3}}) {
        SCOPED_TRACE(e.path);
        char buf[32];
        int32_t io = -1;
        EXPECT_EQ(vartab_slot_path(t, e.kind, e.slot, &io, buf, sizeof buf), buf);
        EXPECT_STREQ(buf, e.path);
        EXPECT_EQ(io, e.io);
    }
    // Slots beyond the kind's count, other kinds, no table: null and IO 0, text untouched.
    char buf[8] = "keep";
    for (auto [kind, slot] :
         std::vector<std::pair<int32_t, int32_t>>{{1, 6}, {0, 1}, {2, -1}, {3, 0}, {-1, 0}}) {
        int32_t io = 9;
        EXPECT_EQ(vartab_slot_path(t, kind, slot, &io, buf, sizeof buf), nullptr);
        EXPECT_EQ(io, 0);
    }
    int32_t io = 9;
    EXPECT_EQ(vartab_slot_path(0, 1, 0, &io, buf, sizeof buf), nullptr);
    EXPECT_EQ(io, 0);
    EXPECT_EQ(vartab_slot_path(t, 1, 0, nullptr, buf, sizeof buf), buf); // io is optional
    EXPECT_STREQ(buf, "S(0).X");

    // A table without a tree answers null and is not built by the question.
    table_guard bare{sample_table()};
    EXPECT_EQ(vartab_slot_path(bare.table, 1, 0, &io, buf, sizeof buf), nullptr);
    EXPECT_EQ(table_of(bare.table)->root, 0u);
}

TEST_P(RowValues, SlotPathOfTheFirstRealInAnArrayUnderTheRoot) {
    table_guard a{make_table(1, {{"A", 1, VARTAB_DIM_INLET, 0, 2}, {"B", 1, -1, 0, 1}})};
    ASSERT_EQ(vartab_rebuild(a.table, nullptr), 0);
    char buf[8];
    int32_t io = 0;
    EXPECT_EQ(vartab_slot_path(a.table, 1, 0, &io, buf, sizeof buf), buf);
    EXPECT_STREQ(buf, "A(0)");
    EXPECT_EQ(io, 2);
}

// Only the first part of a path drops its "."; a member of a Struct without a name keeps the
// "." that joins it, so it never reads like a member of the root.
TEST_P(RowValues, AnUnnamedFirstMemberKeepsTheJoiningDot) {
    table_guard u{make_table(1, {{"", 3, -1, 0, 1}, {"X", 1, -1, 1, 1}, {"Y", 1, -1, 0, 1}})};
    ASSERT_EQ(vartab_rebuild(u.table, nullptr), 0);
    char buf[8];
    EXPECT_EQ(vartab_io_path(u.table, 0, input, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, ".X");
    EXPECT_EQ(vartab_io_path(u.table, 1, input, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "Y");
    int32_t io = 0;
    EXPECT_EQ(vartab_slot_path(u.table, 1, 0, &io, buf, sizeof buf), buf);
    EXPECT_STREQ(buf, ".X");
}

// A chain of 30 Structs of 19-character names: the path text (about 600 characters) is cut at
// the longest path text, and never written past the caller's size.
TEST_P(RowValues, LongPathTextsAreCutAtTheLimit) {
    std::vector<std::string> names;
    std::string full;
    for (int32_t d = 0; d <= 30; ++d) {
        std::string n = "N" + std::to_string(d);
        n += std::string(19 - n.size(), 'Q');
        names.push_back(n);
        full += (d ? "." : "") + n;
    }
    vartab_handle deep = vartab_create(1);
    for (int32_t d = 0; d <= 30; ++d) {
        vartab_insert_row(deep, d);
        var_row* r = vartab_detail::row_of(vartab_detail::row_at(table_of(deep), d));
        ASSERT_NE(r, nullptr);
        std::snprintf(r->name, sizeof r->name, "%s", names[d].c_str());
        r->type = d < 30 ? 3 : 1;
        r->depth = d;
        r->io = 1;
    }
    table_guard g{deep};
    ASSERT_EQ(vartab_rebuild(deep, nullptr), 0);
    ASSERT_GT(full.size(), size_t{VARTAB_PATH_TEXT_MAX});

    std::vector<char> buf(700, 'x');
    ASSERT_EQ(vartab_io_path(deep, 0, input, buf.data(), 690), nullptr);
    EXPECT_EQ(std::string(buf.data()), full.substr(0, VARTAB_PATH_TEXT_MAX));
    for (size_t k = VARTAB_PATH_TEXT_MAX; k < 690; ++k)
        ASSERT_EQ(buf[k], '\0') << k;
    EXPECT_EQ(buf[690], 'x');

    int32_t io = 0;
    std::vector<char> small(100, 'x');
    ASSERT_EQ(vartab_slot_path(deep, 1, 0, &io, small.data(), 50), small.data());
    EXPECT_EQ(std::string(small.data()), full.substr(0, 49));
    EXPECT_EQ(small[50], 'x');
}

TEST_P(RowValues, SettingAndClearingThroughRowsPushesExactlyTheChangedSlot) {
    const double x = 2.5;
    EXPECT_EQ(vartab_io_set_value(t, 0, &x, input), nullptr); // S(0).X, real slot 0
    EXPECT_EQ(host_calls(), lines{store_real(id, 0, 2.5)});
    const void* v = nullptr;
    EXPECT_EQ(vartab_io_value(t, 0, &v, input), nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(*static_cast<const double*>(v), 2.5);

    EXPECT_EQ(vartab_io_set_value(t, 0, &x, input), nullptr); // the same real pushes nothing
    EXPECT_TRUE(host_calls().empty());

    EXPECT_EQ(vartab_io_set_value(t, 0, nullptr, input), nullptr); // clear
    EXPECT_EQ(host_calls(), lines{store_null(id, 1, 0)});
    EXPECT_EQ(vartab_io_value(t, 0, &v, input), nullptr);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(io_leaf(0, input)->u.leaf.has_value, 0);
    EXPECT_EQ(io_leaf(0, input)->u.leaf.value.real, 0.0);

    // The text C is output row 4 and char slot 0.
    EXPECT_EQ(vartab_io_set_value(t, 4, "abc", output), nullptr);
    EXPECT_EQ(host_calls(), lines{store_text(id, 0, "abc")});
    EXPECT_EQ(vartab_io_value(t, 4, &v, input), nullptr);
    EXPECT_STREQ(static_cast<const char*>(v), "abc");

    EXPECT_EQ(vartab_io_set_value(t, 4, nullptr, output), nullptr);
    EXPECT_EQ(host_calls(), lines{store_null(id, 2, 0)});
    const var_node* c = io_leaf(4, output);
    EXPECT_EQ(c->u.leaf.has_value, 0);
    ASSERT_NE(c->u.leaf.value.text, 0u); // a cleared text is an empty text of the leaf's own
    EXPECT_STREQ(static_cast<const char*>(deref(c->u.leaf.value.text)), "");
    EXPECT_EQ(vartab_io_value(t, 4, &v, output), nullptr);
    EXPECT_EQ(v, nullptr);
}

TEST_P(RowValues, SettingThroughSlots) {
    const double a1 = 7.0;
    vartab_slot_set_value(t, 1, 5, &a1); // A(1)
    EXPECT_EQ(host_calls(), lines{store_real(id, 5, 7.0)});
    vartab_slot_set_value(t, 2, 0, "hi");
    EXPECT_EQ(host_calls(), lines{store_text(id, 0, "hi")});
    vartab_slot_set_value(t, 2, 0, "hi"); // a text is pushed again: its copy is a new block
    EXPECT_EQ(host_calls(), lines{store_text(id, 0, "hi")});
    vartab_slot_set_value(t, 2, 0, nullptr);
    EXPECT_EQ(host_calls(), lines{store_null(id, 2, 0)});

    // Slots that do not exist change nothing.
    vartab_slot_set_value(t, 1, 6, &a1);
    vartab_slot_set_value(t, 1, -1, &a1);
    vartab_slot_set_value(t, 3, 0, &a1);
    vartab_slot_set_value(0, 1, 0, &a1);
    EXPECT_TRUE(host_calls().empty());
}

// K (integer slot 0) dimensions Z, declared after it in the same structure.
TEST_P(RowValues, AnIntegerSetThroughASlotReshapesTheArrayItDimensions) {
    EXPECT_EQ(vartab_element_count(t, "Z", nullptr, 0), -1); // no elements yet
    const int32_t three = 3;
    vartab_slot_set_value(t, 0, 0, &three);
    EXPECT_EQ(host_calls(), (lines{store_int(id, 0, 3), notice(id, 1, 9), store_null(id, 1, 6),
                                   store_null(id, 1, 7), store_null(id, 1, 8)}));
    EXPECT_EQ(vartab_element_count(t, "Z", nullptr, 0), 3);
    EXPECT_EQ(vartab_io_count(t, output), 8);
    char buf[16];
    EXPECT_EQ(vartab_io_path(t, 7, output, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "P.Z(2)");

    const double z1 = 4.5;
    vartab_slot_set_value(t, 1, 7, &z1); // Z(1)
    hook_recorder::clear();
    const int32_t one = 1; // through its input row this time
    EXPECT_EQ(vartab_io_set_value(t, 5, &one, input), nullptr);
    EXPECT_EQ(host_calls(), (lines{store_int(id, 0, 1), notice(id, 1, 7), store_null(id, 1, 7),
                                   store_null(id, 1, 8)}));
    EXPECT_EQ(vartab_element_count(t, "Z", nullptr, 0), 1);

    vartab_slot_set_value(t, 0, 0, nullptr); // a cleared integer records no count: Z stays
    EXPECT_EQ(host_calls(), lines{store_null(id, 0, 0)});
    EXPECT_EQ(vartab_element_count(t, "Z", nullptr, 0), 1);
}

// An Integer set whose count gives up (its record of the host's answers cannot grow, and B's
// question comes after the last it holds) leaves the build to decide alone, which passes the
// process's budget part-way: the set is refused, by row as by name, and the Integer, the tree,
// the slots and the host's arrays are as before.
TEST_P(RowValues, AnIntegerSetRefusedPartWayLeavesEverythingAsBefore) {
    for (const bool by_name : {false, true}) {
        SCOPED_TRACE(by_name ? "by name" : "by row");
        const scoped_environment budget(VARTAB_ELEMENT_BUDGET_VARIABLE, "1000");
        hook_recorder::answer(VARTAB_DIM_COMPONENTS, 20);
        table_guard g{make_table(id, {{"N", 0, -1, 0, 1},
                                      {"S", 3, 0, 0, 1},
                                      {"X", 1, VARTAB_DIM_COMPONENTS, 1, 1},
                                      {"B", 1, VARTAB_DIM_INLET, 0, 1}})};
        const int64_t two[] = {2};
        const std::vector<double> reals(64, 0.5);
        ASSERT_EQ(vartab_rebuild_with_values(g.table, two, reals.data()), 0);
        const std::string tree = table_builder::dump_tree(g.table);
        const std::string slots = table_builder::dump_slots(g.table);
        int questions = 0;
        hook_recorder::on_call([&](const hook_recorder::call& c) {
            if (c.what == hook_recorder::hook::size_query && ++questions == 64)
                checking_alloc::fail_nth(1); // the record's growth past its first 64 answers
        });
        hook_recorder::clear();
        const int32_t seventy = 70; // 70 S of 21 nodes each: past the budget
        const int32_t none[1] = {0};
        EXPECT_STREQ(by_name ? vartab_set_kind_by_name_n_one_based(g.table, "N", 1, none, 0,
                                                                    VARTAB_TYPE_INTEGER, &seventy)
                             : vartab_io_set_value(g.table, 0, &seventy, input),
                     "Too many elements");
        hook_recorder::on_call({});
        EXPECT_TRUE(checking_alloc::failure_fired());
        const void* v = nullptr;
        ASSERT_EQ(vartab_io_value(g.table, 0, &v, input), nullptr);
        EXPECT_EQ(*static_cast<const int32_t*>(v), 2);
        EXPECT_EQ(table_builder::dump_tree(g.table), tree);
        EXPECT_EQ(table_builder::dump_slots(g.table), slots);
        EXPECT_EQ(host_calls(), lines{});
    }
    vartab_detail::read_element_budget(); // the default again for the tests after
}

// The leaves of a tree's dump that hold a value, as "name=value".
lines values_held(const std::string& dump) {
    lines held;
    for (std::size_t at = dump.find('='); at != std::string::npos; at = dump.find('=', at + 1)) {
        if (dump[at + 1] == '-') continue;
        const std::size_t from = dump.find_last_of(",{[", at) + 1;
        held.push_back(dump.substr(from, dump.find_first_of(",}]", at) - from));
    }
    return held;
}

// The same refusal, by row, after P was made an array since the tree was built: the build
// releases P's old members, the Integer's leaf among them, and, with an allocator that hands the
// handle released last out again, one of the nodes it makes then takes the leaf's handle (which
// one follows from the order of the releases and B's count): an Integer of the same name in P's
// first element, or a Real element of B. The Integer is gone, so its old value goes into no
// node, and the tree stays as the refused build left it.
TEST_P(RowValues, AnIntegerSetRefusedAfterItsLeafWasReleasedWritesIntoNoOtherNode) {
    struct reuse_case {
        int32_t outlets;
        const char* taker; // the node the build makes at the Integer's handle
    };
    for (const reuse_case& c : {reuse_case{129, "P.0.K"}, reuse_case{140, "P.0.B.9"}}) {
        SCOPED_TRACE(c.taker);
        const scoped_environment budget(VARTAB_ELEMENT_BUDGET_VARIABLE, "1000");
        hook_recorder::answer(VARTAB_DIM_COMPONENTS, 64);
        hook_recorder::answer(VARTAB_DIM_HEAT_INLET, 0);
        hook_recorder::answer(VARTAB_DIM_OUTLET, c.outlets);
        hook_recorder::answer(VARTAB_DIM_INLET, 70);
        table_guard g{make_table(id, {{"P", 3, -1, 0, 1},
                                      {"Q", 3, VARTAB_DIM_COMPONENTS, 1, 1},
                                      {"X", 1, VARTAB_DIM_HEAT_INLET, 2, 1},
                                      {"K", 0, -1, 1, 1},
                                      {"B", 1, VARTAB_DIM_OUTLET, 1, 1}})};
        ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
        const vartab_handle k = table_builder::node_at(g.table, "P.K");
        const int32_t three = 3, seven = 7;
        ASSERT_EQ(vartab_set_node_value(g.table, k, &three), 0);
        vartab_text inlets = vartab_dimension_text(g.table, VARTAB_DIM_INLET);
        vartab_text edited = vartab_set_cell(g.table, VARTAB_COL_DIMENSION, 0, &inlets);
        ASSERT_EQ(edited.text, nullptr);
        vartab_release_text(&inlets);
        int questions = 0; // the record fills within Q's questions; B's comes after
        hook_recorder::on_call([&](const hook_recorder::call& call) {
            if (call.what == hook_recorder::hook::size_query && ++questions == 64)
                checking_alloc::fail_nth(1);
        });
        checking_alloc::reuse_released(true);
        EXPECT_EQ(vartab_set_node_value(g.table, k, &seven), VARTAB_BUILD_REFUSED);
        checking_alloc::reuse_released(false);
        hook_recorder::on_call({});
        EXPECT_TRUE(checking_alloc::failure_fired());
        EXPECT_EQ(table_builder::node_at(g.table, c.taker), k);
        EXPECT_EQ(table_builder::check_tree(g.table), "");
        EXPECT_EQ(values_held(table_builder::dump_tree(g.table)), lines{});
    }
    vartab_detail::read_element_budget();
}

TEST_P(RowValues, ATextThatCannotBeCopiedChangesNothing) {
    ASSERT_EQ(vartab_io_set_value(t, 4, "old", output), nullptr);
    hook_recorder::clear();
    checking_alloc::fail_nth(1);
    EXPECT_STREQ(vartab_io_set_value(t, 4, "new", output), "Out of memory");
    checking_alloc::fail_nth(1);
    vartab_slot_set_value(t, 2, 0, nullptr); // a clear needs its empty text too
    checking_alloc::fail_nth(0);
    EXPECT_TRUE(host_calls().empty());
    const void* v = nullptr;
    EXPECT_EQ(vartab_io_value(t, 4, &v, output), nullptr);
    EXPECT_STREQ(static_cast<const char*>(v), "old");
}

// A row of a type without slots gives a leaf that stands in no list.
TEST_P(RowValues, LeavesOfOtherKindsStandInNoList) {
    table_guard odd{make_table(1, {{"Q", 7, -1, 0, 3}, {"R", 1, -1, 0, 3}})};
    ASSERT_EQ(vartab_rebuild(odd.table, nullptr), 0);
    for (int32_t selector : {input, output}) {
        EXPECT_EQ(vartab_io_count(odd.table, selector), 1);
        char buf[8];
        EXPECT_EQ(vartab_io_path(odd.table, 0, selector, buf, sizeof buf), nullptr);
        EXPECT_STREQ(buf, "R");
    }
}

TEST_P(RowValues, SettingALeafInHand) {
    const vartab_handle leaf = vartab_io_node(t, 0, input);
    const double x = -1.25;
    EXPECT_EQ(vartab_set_node_value(t, leaf, &x), 0);
    EXPECT_EQ(host_calls(), lines{store_real(id, 0, -1.25)});

    // No table, no leaf, a structure node: nothing changes.
    EXPECT_EQ(vartab_set_node_value(0, leaf, &x), -1);
    EXPECT_EQ(vartab_set_node_value(t, 0, &x), -1);
    EXPECT_EQ(vartab_set_node_value(t, table_of(t)->root, &x), -1);
    EXPECT_EQ(vartab_set_node_value(t, node_of(leaf)->parent, &x), -1);
    EXPECT_TRUE(host_calls().empty());
}

TEST_P(RowValues, CopyTextCopiesWithTheTerminator) {
    EXPECT_EQ(vartab_copy_text(nullptr), 0u);
    const vartab_handle h = vartab_copy_text("abc");
    ASSERT_NE(h, 0u);
    EXPECT_STREQ(static_cast<const char*>(deref(h)), "abc");
    vartab_hooks()->free(h, 4);
    const vartab_handle e = vartab_copy_text("");
    ASSERT_NE(e, 0u);
    EXPECT_STREQ(static_cast<const char*>(deref(e)), "");
    vartab_hooks()->free(e, 1);
}

VARTAB_SUITE_MODES(RowValues);

} // namespace
