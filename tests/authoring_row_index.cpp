// The faster structures against the plain scans they replace, on generated tables with repeated
// names, deleted rows (ids that differ from positions), dangling ids and nested Structs:
//   - the first duplicate and every repair of the row checks: a row session and the form check
//     against vartab_check_row row by row;
//   - the cell setter of a session against the plain cell setter, on a sequence of edits with
//     rows appended meanwhile;
//   - row by id: the position maps of the tree build and of the authoring passes against
//     vartab_row_position;
//   - the old nodes a rebuild reuses, taken through the index of a long chain of candidates,
//     against the first fit in chain order (vartab_row_matches_node);
//   - leaf by slot and by io row: the leaf lists against the counter-guided walk, path texts
//     included, also with counters that no longer match the tree.
#include "authoring/commit.h"
#include "authoring/leaf_walk.h"
#include "authoring/row_index.h"
#include "tests/support/vartab_suite.h"
#include "vartab/candidates.h"
#include "vartab/leaf_lists.h"
#include "vartab/row_positions.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace vartab_detail;
using table_builder::check_tree;

namespace {

const char* const names[] = {"A", "B", "K", "N", "S", "T", "X", "LONGNAME_OF_19CHARS", ""};
const char* const dimension_texts[] = {"Scalar", "Components", "Heat Inlet", "K",
                                       "N",      "A",          "NOPE",       ""};
const char* const type_texts[] = {"Integer", "Real", "Char", "Struct", "bad"};
const char* const io_texts[] = {"Input Only", "Output Only", "Both", "x"};
const char* const depth_texts[] = {"0", "1", "2", "3", "x", ""};

// A table of about n rows: rows inserted at random places, a fifth of them deleted again,
// every field drawn from small pools so that names repeat and links dangle.
vartab_handle generated(uint32_t seed, int32_t n) {
    std::mt19937 rng(seed);
    const vartab_handle t = vartab_create(7);
    for (int32_t i = 0; i < n + n / 5; ++i) {
        const int32_t count = vartab_row_count(t);
        const int32_t at = static_cast<int32_t>(rng() % static_cast<uint32_t>(count + 1));
        vartab_insert_row(t, at);
        var_row* r = row_of(row_at(table_of(t), at));
        std::snprintf(r->name, VARTAB_ROW_NAME_SIZE, "%s%s", names[rng() % 9],
                      rng() % 4 == 0 ? "" : std::to_string(rng() % (n / 3 + 1)).c_str());
        r->type = static_cast<int32_t>(rng() % 4);
        r->depth = static_cast<int32_t>(rng() % 3);
        r->io = 1 + static_cast<int32_t>(rng() % 3);
        const int32_t next = table_of(t)->next_row_id;
        r->dimension = rng() % 3 == 0
                           ? static_cast<int32_t>(rng() % static_cast<uint32_t>(next + 3))
                           : VARTAB_DIM_SCALAR;
        r->parent_id = rng() % 2 ? static_cast<int32_t>(rng() % static_cast<uint32_t>(next + 3))
                                 : VARTAB_NO_PARENT;
    }
    for (int32_t i = 0; i < n / 5; ++i)
        vartab_delete_row(t,
                          static_cast<int32_t>(rng() % static_cast<uint32_t>(vartab_row_count(t))));
    return t;
}

std::string rows_of(vartab_handle t) {
    std::string s;
    for (int32_t i = 0; i < vartab_row_count(t); ++i) {
        const var_row* r = row_of(row_at(table_of(t), i));
        s += std::to_string(r->id) + ":" + name_of_row(r).text + ":" + std::to_string(r->type) +
             ":" + std::to_string(r->dimension) + ":" + std::to_string(r->depth) + ":" +
             std::to_string(r->io) + ":" + std::to_string(r->parent_id) + "\n";
    }
    return s;
}

std::string take(vartab_text t) {
    std::string s = t.text ? t.text : "<none>";
    vartab_release_text(&t);
    return s;
}

class RowIndex : public vartab_suite {};
VARTAB_SUITE_MODES(RowIndex);

TEST_P(RowIndex, ChecksAnswerAsTheScans) {
    const int32_t seeds = GetParam() == checking_alloc::mode::plain ? 12 : 2;
    for (int32_t seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        table_guard plain{generated(seed, 400)};
        table_guard session_table{generated(seed, 400)};
        table_guard form{generated(seed, 400)};
        ASSERT_EQ(rows_of(plain.table), rows_of(session_table.table));
        vartab_row_session* session = vartab_open_row_session(session_table.table);
        std::string last;
        for (int32_t r = 0; r < vartab_row_count(plain.table); ++r) {
            last = take(vartab_check_row(plain.table, r));
            EXPECT_EQ(take(vartab_session_check_row(session, r)), last) << "row " << r;
        }
        EXPECT_EQ(take(vartab_check_form(form.table)), last);
        EXPECT_EQ(rows_of(form.table), rows_of(plain.table));
        // The dimension cells name rows by id (and repair dangling ones).
        for (int32_t r = 0; r < vartab_row_count(plain.table); ++r)
            EXPECT_EQ(take(vartab_session_cell_text(session, VARTAB_COL_DIMENSION, r)),
                      take(vartab_cell_text(plain.table, VARTAB_COL_DIMENSION, r)));
        vartab_close_row_session(session);
        EXPECT_EQ(rows_of(session_table.table), rows_of(plain.table));
    }
}

TEST_P(RowIndex, CellSetterAnswersAsThePlainOne) {
    const int32_t seeds = GetParam() == checking_alloc::mode::plain ? 8 : 1;
    for (int32_t seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        table_guard plain{generated(seed, 300)};
        table_guard indexed{generated(seed, 300)};
        vartab_row_session* session = vartab_open_row_session(indexed.table);
        std::mt19937 rng(seed * 7919u);
        for (int32_t op = 0; op < 3000; ++op) {
            if (rng() % 50 == 0) { // rows appended at the end meanwhile
                ASSERT_EQ(vartab_insert_row(plain.table, vartab_row_count(plain.table)),
                          vartab_insert_row(indexed.table, vartab_row_count(indexed.table)));
            }
            const int32_t n = vartab_row_count(plain.table);
            // Mostly forward, as a reader or a tool fills rows, sometimes anywhere.
            const int32_t row = rng() % 3 ? static_cast<int32_t>(op * n / 3000)
                                          : static_cast<int32_t>(rng() % static_cast<uint32_t>(n));
            const int32_t column = static_cast<int32_t>(rng() % 5);
            std::string text;
            switch (column) {
            case VARTAB_COL_NAME:
                text = std::string(names[rng() % 9]) + std::to_string(rng() % 90);
                break;
            case VARTAB_COL_TYPE:
                text = type_texts[rng() % 5];
                break;
            case VARTAB_COL_DIMENSION:
                text = std::string(dimension_texts[rng() % 8]) +
                       (rng() % 2 ? std::to_string(rng() % 90) : "");
                break;
            case VARTAB_COL_DEPTH:
                text = depth_texts[rng() % 6];
                break;
            default:
                text = io_texts[rng() % 4];
                break;
            }
            std::string a = text, b = text;
            vartab_text va{0, a.data()}, vb{0, b.data()};
            ASSERT_EQ(take(vartab_session_set_cell(session, column, row, &vb)),
                      take(vartab_set_cell(plain.table, column, row, &va)))
                << "op " << op << " column " << column << " row " << row << " " << text;
        }
        vartab_close_row_session(session);
        EXPECT_EQ(rows_of(indexed.table), rows_of(plain.table));
    }
}

// Dense ids (an array of positions) and ids spread far apart (the hash map).
TEST_P(RowIndex, RowsByIdAsTheScan) {
    for (const bool spread : {false, true}) {
        SCOPED_TRACE(spread ? "spread ids" : "dense ids");
        table_guard t{generated(3, 500)};
        if (spread) { // most rows deleted again, so the ids left lie far apart
            for (int32_t i = 0; i < 4000; ++i)
                vartab_insert_row(t.table, i % 7 == 0 ? 0 : vartab_row_count(t.table));
            for (int32_t i = vartab_row_count(t.table) - 1; i >= 0; --i)
                if (i % 23 != 0) vartab_delete_row(t.table, i);
            ASSERT_GT(vartab_row_count(t.table), scan_only_rows);
        }
        const int32_t next = table_of(t.table)->next_row_id;
        row_positions build = row_positions_of(t.table);
        authoring_detail::row_index pass = authoring_detail::row_index_of(t.table, true);
        for (int32_t id = -3; id < next + 3; ++id) {
            const int32_t expected = vartab_row_position(t.table, id);
            EXPECT_EQ(row_position_by_id(&build, id), expected) << id;
            int32_t at = -1;
            const var_row* r = authoring_detail::row_by_id(&pass, id, &at);
            EXPECT_EQ(r == nullptr ? -1 : at, expected) << id;
        }
        row_positions_release(&build);
        authoring_detail::row_index_release(&pass);
    }
}

TEST_P(RowIndex, RebuildReusesTheFirstFittingNode) {
    const int32_t seeds = GetParam() == checking_alloc::mode::plain ? 8 : 1;
    for (int32_t seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        table_guard t{generated(seed, 300)};
        std::mt19937 rng(seed * 31u);
        const auto flatten = [&] {
            for (int32_t i = 0; i < vartab_row_count(t.table); ++i)
                row_of(row_at(table_of(t.table), i))->depth = rng() % 8 == 0 ? 1 : 0;
        };
        flatten();
        ASSERT_EQ(vartab_rebuild(t.table, nullptr), 0);
        // Edits: rows deleted, inserted, renamed and retyped, so that many old nodes are left
        // over and same-named ones of other categories stand in the way.
        for (int32_t e = 0; e < 120; ++e) {
            const int32_t n = vartab_row_count(t.table);
            const int32_t at = static_cast<int32_t>(rng() % static_cast<uint32_t>(n));
            switch (rng() % 4) {
            case 0:
                vartab_delete_row(t.table, at);
                break;
            case 1:
                vartab_insert_row(t.table, at);
                break;
            case 2:
                std::snprintf(row_of(row_at(table_of(t.table), at))->name, VARTAB_ROW_NAME_SIZE,
                              "%s", names[rng() % 9]);
                break;
            default:
                row_of(row_at(table_of(t.table), at))->type = static_cast<int32_t>(rng() % 4);
                break;
            }
        }
        flatten();
        std::vector<vartab_handle> old;
        for (vartab_handle h = node_of(table_of(t.table)->root)->first_child; h != 0;
             h = node_of(h)->next)
            old.push_back(h);
        ASSERT_GT(old.size(), static_cast<size_t>(searched_candidates));
        std::vector<vartab_handle> expected; // per top-level row: the first fit, or 0
        for (int32_t i = 0; i < vartab_row_count(t.table); ++i) {
            const vartab_handle row = row_at(table_of(t.table), i);
            if (row_of(row)->depth < 0) break;
            if (row_of(row)->depth != 0) continue;
            vartab_handle fit = 0;
            for (size_t k = 0; k < old.size(); ++k)
                if (vartab_row_matches_node(row, old[k])) {
                    fit = old[k];
                    old.erase(old.begin() + static_cast<std::ptrdiff_t>(k));
                    break;
                }
            expected.push_back(fit);
        }
        ASSERT_EQ(vartab_refresh(t.table), 0);
        size_t k = 0;
        for (vartab_handle h = node_of(table_of(t.table)->root)->first_child; h != 0;
             h = node_of(h)->next, ++k) {
            ASSERT_LT(k, expected.size());
            if (expected[k] != 0) {
                EXPECT_EQ(h, expected[k]) << "child " << k;
            }
        }
        EXPECT_EQ(k, expected.size());
        EXPECT_EQ(check_tree(t.table), "");
    }
}

// Every position of every list, by the lists and by the walk.
void expect_leaves_as_the_walk(vartab_handle table) {
    using namespace leaf_walk;
    for (const rule r : {kind_list(0), kind_list(1), kind_list(2), io_list(0), io_list(1)}) {
        const int32_t n = list_length(table_of(table), r);
        for (int32_t i = -1; i <= n; ++i) {
            path_text fast, walked;
            const vartab_handle a = find_leaf_in(table, r, i, &fast);
            const vartab_handle b = find_leaf(table_of(table), r, i, &walked);
            ASSERT_EQ(a, b) << i;
            EXPECT_STREQ(fast.text, walked.text) << i;
        }
    }
}

TEST_P(RowIndex, LeavesBySlotAsTheWalk) {
    const int32_t seeds = GetParam() == checking_alloc::mode::plain ? 6 : 1;
    for (int32_t seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        table_guard t{generated(seed, 900)};
        // Flattened to two levels, so that most rows give a node: well over the leaves from
        // which the lists answer.
        for (int32_t i = 0; i < vartab_row_count(t.table); ++i) {
            const var_row* before = i > 0 ? row_of(row_at(table_of(t.table), i - 1)) : nullptr;
            const bool member =
                before != nullptr && before->depth == 0 && before->type == VARTAB_TYPE_STRUCT;
            row_of(row_at(table_of(t.table), i))->depth = member ? 1 : 0;
        }
        ASSERT_EQ(vartab_rebuild(t.table, nullptr), 0);
        const var_node* root = node_of(table_of(t.table)->root);
        ASSERT_GT(root->u.st.n_int + root->u.st.n_real + root->u.st.n_char, 2 * small_tree);
        expect_leaves_as_the_walk(t.table);
        // A leaf dropped from its chain without a count: the counters no longer match the
        // tree, and the lists must not answer what the walk would not.
        const vartab_handle first = node_of(table_of(t.table)->root)->first_child;
        if (first != 0 && node_of(first)->next != 0) {
            const vartab_handle second = node_of(first)->next;
            node_of(first)->next = node_of(second)->next;
            node_of(second)->next = 0;
            vartab_note_table_change(t.table);
            expect_leaves_as_the_walk(t.table);
            node_of(second)->next = node_of(first)->next;
            node_of(first)->next = second;
            vartab_note_table_change(t.table);
        }
    }
}

// A chain of Structs as deep as a tree holds, with names as long as a row holds: the path text
// is cut at its limit by the climb as by the walk.
TEST_P(RowIndex, DeepPathsCutAsTheWalk) {
    const std::vector<table_builder::row_spec> none;
    table_guard t{table_builder::make_table(1, none)};
    const int32_t depth = VARTAB_MAX_DEPTH - 1;
    for (int32_t d = 0; d < depth + 200; ++d) {
        vartab_insert_row(t.table, d);
        var_row* r = row_of(row_at(table_of(t.table), d));
        const bool chain = d < depth;
        std::snprintf(r->name, VARTAB_ROW_NAME_SIZE, chain ? "S%018d" : "L%018d", d);
        r->type = chain ? VARTAB_TYPE_STRUCT : VARTAB_TYPE_REAL;
        r->depth = chain ? d : depth;
    }
    ASSERT_EQ(vartab_rebuild(t.table, nullptr), 0);
    expect_leaves_as_the_walk(t.table);
}

} // namespace
