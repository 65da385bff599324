// The source that the writer makes is a working configuration function: compiled by gfortran
// and registered by USRUTL_SETCONFIG, it gives a table whose rows are the written table's.
#include "authoring/authoring.h"
#include "exports/table_registry.h"
#include "platform/shared_library.h"
#include "tests/authoring_fixture.h"
#include "tests/support/checking_alloc.h"
#include "tests/support/run_process.h"

#include "host/standin/standin.h"
#include "include/orcarutl/usrutl.h"

#include <string>
#include <vector>

namespace {

using namespace authoring_test;

// Gfortran packs Hollerith constants in memory order, so the host that runs such a function
// announces memory-order packing.
class SourceRoundTrip : public ::testing::Test {
  protected:
    scratch_dir dir;
    host_hooks before{};
    std::vector<void*> libraries;
    std::vector<int64_t> tables;

    void SetUp() override {
        checking_alloc::install();
        before = *vartab_hooks();
        standin_reset(STANDIN_PACK_MEMORY, STANDIN_DEFAULT_SENTINEL, 3);
        standin_write_descriptor(USRUTL_CUSRUTL, 0, 0, 0, 0);
    }
    void TearDown() override {
        for (int64_t& t : tables)
            USRUTL_DELCONFIG(&t);
        for (void* l : libraries)
            platform::close_library(l);
        const vartab_host_callbacks h = {before.size_query, before.slot_count_notice,
                                         before.value_store};
        vartab_set_host_hooks(&h);
        checking_alloc::uninstall();
    }

    // Writes the table as source, compiles it into a shared object and registers the function
    // with the table's version as the expected one; answers the registered table.
    int64_t write_compile_register(vartab_handle written, const std::string& base) {
        const std::string source = dir / (base + ".f");
        in_text path(source.c_str());
        EXPECT_EQ(vartab_write_source(written, path.get()), 0);
        // Compiled in the scratch directory by relative names, so that the compiler sees the
        // same paths whatever the test program's platform.
        const std::string object = base + platform::shared_library_suffix;
        const process_result built =
            run_process({ORCARUTL_Fortran_COMPILER, "-shared", platform::shared_library_flag,
                         "-fdefault-integer-8", "-std=legacy", "-o", object, base + ".f"},
                        dir.path);
        EXPECT_EQ(built.status, 0) << built.out << built.err;
        std::string error;
        void* lib = platform::load_library(dir / object, platform::symbols_for::itself, &error);
        EXPECT_NE(lib, nullptr) << error;
        if (lib == nullptr) return 0;
        libraries.push_back(lib);
        std::string symbol = table_of(written)->function_name;
        for (char& c : symbol)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        void* entry = platform::find_symbol(lib, (symbol + "_").c_str());
        EXPECT_NE(entry, nullptr) << symbol;
        if (entry == nullptr) return 0;

        std::vector<int64_t> ints(4096, VARTAB_NO_INT_VALUE);
        std::vector<double> reals(4096, 0.0);
        int64_t zero = 0, block = 5, expected = table_of(written)->version;
        int64_t address = static_cast<int64_t>(reinterpret_cast<intptr_t>(entry));
        const int64_t t =
            USRUTL_SETCONFIG(&zero, &block, &address, &expected, ints.data(), reals.data());
        EXPECT_GT(t, 0);
        if (t > 0) tables.push_back(t);
        return t;
    }

    // Row by row: the name, codes and depth; a dimension that names a row names the row at the
    // same position (the registered table's ids are its positions).
    static void expect_same_rows(vartab_handle written, int64_t loaded) {
        const vartab_handle l = usrutl_table_of(loaded); // the host holds the registry's handle
        ASSERT_NE(l, 0u);
        ASSERT_EQ(vartab_row_count(l), vartab_row_count(written));
        for (int32_t i = 0; i < vartab_row_count(written); ++i) {
            SCOPED_TRACE(i);
            const var_row* w = row(written, i);
            const var_row* r = row(l, i);
            EXPECT_STREQ(r->name, w->name);
            EXPECT_EQ(r->type, w->type);
            EXPECT_EQ(r->dimension, w->dimension >= 0 ? vartab_row_position(written, w->dimension)
                                                      : w->dimension);
            EXPECT_EQ(r->depth, w->depth);
            EXPECT_EQ(r->io, w->io);
            EXPECT_EQ(r->id, i);
        }
        // Built with the hooks that the registration installed, both tables lay out alike.
        ASSERT_EQ(vartab_refresh(written), 0);
        for (int32_t kind = 0; kind < VARTAB_KINDS; ++kind)
            EXPECT_EQ(vartab_kind_count(l, kind), vartab_kind_count(written, kind)) << kind;
    }
};

TEST_F(SourceRoundTrip, AWrittenTableRegistersWithTheSameRows) {
    // Every type, host and row dimensions, a Struct array with members, all three IO codes,
    // names of 1 to 16 characters, and ids that differ from positions.
    vartab_handle t = make_table({{"GONE", 0, -1, 0, 1},
                                  {"NSTAGE", 0, -1, 0, 1},
                                  {"FEED", 1, -1, 0, 1},
                                  {"XCOMP", 1, VARTAB_DIM_COMPONENTS, 0, 1},
                                  {"TSTAGE", 1, 1, 0, 2},
                                  {"STAGES", 3, 1, 0, 3},
                                  {"DUTY", 1, -1, 1, 2},
                                  {"ABCDEFGHIJKLMNOP", 2, -1, 1, 3},
                                  {"K", 0, -1, 0, 3},
                                  {"STATUS", 2, -1, 0, 2}});
    table_guard g{t};
    vartab_delete_row(t, 0); // ids 1..9 at positions 0..8
    in_text name("rtsmall");
    vartab_set_function_name(t, name.get());
    table_of(t)->version = 20240501;
    const int64_t loaded = write_compile_register(t, "rtsmall");
    ASSERT_GT(loaded, 0);
    expect_same_rows(t, loaded);
    EXPECT_EQ(vartab_kind_count(usrutl_table_of(loaded), 1), 4); // FEED, XCOMP(3)
}

// Codes at the 32-bit extremes, which no rule of the form accepts but a table may hold, make
// rows wider than fixed form's 72 columns: the written source breaks them over continuation
// lines, gfortran compiles it, and the registered rows hold the same codes.
TEST_F(SourceRoundTrip, RowsOfExtremeCodesCompileAndRegister) {
    vartab_handle t = make_table({{"ABCDEFGHIJKLMNOP", INT32_MIN, INT32_MIN, 0, INT32_MIN},
                                  {"WIDE", INT32_MAX, INT32_MAX, 0, INT32_MAX},
                                  {"NEG", 1, -1, INT32_MIN, -1},
                                  {"R", 1, -1, 0, 1}});
    table_guard g{t};
    in_text name("rtwide");
    vartab_set_function_name(t, name.get());
    table_of(t)->version = INT32_MIN;
    const int64_t loaded = write_compile_register(t, "rtwide");
    ASSERT_GT(loaded, 0);
    expect_same_rows(t, loaded);
}

// More rows than fixed-form source allows continuation lines of one statement in the strictest
// compilers, and more than a count table of 100 entries would record.
TEST_F(SourceRoundTrip, ATableOfThreeHundredRows) {
    vartab_handle t = vartab_create(0);
    table_guard g{t};
    int32_t pos = 0;
    auto add = [&](const std::string& n, int32_t type, int32_t dim, int32_t depth, int32_t io) {
        ASSERT_EQ(vartab_insert_row(t, pos), pos);
        var_row* r = row(t, pos);
        ASSERT_NE(r, nullptr);
        std::snprintf(r->name, sizeof r->name, "%s", n.c_str());
        r->type = type;
        r->dimension = dim;
        r->depth = depth;
        r->io = io;
        ++pos;
    };
    for (int32_t k = 0; pos < 300; ++k) {
        const std::string s = std::to_string(k);
        switch (k % 4) {
        case 0: // an Integer and an array it dimensions
            add("N" + s, 0, -1, 0, 1);
            add("ARR" + s, 1, row(t, pos - 1)->id, 0, 2);
            break;
        case 1: // a Struct with two members
            add("S" + s, 3, -1, 0, 3);
            add("M" + s, 1, -1, 1, 1);
            add("T" + s, 2, -1, 1, 2);
            break;
        case 2:
            add("C" + s, 1, VARTAB_DIM_COMPONENTS, 0, 3);
            break;
        default:
            add("VARIABLE" + std::string(8 - s.size(), '0') + s, 1, -1, 0, 1); // 16 characters
            break;
        }
    }
    ASSERT_GT(vartab_row_count(t), 255);
    in_text name("rtbig");
    vartab_set_function_name(t, name.get());
    const int64_t loaded = write_compile_register(t, "rtbig");
    ASSERT_GT(loaded, 0);
    expect_same_rows(t, loaded);
}

} // namespace
