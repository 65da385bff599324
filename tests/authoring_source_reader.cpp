// The configuration source reader: round trips through the writer, appending by row id, the
// fixed-form rules, and malformed sources (markers, signs, long lines, numbers beyond 32 bits).
#include "authoring_fixture.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

using namespace authoring_test;

namespace {

struct source_files {
    scratch_dir dir;
    int n = 0;
    std::string put(const std::string& text) {
        std::string path = dir / ("s" + std::to_string(n++) + ".f");
        spit(path, text);
        return path;
    }
};

vartab_handle read_source(const std::string& path) {
    in_text p(path.c_str());
    return vartab_read_source(p.get());
}

void append_source(vartab_handle t, const std::string& path) {
    in_text p(path.c_str());
    vartab_append_source(t, p.get());
}

std::string write_source(vartab_handle t, source_files& files) {
    std::string path = files.dir / ("w" + std::to_string(files.n++) + ".f");
    in_text p(path.c_str());
    EXPECT_EQ(vartab_write_source(t, p.get()), 0);
    return path;
}

// The fields of every row, with a dimension that names a row shown as that row's name.
std::vector<std::string> describe(vartab_handle t) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < vartab_row_count(t); ++i) {
        const var_row* r = row(t, i);
        std::string dim = std::to_string(r->dimension);
        if (r->dimension >= 0) {
            int32_t p = vartab_row_position(t, r->dimension);
            dim = p >= 0 ? std::string("->") + row(t, p)->name : "dangling";
        }
        out.push_back(std::string(r->name) + " " + std::to_string(r->type) + " " + dim + " " +
                      std::to_string(r->depth) + " " + std::to_string(r->io));
    }
    return out;
}

const char head[] = "      INTEGER FUNCTION CFG(NVARS,ICOL,IROW)\n"
                    "      DATA IVARIABLES/\n";

std::string value_line(const std::string& fields, char end) {
    return "     1  " + fields + end + "\n";
}

TEST(AuthoringReader, RoundTripThroughTheWriter) {
    // Ids differ from positions; a Struct with members; names to be cut to 16 characters.
    table_guard g{make_table({{"DROPPED", 0, -1, 0, 1},
                              {"NCOMP", 0, -1, 0, 1},
                              {"FEED", 3, -1, 0, 3},
                              {"FLOWS", 1, 1, 1, 2},
                              {"A_VERY_LONG_NAME_X", 2, -14, 1, 3},
                              {"KOUNT", 0, -1, 0, 1},
                              {"Z", 1, 5, 0, 1},
                              {"OUTS", 1, -26, 0, 2}})};
    vartab_delete_row(g.t, 0);
    table_of(g.t)->version = 987654321;
    in_text name("RoundTrp");
    vartab_set_function_name(g.t, name.get());
    source_files files;
    const std::string path = write_source(g.t, files);
    // Byte for byte the source that every platform writes (LF line ends on Windows too).
    const std::string expected_source =
        slurp(std::string(ORCARUTL_SOURCE_DIR) + "/tests/data/roundtrip_source.f");
    ASSERT_FALSE(expected_source.empty());
    EXPECT_EQ(slurp(path), expected_source);

    table_guard back{read_source(path)};
    ASSERT_NE(back.t, 0u);
    char fn[VARTAB_FUNCTION_NAME_SIZE];
    int32_t version = 0;
    vartab_function_info(back.t, fn, &version);
    EXPECT_STREQ(fn, "ROUNDTRP");
    EXPECT_EQ(version, 987654321);
    EXPECT_EQ(table_of(back.t)->table_id, 0);
    const std::vector<std::string> expected = {
        "NCOMP 0 -1 0 1", "FEED 3 -1 0 3",   "FLOWS 1 ->NCOMP 1 2", "A_VERY_LONG_NAME 2 -14 1 3",
        "KOUNT 0 -1 0 1", "Z 1 ->KOUNT 0 1", "OUTS 1 -26 0 2"};
    EXPECT_EQ(describe(back.t), expected);
    // Members are linked to their Struct as the editor would link them.
    EXPECT_EQ(row(back.t, 2)->parent_id, row(back.t, 1)->id);
    EXPECT_EQ(take(vartab_check_form(back.t)), "");

    // Written again, the source is the same text.
    EXPECT_EQ(slurp(write_source(back.t, files)), slurp(path));

    // Line ends of CR LF read the same.
    std::string crlf;
    for (char c : slurp(path))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    table_guard again{read_source(files.put(crlf))};
    ASSERT_NE(again.t, 0u);
    EXPECT_EQ(describe(again.t), expected);
}

TEST(AuthoringReader, AppendResolvesDimensionsById) {
    source_files files;
    table_guard src{make_table({{"N", 0, -1, 0, 1}, {"A", 1, 0, 0, 1}})};
    table_of(src.t)->version = 11;
    in_text name("SRC");
    vartab_set_function_name(src.t, name.get());
    const std::string path = write_source(src.t, files);

    // Two Integer rows: id 1 at position 0, id 0 at position 1.
    table_guard t{make_table({})};
    vartab_insert_row(t.t, 0);
    vartab_insert_row(t.t, 0);
    std::strcpy(row(t.t, 0)->name, "Q");
    std::strcpy(row(t.t, 1)->name, "P");
    row(t.t, 0)->type = row(t.t, 1)->type = 0;
    table_of(t.t)->version = 3;
    append_source(t.t, path);
    const std::vector<std::string> expected = {"Q 0 -1 0 1", "P 0 -1 0 1", "N 0 -1 0 1",
                                               "A 1 ->P 0 1"};
    EXPECT_EQ(describe(t.t), expected);
    EXPECT_STREQ(table_of(t.t)->function_name, "SRC"); // taken: the table had none
    EXPECT_EQ(table_of(t.t)->version, 11);

    // A table with a function name keeps it; the file's version is taken.
    std::strcpy(table_of(t.t)->function_name, "MINE");
    append_source(t.t, path);
    EXPECT_EQ(vartab_row_count(t.t), 6);
    EXPECT_STREQ(table_of(t.t)->function_name, "MINE");
    EXPECT_EQ(row(t.t, 4)->name[0], '\0'); // N repeats an earlier row: refused
    EXPECT_EQ(row(t.t, 5)->name[0], '\0');

    append_source(0, path);
    append_source(t.t, files.dir / "absent.f");
    vartab_append_source(t.t, nullptr);
    EXPECT_EQ(vartab_row_count(t.t), 6);
}

TEST(AuthoringReader, SourcesThatGiveNoTable) {
    source_files files;
    const std::string row0 = value_line("4HA   ,  4H    ,  4H    ,  4H    ,  0,  -1,  0,  1", '/');
    struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no FUNCTION", "      DATA IVARIABLES/\n" + row0 + "      DATA IVRSN/1/\n"},
        {"name runs into end of file", "      INTEGER FUNCTION CFG"},
        {"no IVRSN", head + row0},
        {"comment to end of file", head + row0 + "C last line without IVRSN"},
        {"plus sign", head + value_line("4HA   ,  4H    ,  4H    ,  4H    ,  0,  +3,  0,  1", '/') +
                          "      DATA IVRSN/1/\n"},
        {"lower case", "      integer function cfg(nvars,icol,irow)\n      data ivariables/\n" +
                           row0 + "      data ivrsn/1/\n"},
        {"dimension beyond 32 bits",
         head + value_line("4HA   ,  4H    ,  4H    ,  4H    ,  0,  -2147483649,  0,  1", '/') +
             "      DATA IVRSN/1/\n"},
        {"depth beyond 32 bits",
         head + value_line("4HA   ,  4H    ,  4H    ,  4H    ,  0,  -1,  2147483648,  1", '/') +
             "      DATA IVRSN/1/\n"},
        {"IO beyond 32 bits",
         head +
             value_line("4HA   ,  4H    ,  4H    ,  4H    ,  0,  -1,  0,  99999999999999999999",
                        '/') +
             "      DATA IVRSN/1/\n"},
        {"type beyond 32 bits",
         head + value_line("4HA   ,  4H    ,  4H    ,  4H    ,  4294967296,  -1,  0,  1", '/') +
             "      DATA IVRSN/1/\n"},
        {"Hollerith count beyond 32 bits",
         head + value_line("4294967300HA,  0,  -1,  0,  1", '/') + "      DATA IVRSN/1/\n"},
        {"version beyond 32 bits", head + row0 + "      DATA IVRSN/2147483648/\n"},
        {"version not a number", head + row0 + "      DATA IVRSN/X/\n"},
        {"missing depth",
         head + value_line("4HA   ,  0,  -1,  ,  1", '/') + "      DATA IVRSN/1/\n"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        vartab_handle t = read_source(files.put(c.text));
        EXPECT_EQ(t, 0u) << c.what;
        vartab_destroy(t);
    }
    vartab_text none{0, nullptr}, empty{0, const_cast<char*>("")};
    EXPECT_EQ(vartab_read_source(&none), 0u);
    EXPECT_EQ(vartab_read_source(&empty), 0u);
    EXPECT_EQ(vartab_read_source(nullptr), 0u);
    EXPECT_EQ(read_source(files.dir / "absent.f"), 0u);

    // The writer's source of a table without rows takes its DATA IVRSN line for a row.
    table_guard emptied{make_table({{"A", 1, -1, 0, 1}})};
    vartab_delete_row(emptied.t, 0);
    EXPECT_EQ(read_source(write_source(emptied.t, files)), 0u);
}

TEST(AuthoringReader, AppendKeepsRowsReadBeforeAFailure) {
    source_files files;
    table_guard t{make_table({})};
    table_of(t.t)->version = 3;
    append_source(t.t,
                  files.put(std::string(head) +
                            value_line("4HA   ,  4H    ,  4H    ,  4H    ,  0,  -1,  0,  1", '/')));
    EXPECT_EQ(describe(t.t), std::vector<std::string>{"A 0 -1 0 1"});
    EXPECT_EQ(table_of(t.t)->version, 3); // no IVRSN: the old version stays
    EXPECT_STREQ(table_of(t.t)->function_name, "CFG");
    append_source(t.t,
                  files.put(std::string(head) +
                            value_line("4HB   ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  2", ',') +
                            value_line("4HC   ,  4H    ,  4H    ,  4H    ,  1,  +1,  0,  2", '/') +
                            "      DATA IVRSN/1/\n"));
    // B whole, and the failing row C with the cells set before its dimension.
    EXPECT_EQ(describe(t.t), (std::vector<std::string>{"A 0 -1 0 1", "B 1 -1 0 2", "C 1 -1 0 1"}));
    EXPECT_EQ(table_of(t.t)->version, 3);
}

TEST(AuthoringReader, ValuesAndLayout) {
    source_files files;
    // Comment lines, labels, a 'D' that is not first on its line, tabs, a value split over
    // a continuation line, a sign on the version and white space before it.
    const std::string text = "C     a comment line: DATA IVARIABLES/ 1\n"
                             "      INTEGER FUNCTION MIXED(NVARS,ICOL,IROW)\n"
                             "      X = 1 DATAIVARIABLES/ 4HBAD ,  0,  -1,  0,  1/\n"
                             "  100 DATA IVARIABLES/\n"
                             "     1  4HN   ,  4H    ,  4H    ,  4H    ,  0,  -1,  0,  1,\n"
                             "C     between value lines\n"
                             "     1  4HALL ,\t4H    ,  4H    ,  4H    ,  9,  0,  0,  0,\n"
                             "     1  4H    ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  3,\n"
                             "     1  4Hlow ,  4H    ,  4H    ,  4H    ,  2,  5,  0,  \n"
                             "     2  2/\n"
                             "      DATA IVRSN/  \n  +42/\n";
    table_guard t{read_source(files.put(text))};
    ASSERT_NE(t.t, 0u);
    // Type 9 gives Real, IO 0 Input Only, an all-blank name an empty name, dimension 5 on the
    // fourth row Scalar, lower case names are upper-cased.
    const std::vector<std::string> expected = {"N 0 -1 0 1", "ALL 1 ->N 0 1", " 1 -1 0 3",
                                               "LOW 2 -1 0 2"};
    EXPECT_EQ(describe(t.t), expected);
    EXPECT_STREQ(table_of(t.t)->function_name, "MIXED");
    EXPECT_EQ(table_of(t.t)->version, 42);

    // Empty DATA: no rows, and the version.
    table_guard e{read_source(files.put(std::string(head).replace(
        std::string(head).size() - 1, 1, "/\n      DATA IVRSN/-2147483648/\n")))};
    ASSERT_NE(e.t, 0u);
    EXPECT_EQ(vartab_row_count(e.t), 0);
    EXPECT_EQ(table_of(e.t)->version, INT32_MIN);
}

TEST(AuthoringReader, NamesAndLongLines) {
    source_files files;
    const std::string tail = "  0,  -1,  0,  1/\n      DATA IVRSN/7/\n";
    struct {
        const char* what;
        std::string items;
        const char* name;
    } cases[] = {
        {"item past 16 characters", "20HABCDEFGHIJKLMNOPQRST,", "ABCDEFGHIJKLMNOP"},
        {"items past 16 characters", "8HABCDEFGH,8HIJKLMNOP,4HQRST,", "ABCDEFGHIJKLMNOP"},
        {"huge count ends at the line", "999999999HAB\n     1  4HCD  ,", "ABCD"},
        {"long line", "4HAB  ," + std::string(200000, ' ') + "4HCD  ,", "ABCD"},
        {"long item", "100002HXY" + std::string(100000, 'q') + ",", "XYQQQQQQQQQQQQQQ"},
        {"zero count", "0H,4HA   ,", "A"},
    };
    for (const auto& c : cases) {
        table_guard t{read_source(files.put(std::string(head) + "     1  " + c.items + tail))};
        ASSERT_NE(t.t, 0u) << c.what;
        ASSERT_EQ(vartab_row_count(t.t), 1) << c.what;
        EXPECT_STREQ(row(t.t, 0)->name, c.name) << c.what;
        EXPECT_EQ(row(t.t, 0)->type, 0) << c.what;
        EXPECT_EQ(table_of(t.t)->version, 7) << c.what;
    }
    // A function name of more than 8 characters keeps its first 8.
    table_guard t{read_source(files.put("      INTEGER FUNCTION ABCDEFGHIJ(N)\n" +
                                        std::string(head).substr(44) + "     1  4HA   ," + tail))};
    ASSERT_NE(t.t, 0u);
    EXPECT_STREQ(table_of(t.t)->function_name, "ABCDEFGH");
}

// Only regular files are read, and no depth that a tree could not hold: a device or a directory
// gives no table at once, and so does a row nested VARTAB_MAX_DEPTH deep.
TEST(AuthoringReader, BoundedInput) {
    source_files files;
    for (const std::string& path : {std::string("/dev/zero"), std::string(files.dir / "")})
        EXPECT_EQ(read_source(path), 0u) << path;
#if !defined(_WIN32)
    // A pipe without a writer is refused at once, not waited on.
    const std::string pipe = files.dir / "pipe.f";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(read_source(pipe), 0u);
#endif
    auto with_depth = [&](int depth) {
        return files.put(std::string(head) +
                         value_line("1HX,1,-1," + std::to_string(depth) + ",1", '/') +
                         "      DATA IVRSN/1/\n");
    };
    table_guard ok{read_source(with_depth(VARTAB_MAX_DEPTH - 1))};
    EXPECT_NE(ok.t, 0u);
    EXPECT_EQ(read_source(with_depth(VARTAB_MAX_DEPTH)), 0u);
    EXPECT_EQ(read_source(with_depth(100000)), 0u);
    // The bound on what is read ends the stream as the end of the file would.
    FILE* f = fopen(with_depth(1).c_str(), "r");
    ASSERT_NE(f, nullptr);
    vartab_source s{f, 0, VARTAB_MAX_SOURCE_BYTES};
    int32_t flag = -1;
    EXPECT_EQ(vartab_next_source_char(&s, &flag), EOF);
    fclose(f);
}

TEST(AuthoringReader, SignificantCharacters) {
    source_files files;
    FILE* f = fopen(files.put("12345XAB C\n\tZ\nC comment\n      D\r     xE\nCend").c_str(), "r");
    ASSERT_NE(f, nullptr);
    vartab_source s{f, 0, 0};
    std::string got;
    int32_t flag = -1;
    for (int c; (c = vartab_next_source_char(&s, &flag)) != EOF;)
        got += std::string(1, static_cast<char>(c)) + std::to_string(flag);
    fclose(f);
    // Columns 1-6 passed over ('X' is column 6), the tab on the second line is column 1.
    EXPECT_EQ(got, "A1B0C0D1E1");

    // Without a source or an open file there is nothing to read: end of file at once.
    flag = -1;
    EXPECT_EQ(vartab_next_source_char(nullptr, &flag), EOF);
    EXPECT_EQ(flag, 0);
    vartab_source closed{nullptr, 0, 0};
    flag = -1;
    EXPECT_EQ(vartab_next_source_char(&closed, &flag), EOF);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(closed.column, 0);
    EXPECT_EQ(vartab_next_source_char(&closed, nullptr), EOF);
}

} // namespace
