// The seed corpus of the source reader's fuzzer is the writer's own output for a few tables.
// This suite checks that the committed seeds are what the writer writes today; run it with
// ORCARUTL_UPDATE_FUZZ_CORPUS=1 to (re)write them into the source tree.
#include "authoring_fixture.h"

using namespace authoring_test;

namespace {

// Pairs each seed's file name with a function that builds its table, writes the table as source
// and reads the file back. Normally the output goes to a scratch directory and is compared byte
// for byte with the committed seed; in update mode it is written straight over the seed and there
// is nothing to compare. The table a maker returns belongs to the caller.
struct seed {
    const char* file;
    vartab_handle (*make)();
};

void name_and_version(vartab_handle t, const char* name, int32_t version) {
    in_text n(name);
    vartab_set_function_name(t, n.get());
    table_of(t)->version = version;
}

vartab_handle small_table() {
    vartab_handle t = make_table({{"N", 0, -1, 0, 1}, {"A", 1, 0, 0, 3}});
    name_and_version(t, "SMALL", 1);
    return t;
}

vartab_handle struct_table() {
    vartab_handle t = make_table({{"GONE", 0, -1, 0, 1},
                                  {"NC", 0, -1, 0, 1},
                                  {"FEED", 3, -1, 0, 3},
                                  {"FLOWS", 1, 1, 1, 2},
                                  {"LABELS", 2, -14, 1, 1},
                                  {"INNER", 3, -1, 1, 3},
                                  {"DEEP", 0, 1, 2, 2}});
    // Leaves NC with id 1 at position 0, so ids and positions differ in this seed.
    vartab_delete_row(t, 0);
    name_and_version(t, "NESTED", -5);
    return t;
}

vartab_handle every_dimension() {
    vartab_handle t = make_table({});
    const int32_t dims[] = {-1, -2, -13, -14, -15, -16, -23, -24, -25, -26};
    // The bound must match the length of dims. The io values cycle through 1, 2 and 3.
    for (int32_t i = 0; i < 10; ++i) {
        vartab_insert_row(t, i);
        var_row* r = row(t, i);
        std::snprintf(r->name, sizeof r->name, "DIMENSION_CODE_%d", static_cast<int>(i));
        r->dimension = dims[i];
        r->io = 1 + i % 3;
    }
    name_and_version(t, "DIMS", 2147483647);
    return t;
}

vartab_handle no_rows() {
    vartab_handle t = make_table({{"A", 1, -1, 0, 1}});
    // Inserting and then deleting a row leaves a table that has been used but is empty.
    vartab_delete_row(t, 0);
    name_and_version(t, "EMPTY", 0);
    return t;
}

const seed seeds[] = {
    {"small.f", small_table},
    {"nested.f", struct_table},
    {"dimensions.f", every_dimension},
    {"no_rows.f", no_rows},
};

TEST(AuthoringFuzzCorpus, SeedsAreTheWritersOutput) {
    const std::string corpus = std::string(ORCARUTL_SOURCE_DIR) + "/fuzz/corpus/fuzz_source_reader";
    // Only the variable's presence counts: an empty value or 0 also turns on writing.
    const bool update = std::getenv("ORCARUTL_UPDATE_FUZZ_CORPUS") != nullptr;
    scratch_dir dir;
    for (const seed& s : seeds) {
        table_guard g{s.make()};
        const std::string path = update ? corpus + "/" + s.file : dir / s.file;
        in_text p(path.c_str());
        ASSERT_EQ(vartab_write_source(g.t, p.get()), 0) << path;
        if (!update) {
            EXPECT_EQ(slurp(corpus + "/" + s.file), slurp(path)) << s.file;
        }
        // Every seed but the one without rows reads back.
        vartab_handle back = vartab_read_source(p.get());
        EXPECT_EQ(back != 0, std::string(s.file) != "no_rows.f") << s.file;
        vartab_destroy(back);
    }
}

} // namespace
