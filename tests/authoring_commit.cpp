// Committing an edited table onto a live one (and without one), the refresh and the checked
// rebuild, with exactly the host calls each makes; and the small tree and memory utilities.
#include "authoring/authoring.h"
#include "tests/authoring_names.h"
#include "tests/support/vartab_suite.h"
#include "vartab/internal.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace authoring_test;

// Drives commit, refresh and checked rebuild on small tables, then exercises hand-made nodes and
// memory helpers. The fixture builds a live table and clears the recorder, and host_calls()
// empties the record as it reads, so each expected list covers just the calls since the previous
// reading. Tests copy the var_table record before a call and compare it afterwards, by field or as
// bytes. A commit that succeeds onto another live table uses up the edited handle, so those tests
// do not guard it; where the commit is refused, or there is no live table, the handle stays with
// the test.
var_row* row(vartab_handle t, int32_t position) {
    return vartab_detail::row_of(vartab_detail::row_at(table_of(t), position));
}

// The two ids differ so that a recorded line shows whose id the host was given: after a commit the
// live table pushes under the edited id.
constexpr int32_t live_id = 11;
constexpr int32_t edited_id = 22;

// N dimensions X; C is a text. Built with N = 2, X = {1.5, 2.5}, then C set to "hi".
vartab_handle live_table() {
    // X's dimension 0 refers to the first row, N, while -1 marks a row without a dimension.
    vartab_handle t =
        make_table(live_id, {{"N", 0, -1, 0, 1}, {"X", 1, 0, 0, 2}, {"C", 2, -1, 0, 3}});
    // Values are handed out by kind in row order: N takes 2, which gives X two elements, and these
    // take 1.5 and 2.5. C is set by name afterwards because the rebuild is given integers and
    // reals only.
    const int64_t ints[] = {2};
    const double reals[] = {1.5, 2.5};
    EXPECT_EQ(vartab_rebuild_with_values(t, ints, reals), 0);
    const int32_t none = 0;
    EXPECT_EQ(vartab_set_by_name(t, "C", &none, 0, "hi"), nullptr);
    return t;
}

// Meant for Real names, since the value is read as a double whatever kind came back. A missing
// value becomes NaN, which equals nothing, so an EXPECT_EQ against a number fails instead of
// reading through null.
double real_of(vartab_handle t, const char* name, int32_t element) {
    const void* v = nullptr;
    int32_t kind = -1;
    EXPECT_EQ(vartab_value_by_name(t, name, &element, 1, &v, &kind), nullptr);
    return v ? *static_cast<const double*>(v) : std::nan("");
}

class Commit : public vartab_suite {
  protected:
    // Owned by the fixture. A commit onto it keeps this handle, so TearDown can destroy it
    // whatever the test has committed.
    vartab_handle live = 0;

    void SetUp() override {
        vartab_suite::SetUp();
        live = live_table();
        // Building the live table already sends notices and stores; without this they would show
        // up in the first host_calls() of each test.
        hook_recorder::clear();
    }
    void TearDown() override {
        // Must precede the base teardown, or the table would still hold its memory when the
        // allocator checks for leaks.
        vartab_destroy(live);
        vartab_suite::TearDown();
    }
};

TEST_P(Commit, OntoALiveTableKeepsHandleTreeAndValuesAndTakesTheEditedRows) {
    // The edited form keeps N and X, drops C and adds R.
    const vartab_handle edited =
        make_table(edited_id, {{"N", 0, -1, 0, 1}, {"X", 1, 0, 0, 2}, {"R", 1, -1, 0, 1}});
    // Values that the live table does not have, so that finding them there later proves they came
    // from the edited record.
    table_of(edited)->version = 12345;
    std::strcpy(table_of(edited)->function_name, "EDITED");
    // Both records are copied because the commit overwrites the one and uses up the other; the
    // handles in taken are compared below but no longer read through the edited table.
    const var_table before = *table_of(live);
    const var_table taken = *table_of(edited);

    EXPECT_EQ(vartab_commit(live, edited), VARTAB_COMMITTED);

    // Real slots grow by R (no value); the char slot of C goes, cleared at the host.
    EXPECT_EQ(host_calls(), (lines{store_null(edited_id, -1, 0), notice(edited_id, 1, 3),
                                   store_null(edited_id, 1, 2), notice(edited_id, 2, 0),
                                   store_null(edited_id, 2, 0)}));
    const var_table* t = table_of(live);
    // The result is a mixture: the tree's root stays the live table's, while the row array is the
    // edited table's own, taken over by handle and not rebuilt.
    EXPECT_EQ(t->root, before.root);
    EXPECT_EQ(t->rows, taken.rows);
    EXPECT_EQ(t->row_count, 3);
    EXPECT_EQ(t->next_row_id, taken.next_row_id);
    EXPECT_EQ(t->table_id, edited_id);
    EXPECT_EQ(t->version, 12345);
    EXPECT_STREQ(t->function_name, "EDITED");
    EXPECT_EQ(t->slots[0], before.slots[0]); // unchanged count: the same array
    EXPECT_EQ(t->slot_counts[0], 1);
    EXPECT_EQ(t->slot_counts[1], 3);
    EXPECT_EQ(t->slot_counts[2], 0);
    EXPECT_STREQ(row(live, 2)->name, "R");
    // The nodes that still match keep their values.
    EXPECT_EQ(real_of(live, "X", 0), 1.5);
    EXPECT_EQ(real_of(live, "X", 1), 2.5);
    EXPECT_EQ(vartab_element_count(live, "X", nullptr, 0), 2);
}

TEST_P(Commit, AFailingFormChangesNeitherTable) {
    // The empty name in the second row is what fails the form.
    const vartab_handle edited = make_table(edited_id, {{"N", 0, -1, 0, 1}, {"", 1, -1, 0, 1}});
    table_guard g{edited};
    const var_table live_before = *table_of(live);
    const var_table edited_before = *table_of(edited);

    EXPECT_EQ(vartab_commit(live, edited), VARTAB_NOT_COMMITTED);
    // The store of kind -1 goes out under the edited id even though the form is then refused; no
    // notice or slot store follows.
    EXPECT_EQ(host_calls(), lines{store_null(edited_id, -1, 0)});
    // Comparing bytes covers the handles and counts in the record but not the memory behind them,
    // which is why a value is read from the tree as well.
    EXPECT_EQ(std::memcmp(table_of(live), &live_before, sizeof live_before), 0);
    EXPECT_EQ(std::memcmp(table_of(edited), &edited_before, sizeof edited_before), 0);
    EXPECT_EQ(real_of(live, "X", 1), 2.5);

    // An empty form fails too.
    table_guard empty{vartab_create(edited_id)};
    EXPECT_EQ(vartab_commit(live, empty.table), VARTAB_NOT_COMMITTED);
    EXPECT_EQ(host_calls(), lines{store_null(edited_id, -1, 0)});
}

// Structs nested in a chain, each member of the one before, with a Real at the given depth.
std::vector<table_builder::row_spec> chain_to(int32_t depth) {
    // The returned rows point into these strings, so they have to outlive the call. The next call
    // clears them, so a result must be used up before chain_to is called again.
    static std::vector<std::string> names;
    names.clear();
    // All names are added before a pointer is taken: a growing vector moves its strings, and a
    // short string's characters move with it.
    for (int32_t d = 0; d < depth; ++d)
        names.push_back("S" + std::to_string(d));
    std::vector<table_builder::row_spec> rows;
    // Position and depth are the same number here: chain_to(2) gives S0 at depth 0, S1 at 1 and
    // LEAF at 2. The depth test relies on this when it uses a depth as a row position.
    for (int32_t d = 0; d < depth; ++d)
        rows.push_back({names[static_cast<size_t>(d)].c_str(), VARTAB_TYPE_STRUCT, -1, d});
    rows.push_back({"LEAF", VARTAB_TYPE_REAL, -1, depth});
    return rows;
}

// The text of a check's answer, released.
std::string answer_of(vartab_text t) {
    // Keeps a null text apart from an empty one, because a passing check answers with an empty
    // text. The characters are copied before the release.
    std::string s = t.text != nullptr ? t.text : "<none>";
    vartab_release_text(&t);
    return s;
}

// Rows written at the nesting limit are refused by the row check in its own words, so the form
// fails and nothing is committed (the build would refuse them); one level less commits.
TEST_P(Commit, RowsNestedPastTheLimitFailTheFormCheck) {
    if (GetParam() == checking_alloc::mode::relocating) GTEST_SKIP() << "one mode is enough";
    // With the 48 of the message as the limit, S0 to S47 sit at depths 0 to 47 and LEAF at 48, so
    // the row one below the limit still passes and LEAF is the first to be refused.
    table_guard deep{make_table(edited_id, chain_to(VARTAB_MAX_DEPTH))};
    EXPECT_EQ(answer_of(vartab_check_row(deep.table, VARTAB_MAX_DEPTH - 1)), "");
    const std::string too_deep =
        "Depth of this row is 48 or more: structures nest at most 47 levels deep.";
    EXPECT_EQ(answer_of(vartab_check_row(deep.table, VARTAB_MAX_DEPTH)), too_deep);
    // The form check passes on the failing row's text unchanged.
    EXPECT_EQ(answer_of(vartab_check_form(deep.table)), too_deep);
    const var_table live_before = *table_of(live);
    EXPECT_EQ(vartab_commit(live, deep.table), VARTAB_NOT_COMMITTED);
    EXPECT_EQ(std::memcmp(table_of(live), &live_before, sizeof live_before), 0);

    // One structure fewer puts LEAF at depth 47, the deepest that is accepted.
    const vartab_handle fits = make_table(edited_id, chain_to(VARTAB_MAX_DEPTH - 1));
    EXPECT_EQ(vartab_commit(live, fits), VARTAB_COMMITTED); // fits is live's now
    // LEAF is the only Real left: X went with the old rows.
    EXPECT_EQ(vartab_kind_count(live, VARTAB_TYPE_REAL), 1);
}

TEST_P(Commit, WithoutALiveTableTheEditedTableBecomesLive) {
    const vartab_handle edited = make_table(edited_id, {{"I", 0, -1, 0, 1}, {"R", 1, -1, 0, 2}});
    // The edited handle itself becomes the live table, so it still belongs to the test after a
    // successful commit.
    table_guard g{edited};
    EXPECT_EQ(vartab_commit(0, edited), VARTAB_COMMITTED);
    // The table had no slots before, so each kind in use gets a count and a null store for its
    // slot 0. Kind 2 stays at zero and is not mentioned.
    EXPECT_EQ(host_calls(), (lines{store_null(edited_id, -1, 0), notice(edited_id, 0, 1),
                                   store_null(edited_id, 0, 0), notice(edited_id, 1, 1),
                                   store_null(edited_id, 1, 0)}));
    const var_node* root = node_of(table_of(edited)->root);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(static_cast<const char*>(deref(root->name)), VARTAB_ROOT_NAME);
    EXPECT_EQ(root->parent, 0u);
    EXPECT_EQ(root->dim_code, -1);
    EXPECT_EQ(vartab_io_count(edited, 0), 1);

    // Committed again (it has a tree now): the old tree goes, a fresh one from the rows comes,
    // and the slots that it finds equal push nothing.
    const double r = 3.0;
    EXPECT_EQ(vartab_io_set_value(edited, 0, &r, 1), nullptr);
    hook_recorder::clear();
    EXPECT_EQ(vartab_commit(0, edited), VARTAB_COMMITTED);
    EXPECT_EQ(host_calls(), (lines{store_null(edited_id, -1, 0), store_null(edited_id, 1, 0)}));
}

// Every allocation of a commit in turn fails: the commit answers committed or incomplete, the
// tables stay consistent and usable, and nothing leaks (the allocator checks at the end).
TEST_P(Commit, AllocationFailuresLeaveUsableTables) {
    for (bool onto_live : {true, false}) {
        // Round n fails the nth allocation of the commit. The sweep needs no fixed bound, because
        // it ends at the first n that the commit never reaches.
        for (int64_t n = 1;; ++n) {
            SCOPED_TRACE(n);
            // Both tables are built anew in each round and before the failure is armed, so that
            // only the commit's own allocations are counted.
            const vartab_handle target = onto_live ? live_table() : 0;
            const vartab_handle edited =
                make_table(edited_id, {{"N", 0, -1, 0, 1}, {"X", 1, 0, 0, 2}, {"R", 1, -1, 0, 1}});
            checking_alloc::fail_nth(n);
            const int32_t result = vartab_commit(target, edited);
            const bool fired = checking_alloc::failure_fired();
            // Disarmed before the checks, because the refresh below has to allocate.
            checking_alloc::fail_nth(0);
            // A failed allocation is reported as incomplete, not as refused: the rows have been
            // taken by then, and the row count below holds in either case.
            EXPECT_EQ(result, fired ? VARTAB_COMMIT_INCOMPLETE : VARTAB_COMMITTED);
            // Onto a live table the edited handle is used up even when the commit is incomplete,
            // so just one table is left to destroy.
            const vartab_handle kept = onto_live ? target : edited;
            EXPECT_EQ(table_of(kept)->row_count, 3);
            EXPECT_EQ(table_builder::check_tree(kept), "");
            EXPECT_EQ(vartab_refresh(kept), 0); // a later refresh completes the tree
            // Onto the live table N keeps its value 2 and X its two elements. Without one, N has
            // no value and the count is -1.
            EXPECT_EQ(vartab_element_count(kept, "X", nullptr, 0), onto_live ? 2 : -1);
            vartab_destroy(kept);
            if (!fired) {
                // Ending at 3 or later means that at least the first and second allocations have
                // each been failed.
                EXPECT_GT(n, 2); // the sweep met allocations to fail
                break;
            }
        }
    }
}

TEST_P(Commit, WithoutAnEditedTableNothingHappens) {
    const var_table before = *table_of(live);
    EXPECT_EQ(vartab_commit(live, 0), VARTAB_NOT_COMMITTED);
    EXPECT_EQ(vartab_commit(0, 0), VARTAB_NOT_COMMITTED);
    // Unlike a refused form, a missing edited table does not even cause the store of kind -1.
    EXPECT_TRUE(host_calls().empty());
    EXPECT_EQ(std::memcmp(table_of(live), &before, sizeof before), 0);
}

// Committing a table onto itself must not destroy it: it is rebuilt in place from its rows.
TEST_P(Commit, OntoItselfIsARefresh) {
    const var_table before = *table_of(live);
    EXPECT_EQ(vartab_commit(live, live), VARTAB_COMMITTED);
    // Counts and values come out equal, so nothing beyond the opening store is sent.
    EXPECT_EQ(host_calls(), lines{store_null(live_id, -1, 0)});
    // The record keeps every field; only the state derived from its tree moves on.
    EXPECT_EQ(std::memcmp(table_of(live), &before, offsetof(var_table, shape_gen)), 0);
    EXPECT_EQ(real_of(live, "X", 1), 2.5);
}

TEST_P(Commit, RefreshFollowsChangedRowsAndKeepsValues) {
    // Inserting at position 3, the number of rows present, appends after C; the insert answers
    // with the position.
    ASSERT_EQ(vartab_insert_row(live, 3), 3);
    std::strcpy(row(live, 3)->name, "W");
    const vartab_handle root = table_of(live)->root;
    EXPECT_EQ(vartab_refresh(live), 0);
    // The new row counts as a Real: after X(0) and X(1), W gets slot 2 and the count becomes 3. A
    // refresh sends no store of kind -1, as a commit does.
    EXPECT_EQ(host_calls(), (lines{notice(live_id, 1, 3), store_null(live_id, 1, 2)}));
    EXPECT_EQ(table_of(live)->root, root);
    EXPECT_EQ(real_of(live, "X", 0), 1.5);

    EXPECT_EQ(vartab_refresh(0), -1);
    // A table without a tree gets one.
    table_guard bare{make_table(7, {{"Q", 1, -1, 0, 1}})};
    EXPECT_EQ(vartab_io_count(bare.table, 0), 0);
    EXPECT_EQ(vartab_refresh(bare.table), 0);
    EXPECT_EQ(host_calls(), (lines{notice(7, 1, 1), store_null(7, 1, 0)}));
    EXPECT_EQ(vartab_io_count(bare.table, 0), 1);
}

TEST_P(Commit, ValidateAndRebuildRebuildsOnlyAPassingForm) {
    table_guard bad{make_table(7, {{"A", 1, -1, 0, 1}, {"B", 1, -1, 1, 1}})}; // B has no parent
    // The plain rebuild accepts rows that the form check refuses. It supplies the tree and slots
    // that the refused rebuild below must leave in place.
    ASSERT_EQ(vartab_rebuild(bad.table, nullptr), 0);
    hook_recorder::clear();
    const var_table before = *table_of(bad.table);
    EXPECT_EQ(vartab_validate_and_rebuild(bad.table), 1);
    EXPECT_TRUE(host_calls().empty());
    EXPECT_EQ(table_of(bad.table)->root, before.root);
    EXPECT_EQ(std::memcmp(table_of(bad.table)->slots, before.slots, sizeof before.slots), 0);

    // The live table passes: its tree and slots are made afresh, without the old values.
    EXPECT_EQ(vartab_validate_and_rebuild(live), 0);
    // Counting starts again from no slots, so even the unchanged counts of N and C are announced.
    // Kind 1 is absent because X has no elements while N has no value.
    EXPECT_EQ(host_calls(), (lines{notice(live_id, 0, 1), store_null(live_id, 0, 0),
                                   notice(live_id, 2, 1), store_null(live_id, 2, 0)}));
    EXPECT_EQ(vartab_element_count(live, "X", nullptr, 0), -1); // N has no value: no elements
    EXPECT_EQ(vartab_validate_and_rebuild(0), 1);
}

// ---------------------------------------------------------------- tree utilities

vartab_handle leaf(const char* name, int32_t kind) {
    // The node belongs to no table: it has no parent, and the test that asks for it must free it
    // with vartab_free_tree.
    const vartab_handle h = vartab_alloc_zeroed(1, sizeof(var_node));
    EXPECT_EQ(vartab_fill_value_leaf(h, name, -1, kind, 1, 0), 0);
    return h;
}
vartab_handle structure(const char* name) {
    const vartab_handle h = vartab_alloc_zeroed(1, sizeof(var_node));
    EXPECT_EQ(vartab_init_structure_node(h, name, -1, 0), 0);
    return h;
}

TEST_P(Commit, FillValueLeafMakesALeafWithoutValue) {
    const vartab_handle h = vartab_alloc_zeroed(1, sizeof(var_node));
    // Overwrites the zeroed memory with a pattern, so that the zero fields checked below must have
    // been written by the call and are not left over from the allocation.
    std::memset(deref(h), 0x5a, sizeof(var_node));
    const vartab_handle parent = 0x1234;
    ASSERT_EQ(vartab_fill_value_leaf(h, "NAME", VARTAB_ELEMENT_NODE, 2, 3, parent), 0);
    const var_node* n = node_of(h);
    EXPECT_EQ(n->is_value, 1);
    EXPECT_EQ(n->parent, parent);
    EXPECT_EQ(n->next, 0u);
    EXPECT_EQ(n->first_child, 0u);
    EXPECT_EQ(n->dim_code, VARTAB_ELEMENT_NODE);
    EXPECT_STREQ(static_cast<const char*>(deref(n->name)), "NAME");
    EXPECT_EQ(n->u.leaf.kind, 2);
    EXPECT_EQ(n->u.leaf.io, 3);
    EXPECT_EQ(n->u.leaf.has_value, 0);
    EXPECT_EQ(n->u.leaf.value.text, 0u);

    // A refused call must not leave a half-written node, so the whole node is compared, including
    // its name handle.
    const var_node copy = *n;
    EXPECT_EQ(vartab_fill_value_leaf(h, nullptr, -1, 1, 1, 0), -1);
    EXPECT_EQ(vartab_fill_value_leaf(0, "X", -1, 1, 1, 0), -1);
    EXPECT_EQ(std::memcmp(node_of(h), &copy, sizeof copy), 0);
    node_of(h)->parent = 0; // the made-up parent is no node
    vartab_free_tree(h);
}

TEST_P(Commit, RowMatchesNodeByNameAndCategory) {
    table_guard g{make_table(7, {{"S", 3, -1, 0, 1},
                                 {"N", 0, 1, 0, 1},
                                 {"R", 1, -1, 0, 1},
                                 {"SA", 3, VARTAB_DIM_INLET, 0, 1}})};
    const vartab_handle s = vartab_detail::row_at(table_of(g.table), 0);
    const vartab_handle n = vartab_detail::row_at(table_of(g.table), 1);
    const vartab_handle r = vartab_detail::row_at(table_of(g.table), 2);
    const vartab_handle sa = vartab_detail::row_at(table_of(g.table), 3);
    const vartab_handle s_node = structure("S"), n_leaf = leaf("N", 0), n_node = structure("N"),
                        r_leaf = leaf("R", 1), r_int = leaf("R", 0), r_node = structure("R"),
                        sa_node = structure("SA");
    struct c {
        vartab_handle row, node;
        int32_t match;
    };
    // A match needs the same name and the same category: a scalar row pairs with a leaf of its
    // kind, while a structure or an array of any kind pairs with a structure node. A null row or
    // node matches nothing.
    for (const c& k : std::vector<c>{{s, s_node, 1},
                                     {n, n_leaf, 0}, // an Integer array is no value leaf
                                     {n, n_node, 1},
                                     {r, r_leaf, 1},
                                     {r, r_int, 0}, // another kind
                                     {r, r_node, 0},
                                     {sa, sa_node, 1},
                                     {s, n_node, 0}, // another name
                                     {0, s_node, 0},
                                     {s, 0, 0}})
        EXPECT_EQ(vartab_row_matches_node(k.row, k.node), k.match);
    for (vartab_handle h : {s_node, n_leaf, n_node, r_leaf, r_int, r_node, sa_node})
        vartab_free_tree(h);
}

TEST_P(Commit, TakeMatchingNodeUnlinksTheFirstMatch) {
    table_guard g{make_table(7, {{"A", 1, -1, 0, 1}, {"B", 3, -1, 0, 1}, {"Z", 1, -1, 0, 1}})};
    const vartab_handle ra = vartab_detail::row_at(table_of(g.table), 0);
    const vartab_handle rb = vartab_detail::row_at(table_of(g.table), 1);
    const vartab_handle rz = vartab_detail::row_at(table_of(g.table), 2);
    const vartab_handle a = leaf("A", 1), b = structure("B"), c = leaf("C", 0);
    node_of(a)->next = b;
    node_of(b)->next = c;
    vartab_handle head_handle = a;
    // The list head is held twice, as a handle and as a pointer; taking the first node has to move
    // both together.
    var_node* head = node_of(a);
    var_node* out = nullptr;

    EXPECT_EQ(vartab_take_matching_node(&head, &head_handle, rz, &out), 0u); // no match
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(head_handle, a);
    EXPECT_EQ(node_of(b)->next, c);

    // Taking b joins a to c and clears b's own link, so the node can be put into another list
    // without dragging c along.
    EXPECT_EQ(vartab_take_matching_node(&head, &head_handle, rb, &out), b); // from the middle
    EXPECT_EQ(out, node_of(b));
    EXPECT_EQ(node_of(b)->next, 0u);
    EXPECT_EQ(node_of(a)->next, c);
    EXPECT_EQ(head_handle, a);
    EXPECT_EQ(head, node_of(a));

    EXPECT_EQ(vartab_take_matching_node(&head, &head_handle, ra, nullptr), a); // the head
    EXPECT_EQ(head_handle, c);
    EXPECT_EQ(head, node_of(c));
    EXPECT_EQ(vartab_take_matching_node(nullptr, nullptr, ra, nullptr), 0u);
    for (vartab_handle h : {a, b, c})
        vartab_free_tree(h);
}

TEST_P(Commit, SnapshotsCompareBitsAndTextHandles) {
    const vartab_handle r = leaf("R", 1), t = leaf("T", 2);
    vartab_value_snapshot s;
    vartab_snapshot_value(&s, r);
    EXPECT_EQ(s.present, 0);
    EXPECT_EQ(vartab_snapshot_equals(&s, r), 1);

    node_of(r)->u.leaf.has_value = 1;
    node_of(r)->u.leaf.value.real = 1.5;
    EXPECT_EQ(vartab_snapshot_equals(&s, r), 0); // it has a value now
    vartab_snapshot_value(&s, r);
    EXPECT_EQ(s.present, 1);
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(vartab_snapshot_equals(&s, r), 1);
    // NaN is unequal to itself under ==, so comparing as numbers would report a change for a value
    // that was never touched.
    node_of(r)->u.leaf.value.real = std::numeric_limits<double>::quiet_NaN();
    vartab_snapshot_value(&s, r);
    EXPECT_EQ(vartab_snapshot_equals(&s, r), 1); // the same NaN: bit for bit
    node_of(r)->u.leaf.value.real = -std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(vartab_snapshot_equals(&s, r), 0); // another NaN
    // The opposite case: 0.0 == -0.0 holds for numbers, but the sign bit differs and the snapshot
    // must notice it.
    node_of(r)->u.leaf.value.real = 0.0;
    vartab_snapshot_value(&s, r);
    node_of(r)->u.leaf.value.real = -0.0;
    EXPECT_EQ(vartab_snapshot_equals(&s, r), 0); // -0 is not +0
    // Changes the snapshot by hand so that the value bits agree and only the kind differs.
    s.kind = 0;
    node_of(r)->u.leaf.value.real = 1.5;
    s.value.real = 1.5;
    EXPECT_EQ(vartab_snapshot_equals(&s, r), 0); // another kind

    node_of(t)->u.leaf.has_value = 1;
    node_of(t)->u.leaf.value.text = vartab_copy_text("same");
    vartab_snapshot_value(&s, t);
    EXPECT_EQ(vartab_snapshot_equals(&s, t), 1);
    // The first text stays allocated until after the comparison. Freed earlier, its handle could
    // be given to the second copy, and the two would compare equal.
    const vartab_handle first = node_of(t)->u.leaf.value.text;
    node_of(t)->u.leaf.value.text = vartab_copy_text("same");
    EXPECT_EQ(vartab_snapshot_equals(&s, t), 0); // texts compare by handle
    // The node no longer refers to this text, so freeing the tree would miss it. The size is the
    // four characters and the terminator.
    vartab_hooks()->free(first, 5);

    EXPECT_EQ(vartab_snapshot_equals(nullptr, t), 0);
    EXPECT_EQ(vartab_snapshot_equals(&s, 0), 0);
    vartab_snapshot_value(nullptr, t); // nothing to write
    for (vartab_handle h : {r, t})
        vartab_free_tree(h);
}

TEST_P(Commit, ValuesBeforeSumsTheSiblingsBeforeTheChild) {
    table_guard g{make_table(7, {{"S", 3, -1, 0, 1},
                                 {"X", 1, -1, 1, 1},
                                 {"I", 0, -1, 1, 1},
                                 {"A", 1, VARTAB_DIM_INLET, 0, 1},
                                 {"C", 2, -1, 0, 1},
                                 {"R", 1, -1, 0, 1}})};
    ASSERT_EQ(vartab_rebuild(g.table, nullptr), 0);
    const vartab_handle root = table_of(g.table)->root;
    std::vector<vartab_handle> kids;
    // Follows sibling links only, so X and I, which are inside S, are not collected: six rows give
    // four children.
    for (vartab_handle h = node_of(root)->first_child; h; h = node_of(h)->next)
        kids.push_back(h);
    ASSERT_EQ(kids.size(), 4u); // S, A, C, R
    EXPECT_EQ(vartab_values_before(root, kids[0], 1), 0);
    // Values inside earlier siblings count too: S brings X, A brings its one element and C brings
    // no Real, so the sum is 2.
    EXPECT_EQ(vartab_values_before(root, kids[3], 1), 2); // X and A(0)
    EXPECT_EQ(vartab_values_before(root, kids[3], 0), 1); // I
    EXPECT_EQ(vartab_values_before(root, kids[3], 2), 1); // C
    EXPECT_EQ(vartab_values_before(root, kids[3], 3), 0);
    EXPECT_EQ(vartab_values_before(root, 0, 1), 0);
    EXPECT_EQ(vartab_values_before(0, kids[3], 1), 0);
}

TEST_P(Commit, AllocZeroedRefusesSizesThatDoNotFit) {
    const vartab_handle h = vartab_alloc_zeroed(3, 4);
    ASSERT_NE(h, 0u);
    const unsigned char zero[12] = {};
    EXPECT_EQ(std::memcmp(deref(h), zero, sizeof zero), 0);
    vartab_hooks()->free(h, 12);
    struct c {
        int32_t count, size;
    };
    // 65536 x 65536 is 2^32, which is 0 in 32 bits, and INT32_MAX x 2 is 4294967294, beyond
    // int32_t. Zero and negative arguments are refused as well.
    for (const c& k : std::vector<c>{
             {65536, 65536}, {INT32_MAX, 2}, {2, INT32_MAX}, {0, 4}, {4, 0}, {-1, 4}, {4, -8}})
        EXPECT_EQ(vartab_alloc_zeroed(k.count, k.size), 0u) << k.count << " x " << k.size;
}

TEST_P(Commit, ReverseHandlesAndBigEndianInts) {
    std::vector<vartab_handle> odd = {1, 2, 3}, even = {1, 2, 3, 4}, one = {9};
    vartab_reverse_handles(odd.data(), 3);
    vartab_reverse_handles(even.data(), 4);
    vartab_reverse_handles(one.data(), 1);
    EXPECT_EQ(odd, (std::vector<vartab_handle>{3, 2, 1}));
    EXPECT_EQ(even, (std::vector<vartab_handle>{4, 3, 2, 1}));
    // A count of zero or less, or a null array, leaves everything as it is.
    vartab_reverse_handles(even.data(), 0);
    vartab_reverse_handles(even.data(), -3);
    vartab_reverse_handles(nullptr, 5);
    EXPECT_EQ(even, (std::vector<vartab_handle>{4, 3, 2, 1}));

    unsigned char b[4];
    EXPECT_EQ(vartab_put_int32_be(b, 0x01020304), b);
    EXPECT_EQ(std::vector<unsigned char>(b, b + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
    // -2 is 0xfffffffe in two's complement, so the low byte 0xfe must come last.
    vartab_put_int32_be(b, -2);
    EXPECT_EQ(std::vector<unsigned char>(b, b + 4),
              (std::vector<unsigned char>{0xff, 0xff, 0xff, 0xfe}));
    EXPECT_EQ(vartab_put_int32_be(nullptr, 5), nullptr);
}

// TEST_P bodies need an instantiation to run; this one supplies the allocator modes that
// GetParam() returns.
VARTAB_SUITE_MODES(Commit);

} // namespace
