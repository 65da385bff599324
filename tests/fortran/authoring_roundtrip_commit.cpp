// Committing an edited table onto a table that USRUTL_SETCONFIG registered for the current block
// of the stand-in host: the host keeps its table handle and hears exactly what changed.
#include "authoring/authoring.h"
#include "exports/table_registry.h"
#include "tests/authoring_fixture.h"
#include "tests/authoring_host_calls.h"
#include "tests/support/checking_alloc.h"
#include "tests/support/config_function.h"
#include "tests/support/standin_fixture.h"

#include <vector>

namespace {

using namespace authoring_test;
using lines = hook_recorder::lines;

constexpr int64_t block_id = 11;

// The value store that USRUTL_SETCONFIG installed: every store that the recorder sees is handed
// on to it, so the block receives exactly what was recorded.
vartab_value_store_fn block_store = nullptr;
void forward_to_block(const hook_recorder::call& c) {
    if (c.what != hook_recorder::hook::value_store) return;
    const void* v = nullptr;
    double real;
    if (c.has_value) {
        std::memcpy(&real, &c.real_bits, sizeof real);
        v = c.code_or_kind == 0   ? static_cast<const void*>(&c.int_value)
            : c.code_or_kind == 1 ? static_cast<const void*>(&real)
                                  : static_cast<const void*>(c.text.c_str());
    }
    block_store(c.table_id, c.code_or_kind, c.number, v);
}

// Memory from the checking allocator; the slot-count notices go to the recorder from the start
// (USRUTL_SETCONFIG leaves that hook alone), the stores once a test hands them on.
class CommitOntoRegistered : public StandinTest {
  protected:
    int64_t table = 0;

    void SetUp() override {
        StandinTest::SetUp();
        checking_alloc::install();
        hook_recorder::install();
        standin_write_descriptor(USRUTL_CUSRUTL, 2, 0, 2, 4);
    }
    void TearDown() override {
        if (table > 0) USRUTL_DELCONFIG(&table);
        hook_recorder::on_call({});
        hook_recorder::uninstall();
        checking_alloc::uninstall();
        StandinTest::TearDown();
    }
    // Records the stores from now on and hands each on to the block.
    void record_block_stores() {
        block_store = vartab_hooks()->value_store;
        const vartab_host_callbacks h = {nullptr, nullptr, hook_recorder::store_function()};
        vartab_set_host_hooks(&h);
        hook_recorder::on_call(forward_to_block);
        hook_recorder::clear();
    }
    double real_element(int64_t i) {
        double v;
        std::memcpy(&v, &element(7, i), sizeof v);
        return v;
    }
};

TEST_P(CommitOntoRegistered, TheHostKeepsItsTableAndHearsOnlyWhatChanged) {
    // N dimensions X; two texts.
    config_define({{"N", 0, -1, 0, 1}, {"X", 1, 0, 0, 2}, {"C1", 2, -1, 0, 3}, {"C2", 2, -1, 0, 3}},
                  0, packing());
    int64_t zero = 0, block = block_id, address = config_function_address();
    int64_t ints[] = {2};
    double reals[] = {1.5, 2.5};
    table = USRUTL_SETCONFIG(&zero, &block, &address, &zero, ints, reals);
    ASSERT_GT(table, 0);
    USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = table;
    const vartab_handle live = usrutl_table_of(table); // the host holds the registry's handle
    ASSERT_NE(live, 0u);
    const int32_t first = 1;
    ASSERT_EQ(vartab_set_by_name_one_based(live, "C1", &first, 1, "AB"), nullptr);
    ASSERT_EQ(vartab_set_by_name_one_based(live, "C2", &first, 1, "CD"), nullptr);
    const int64_t c1_area = element(1, 1);
    ASSERT_NE(c1_area, sentinel());

    record_block_stores();

    // The editor's copy: N and X stay, C1 stays, C2 goes, R is new.
    vartab_handle edited = make_table(
        {{"N", 0, -1, 0, 1}, {"X", 1, 0, 0, 2}, {"C1", 2, -1, 0, 3}, {"R", 1, -1, 0, 1}});
    table_of(edited)->table_id = static_cast<int32_t>(block_id);
    table_of(edited)->version = 777;
    std::strcpy(table_of(edited)->function_name, "MODEL");
    const vartab_handle new_rows = table_of(edited)->rows;
    const vartab_handle root = table_of(live)->root;

    EXPECT_EQ(vartab_commit(live, edited), VARTAB_COMMITTED);
    const int32_t id = static_cast<int32_t>(block_id);
    EXPECT_EQ(host_calls(), (lines{store_null(id, -1, 0), notice(id, 1, 3), store_null(id, 1, 2),
                                   notice(id, 2, 1), store_null(id, 2, 1)}));
    const var_table* t = table_of(live);
    EXPECT_EQ(t->root, root);
    EXPECT_EQ(t->rows, new_rows);
    EXPECT_EQ(t->row_count, 4);
    EXPECT_EQ(t->version, 777);
    EXPECT_EQ(t->table_id, id);
    EXPECT_STREQ(t->function_name, "MODEL");

    // The block: the first string survived the commit's opening notice, the dropped text's
    // string is released, R's real is cleared.
    EXPECT_EQ(element(1, 1), c1_area);
    char* c1 = usrutl_get_str(1);
    EXPECT_STREQ(c1, "AB");
    usrutl_free_str(c1);
    EXPECT_EQ(element(1, 2), sentinel());
    double missing;
    std::memcpy(&missing, &DMS_RGLOB[0], sizeof missing);
    EXPECT_EQ(std::memcmp(&element(7, 3), &missing, sizeof missing), 0);

    // The exported by-name routines work on the committed table under the same handle.
    int64_t one = 1;
    EXPECT_EQ(USRUTL_GETVAR("R", &one, 1), 3);
    double r = 4.0;
    EXPECT_EQ(USRUTL_SET_REAL_PARAM("R", &one, &r, 1), 0);
    EXPECT_EQ(real_element(3), 4.0);
    int64_t two = 2;
    double x = 0;
    EXPECT_EQ(USRUTL_SET_REAL_PARAM("X", &two, &x, 1), 0);
    EXPECT_EQ(real_element(2), 0.0);
}

TEST_P(CommitOntoRegistered, AFailingFormLeavesTheBlockAlone) {
    config_define({{"A", 1, -1, 0, 1}}, 0, packing());
    int64_t zero = 0, block = block_id, address = config_function_address();
    int64_t ints[] = {0};
    double reals[] = {3.0};
    table = USRUTL_SETCONFIG(&zero, &block, &address, &zero, ints, reals);
    ASSERT_GT(table, 0);
    USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = table;
    const vartab_handle live = usrutl_table_of(table);
    standin_set_string(USRUTL_CUSRUTL, 1, "KEEP", 4);
    const int64_t area = element(1, 1);
    const std::vector<int64_t> reals_before = {element(7, 1), element(7, 2)};

    record_block_stores();
    authoring_test::table_guard edited{make_table({{"A", 1, -1, 0, 1}, {"1BAD", 1, -1, 0, 1}})};
    const var_table before = *table_of(live);
    EXPECT_EQ(vartab_commit(live, edited.t), VARTAB_NOT_COMMITTED);
    EXPECT_EQ(host_calls(), (lines{store_null(7, -1, 0)}));
    EXPECT_EQ(std::memcmp(table_of(live), &before, sizeof before), 0);
    EXPECT_EQ(element(1, 1), area); // the kind -1 notice is no store
    char* keep = usrutl_get_str(1);
    EXPECT_STREQ(keep, "KEEP");
    usrutl_free_str(keep);
    EXPECT_EQ((std::vector<int64_t>{element(7, 1), element(7, 2)}), reals_before);
}

STANDIN_INSTANTIATE(CommitOntoRegistered);

} // namespace
