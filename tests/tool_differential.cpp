// vartab show --json against the library itself: a generated family of configuration sources,
// valid ones and ones with every kind of code the library gives no meaning, is written to files;
// for each, the tool's layout is compared with what USRUTL_SETCONFIG builds from the same rows
// against the stand-in host, every variable asked by name (USRUTL_GETVAR for its indexes and
// element count, the kind-checked readers for its kind), after the same Integer values are set
// by name. Every code the generator made meaningless must be flagged in the JSON, and no other.
#include "authoring/authoring.h"
#include "tests/support/json_value.h"
#include "tests/support/run_process.h"
#include "tests/support/standin_fixture.h"

#include <map>
#include <random>
#include <set>

#ifndef ORCARUTL_TOOL_PATH
#error "the tool suites need ORCARUTL_TOOL_PATH"
#endif

namespace {

constexpr int family_size = 96;

struct gen_row {
    std::string name;
    int32_t type = 1, dimension = -1, depth = 0, io = 1;
    std::set<std::string> bad; // fields whose code the library gives no meaning
    bool built = false;
};

struct family_member {
    std::vector<gen_row> rows;
    std::vector<std::pair<std::string, int32_t>> settings;
    bool marked = false; // a row's dimension is -100
};

const int32_t host_codes[] = {-2, -13, -14, -15, -16, -23, -24, -25, -26};

// One source of the family. Depths follow the tree build's rule (a member follows the nearest
// row before it of a smaller depth, which must be a built Struct one level up); a code drawn
// from the "bad" side is recorded with its field, and so are the depths of the rows that the
// build leaves out for it.
family_member generate(unsigned seed, std::map<std::string, int>& seen) {
    std::mt19937 rng(seed);
    const auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    // Every third source is drawn without meaningless codes.
    const bool clean = seed % 3 == 0;
    const auto spoil = [&](int percent) { return chance(percent) && !clean; };
    family_member m;
    const size_t n = 2 + pick(11);
    std::vector<size_t> open; // rows of strictly increasing depth before the current one
    bool ended = false;
    for (size_t p = 0; p < n; p++) {
        gen_row r;
        r.name = "V" + std::to_string(p) + std::string(1, static_cast<char>('A' + pick(26)));
        r.type = static_cast<int32_t>(pick(4));
        if (spoil(8)) {
            r.type = chance(50) ? 5 : -2;
            r.bad.insert("type");
            seen["type"]++;
        }
        // Depth: 0, one more than a built Struct on the open chain, or a wrong one.
        std::vector<int32_t> valid = {0};
        for (size_t s : open)
            if (m.rows[s].type == 3 && m.rows[s].built && m.rows[s].depth >= 0)
                valid.push_back(m.rows[s].depth + 1);
        r.depth = valid[pick(valid.size())];
        if (spoil(10) && p > 0) {
            const int32_t prev = m.rows[p - 1].depth;
            r.depth = chance(15) ? -1 : (m.rows[p - 1].type != 3 ? prev + 1 : prev + 2);
            if (r.depth == -1 || r.depth > 0) {
                r.bad.insert("depth");
                seen[r.depth < 0 ? "depth-negative" : "depth"]++;
            }
        }
        while (!open.empty() && m.rows[open.back()].depth >= r.depth)
            open.pop_back();
        if (ended) r.bad.insert("depth");
        if (r.depth < 0) ended = true;
        bool fits = !ended;
        if (fits && r.depth > 0) {
            fits = !open.empty() && m.rows[open.back()].depth == r.depth - 1 &&
                   m.rows[open.back()].type == 3 && m.rows[open.back()].built;
            if (!fits) r.bad.insert("depth");
        }
        r.built = fits;
        // Dimension: scalar, a host code, an earlier built Integer scalar, or a wrong one.
        const int d = static_cast<int>(pick(10));
        std::vector<int32_t> integers;
        for (size_t q = 0; q < p; q++)
            if (m.rows[q].type == 0 && m.rows[q].dimension == -1 && m.rows[q].built)
                integers.push_back(static_cast<int32_t>(q));
        if (d < 5) {
            r.dimension = -1;
        } else if (d < 7) {
            r.dimension = host_codes[pick(std::size(host_codes))];
        } else if (d < 8 && !integers.empty()) {
            r.dimension = integers[pick(integers.size())];
        } else if (spoil(60)) {
            const int wrong = static_cast<int>(pick(5));
            const char* what[] = {"dimension-code", "dimension-self", "dimension-later",
                                  "dimension-real", "dimension-beyond"};
            int32_t real_row = -1;
            for (size_t q = 0; q < p; q++)
                if (m.rows[q].type == 1) real_row = static_cast<int32_t>(q);
            const int32_t values[] = {chance(50) ? -3 : -100, static_cast<int32_t>(p),
                                      static_cast<int32_t>(p + 1), real_row,
                                      static_cast<int32_t>(n + pick(3))};
            if (values[wrong] >= -100 && !(wrong == 3 && real_row < 0) &&
                !(wrong == 2 && p + 1 >= n)) {
                r.dimension = values[wrong];
                r.bad.insert("dimension");
                seen[what[wrong]]++;
            }
        }
        r.io = 1 + static_cast<int32_t>(pick(3));
        if (spoil(8)) {
            r.io = chance(50) ? 0 : 7;
            r.bad.insert("io");
            seen["io"]++;
        }
        m.rows.push_back(r);
        open.push_back(p);
    }
    // A dimension of -100 (the mark of element nodes) leads the lookups beside it astray (the
    // tool flags it so); such sources are compared by their flags and kinds of slot only.
    for (const gen_row& r : m.rows)
        m.marked = m.marked || r.dimension == -100;
    for (const gen_row& r : m.rows)
        if (!m.marked && r.built && r.depth == 0 && r.type == 0 && r.dimension == -1 && chance(70))
            m.settings.push_back({r.name, static_cast<int32_t>(pick(4))});
    return m;
}

std::string source_text(const std::vector<gen_row>& rows) {
    std::string s = "      INTEGER FUNCTION GEN(NVARS,ICOL,IROW)\n"
                    "      PARAMETER (IPARAM_NVARS=" +
                    std::to_string(rows.size()) +
                    ")\n"
                    "      INTEGER IVARIABLES(8,IPARAM_NVARS), IVRSN\n"
                    "      DATA IVARIABLES/\n";
    for (size_t p = 0; p < rows.size(); p++) {
        std::string name = rows[p].name;
        name.resize(16, ' ');
        s += "     1  ";
        for (int c = 0; c < 4; c++)
            s += "4H" + name.substr(static_cast<size_t>(4 * c), 4) + ",  ";
        s += std::to_string(rows[p].type) + ",  " + std::to_string(rows[p].dimension) + ",  " +
             std::to_string(rows[p].depth) + ",  " + std::to_string(rows[p].io) +
             (p + 1 < rows.size() ? ",\n" : "/\n");
    }
    return s + "\n      DATA IVRSN/11/\n      NVARS = IPARAM_NVARS\n      IF(IROW .EQ. 0) THEN\n"
               "          GEN=IVRSN\n      ELSE IF(IROW .LE. NVARS) THEN\n"
               "          GEN=IVARIABLES(ICOL,IROW)\n      ENDIF\n      RETURN\n      END\n";
}

// The configuration function of the rows in hand, answering name cells in the packing in force.
const std::vector<gen_row>* answering = nullptr;

int64_t answer(int64_t* nvars, int64_t* icol, int64_t* irow) {
    *nvars = static_cast<int64_t>(answering->size());
    if (*irow == 0) return 11;
    const gen_row& r = (*answering)[static_cast<size_t>(*irow - 1)];
    switch (*icol) {
    case 5:
        return r.type;
    case 6:
        return r.dimension;
    case 7:
        return r.depth;
    case 8:
        return r.io;
    default: {
        std::string cell = r.name.size() > static_cast<size_t>(4 * (*icol - 1))
                               ? r.name.substr(static_cast<size_t>(4 * (*icol - 1)), 4)
                               : "";
        cell.resize(4, ' ');
        int64_t word = 0;
        standin_pack(cell.data(), 4, &word, 1);
        return word;
    }
    }
}

class differential : public StandinTest {
  protected:
    void SetUp() override {
        StandinTest::SetUp();
        dir_ = make_temp_dir("vartab_differential_");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        remove_tree(dir_);
        StandinTest::TearDown();
    }

    int64_t get(const char* which, const std::string& name, int64_t element) {
        const int64_t len = static_cast<int64_t>(name.size());
        if (which[0] == 'v') return USRUTL_GETVAR(name.c_str(), &element, len);
        if (which[0] == 'i') {
            int64_t v = 0;
            return USRUTL_GET_INT_PARAM(name.c_str(), &element, &v, len);
        }
        if (which[0] == 'r') {
            double v = 0;
            return USRUTL_GET_REAL_PARAM(name.c_str(), &element, &v, len);
        }
        char text[8];
        int64_t length = 0;
        return USRUTL_GET_CHAR_PARAM(name.c_str(), &element, text, &length, len, 8);
    }

    std::string dir_;
};

TEST_P(differential, ShowJsonIsTheLayoutTheLibraryBuilds) {
    // The block: 3 components, inlets material, material, heat; outlets material, work.
    const int64_t inlets[3] = {standin_make_port(STANDIN_TYPE_MATERIAL),
                               standin_make_port(STANDIN_TYPE_MATERIAL),
                               standin_make_port(STANDIN_TYPE_HEAT)};
    const int64_t outlets[2] = {standin_make_port(STANDIN_TYPE_MATERIAL),
                                standin_make_port(STANDIN_TYPE_WORK)};
    int64_t block = standin_make_block(3, inlets, 1, 2, outlets, 1);
    // Block arrays that hold every slot a generated source lays out: a variable beyond them
    // would answer the sentinel to every by-name routine.
    standin_write_descriptor(USRUTL_CUSRUTL, 4096, 0, 4096, 4096);
    const char* options[] = {"--components",       "--inlets",       "--material-inlets",
                             "--heat-inlets",      "--work-inlets",  "--outlets",
                             "--material-outlets", "--heat-outlets", "--work-outlets"};
    std::vector<std::string> counts;
    for (size_t k = 0; k < std::size(host_codes); k++) {
        int64_t code = host_codes[k];
        counts.push_back(options[k]);
        counts.push_back(std::to_string(USRUTL_SYMSIZ(&block, &code)));
    }
    std::vector<int64_t> ints(4096, 99999999);
    std::vector<double> reals(4096, 0.0);

    std::map<std::string, int> seen;
    int asked = 0, passed = 0;
    for (int seed = 0; seed < family_size; seed++) {
        SCOPED_TRACE("source " + std::to_string(seed));
        const family_member m = generate(static_cast<unsigned>(seed), seen);
        const std::string file = dir_ + "/gen" + std::to_string(seed) + ".f";
        write_file(file, source_text(m.rows));
        std::vector<std::string> args = {ORCARUTL_TOOL_PATH, "show", file, "--json"};
        args.insert(args.end(), counts.begin(), counts.end());
        for (const auto& s : m.settings) {
            args.push_back("--set");
            args.push_back(s.first + "=" + std::to_string(s.second));
        }
        // The tool's answers do not depend on the host setup: each source runs it once.
        static std::map<int, std::pair<process_result, process_result>> runs;
        if (!runs.count(seed))
            runs[seed] = {run_process(args, dir_),
                          run_process({ORCARUTL_TOOL_PATH, "check", file}, dir_)};
        const process_result& shown = runs[seed].first;
        ASSERT_EQ(shown.status, 0) << shown.err;
        json_value j;
        std::string error;
        ASSERT_TRUE(parse_json(shown.out, &j, &error)) << error;

        // A source that check passes is one the editor's source reader reads as it stands.
        const process_result& checked = runs[seed].second;
        bool valid = true;
        for (const gen_row& g : m.rows)
            valid = valid && g.bad.empty();
        EXPECT_EQ(checked.status, valid ? 0 : 1) << checked.out;
        if (checked.status == 0) {
            passed++;
            vartab_text p = {0, const_cast<char*>(file.c_str())};
            const vartab_handle read = vartab_read_source(&p);
            ASSERT_NE(read, 0u);
            ASSERT_EQ(vartab_row_count(read), static_cast<int32_t>(m.rows.size()));
            for (size_t q = 0; q < m.rows.size(); q++) {
                const auto cell = [&](int32_t column) {
                    vartab_text t = vartab_cell_text(read, column, static_cast<int32_t>(q));
                    std::string text = t.text != nullptr ? t.text : "";
                    vartab_release_text(&t);
                    return text;
                };
                const gen_row& g = m.rows[q];
                EXPECT_EQ(cell(VARTAB_COL_NAME), g.name);
                EXPECT_EQ(cell(VARTAB_COL_TYPE), vartab_type_codes[g.type].text);
                EXPECT_EQ(cell(VARTAB_COL_DEPTH), std::to_string(g.depth));
                EXPECT_EQ(cell(VARTAB_COL_IO), vartab_io_codes[g.io - 1].text);
                std::string dimension =
                    g.dimension >= 0 ? m.rows[static_cast<size_t>(g.dimension)].name : "";
                for (const vartab_code_text& d : vartab_dimension_codes)
                    if (d.code == g.dimension) dimension = d.text;
                EXPECT_EQ(cell(VARTAB_COL_DIMENSION), dimension);
            }
            vartab_destroy(read);
        }

        answering = &m.rows;
        int64_t none = 0, version = 0;
        int64_t function = reinterpret_cast<int64_t>(&answer);
        int64_t table =
            USRUTL_SETCONFIG(&none, &block, &function, &version, ints.data(), reals.data());
        ASSERT_GT(table, 0);
        USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = table;
        for (const auto& s : m.settings) {
            int64_t element = 1, value = s.second;
            ASSERT_EQ(USRUTL_SET_INT_PARAM(s.first.c_str(), &element, &value,
                                           static_cast<int64_t>(s.first.size())),
                      0)
                << s.first;
        }

        ASSERT_EQ(j["rows"].size(), m.rows.size());
        for (size_t p = 0; p < m.rows.size(); p++) {
            const gen_row& g = m.rows[p];
            const json_value& r = j["rows"][p];
            SCOPED_TRACE(g.name);
            std::set<std::string> flagged;
            for (const json_value& f : r["flags"].items)
                if (f["severity"].text == "error") flagged.insert(f["field"].text);
            EXPECT_EQ(flagged, g.bad);
            EXPECT_EQ(r["built"].flag, g.built);

            const std::string array = r["array"].text;
            if (m.marked) continue;
            // A variable flagged unreachable answers no reader; any other answers the one
            // kind-checked reader of its kind, or none.
            bool unreachable = false;
            for (const json_value& f : r["flags"].items)
                unreachable = unreachable || f["severity"].text == "warning";
            const int64_t s = sentinel();
            EXPECT_EQ(get("int", g.name, 1) != s, !unreachable && array == "integer");
            EXPECT_EQ(get("real", g.name, 1) != s, !unreachable && array == "real");
            EXPECT_EQ(get("char", g.name, 1) != s, !unreachable && array == "string");
            if (array.empty() || unreachable) continue;

            // Slots by name: one element number reaches element e of the one array on the way.
            const json_value& indexes = r["indexes"];
            const std::string first_path =
                j["arrays"][array][static_cast<size_t>(indexes[0].integer - 1)]["path"].text;
            const bool in_array = first_path.find('(') != std::string::npos;
            for (size_t e = 0; e < indexes.size(); e++) {
                asked++;
                EXPECT_EQ(get("var", g.name, static_cast<int64_t>(e + 1)), indexes[e].integer)
                    << "element " << e + 1;
            }
            EXPECT_EQ(get("var", g.name, static_cast<int64_t>(indexes.size() + 1)),
                      in_array ? s : indexes[0].integer);
            if (r["elements"].integer >= 0) {
                EXPECT_EQ(static_cast<size_t>(r["elements"].integer), indexes.size());
            }
        }
        USRUTL_DELCONFIG(&table);
        answering = nullptr;
    }
    // The family holds every kind of meaningless code, and the comparison asked something.
    for (const char* what :
         {"type", "io", "depth", "depth-negative", "dimension-code", "dimension-self",
          "dimension-later", "dimension-real", "dimension-beyond"})
        EXPECT_GT(seen[what], 0) << what;
    EXPECT_GT(asked, 300);
    EXPECT_GT(passed, 30);
}

STANDIN_INSTANTIATE(differential);

} // namespace
