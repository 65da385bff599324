// Named access in a whole flowsheet: B blocks (1 or 50), each with its own table of L value
// leaves (1,000 or 10,000) registered through USRUTL_SETCONFIG against the stand-in host, visited
// in turn as a host's convergence loop visits them: the descriptor is pointed at the block, and
// its model reads 20 variables and writes 10 Reals by name. One iteration is one pass over every
// block. The same pass runs again with one Integer write per visit that keeps its value (NSTAGE,
// which dimensions TSTAGE), one that dimensions nothing (ITER, the pass number), and one that
// changes TSTAGE's length in the first block only (the others keep NSTAGE's value).
//
// The baselines run in the same visiting loop: USRUTL_GETREAL and USRUTL_SETREAL on the same
// slots, and a floor for a by-name read (hash the name in place, one probe of a small table,
// bounds check, indexed read). After the runs the program prints ns per by-name call, the ratio
// to the indexed routine, and the ratio of 50 blocks to one block.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "host/standin/standin.h"
#include "include/orcarutl/usrutl.h"
#include "tests/support/static_config.h"

namespace {

constexpr int64_t real_scalars = 40;
constexpr int64_t stages = 20;
constexpr int64_t components = 3;

// NX dimensions X, NSTAGE dimensions TSTAGE (the last real array, so a change of its length
// moves no other slot), ITER dimensions nothing. FZ is dimensioned by the components.
std::vector<static_config_row> make_rows() {
    static std::vector<std::string> names;
    names.clear();
    for (int64_t i = 0; i < real_scalars; ++i) {
        char n[8];
        snprintf(n, sizeof n, "R%02lld", static_cast<long long>(i));
        names.push_back(n);
    }
    std::vector<static_config_row> rows = {
        {"NX", 0, -1, 0, 1}, {"NSTAGE", 0, -1, 0, 1}, {"ITER", 0, -1, 0, 2}};
    for (const std::string& n : names)
        rows.push_back({n.c_str(), 1, -1, 0, 1});
    rows.push_back({"FEED", 3, -1, 0, 1});
    rows.push_back({"FT", 1, -1, 1, 1});
    rows.push_back({"FP", 1, -1, 1, 1});
    rows.push_back({"FZ", 1, -2, 1, 1});
    rows.push_back({"X", 1, 0, 0, 3});
    rows.push_back({"TSTAGE", 1, 1, 0, 2});
    rows.push_back({"NAME", 2, -1, 0, 2});
    return rows;
}

std::vector<static_config_row> config_rows;

int64_t config(int64_t* nvars, int64_t* icol, int64_t* irow) {
    return static_config_answer(config_rows.data(), static_cast<int64_t>(config_rows.size()), nvars,
                                icol, irow);
}

// Leaves of a table with NX elements in X: 3 integers, the real scalars, FT, FP, FZ, X, TSTAGE
// and one text.
int64_t x_length(int64_t leaves) {
    return leaves - 3 - real_scalars - 2 - components - stages - 1;
}

struct block {
    int64_t descriptor[USRUTL_CUSRUTL_WORDS];
};

std::vector<block> blocks;
int64_t current_blocks = 0, current_leaves = 0;

void release_tables() {
    for (block& b : blocks)
        USRUTL_DELCONFIG(&b.descriptor[USRUTL_TABLE_WORD - 1]);
    blocks.clear();
}

// B blocks with arrays of their own and a registered table each.
void setup(int64_t nblocks, int64_t leaves) {
    if (current_blocks == nblocks && current_leaves == leaves) return;
    release_tables();
    if (config_rows.empty()) config_rows = make_rows();
    standin_reset(STANDIN_PACK_MEMORY, STANDIN_DEFAULT_SENTINEL, components);
    const int64_t nreals = leaves + 8; // room for TSTAGE to grow
    std::vector<int64_t> ints = {x_length(leaves), stages, 0};
    std::vector<double> reals(static_cast<size_t>(nreals), 1.0);
    for (int64_t b = 0; b < nblocks; ++b) {
        block blk;
        standin_write_descriptor(blk.descriptor, 1, 0, 3, nreals);
        memcpy(USRUTL_CUSRUTL, blk.descriptor, sizeof blk.descriptor);
        int64_t zero = 0, id = b + 1, version = 0;
        int64_t address = reinterpret_cast<intptr_t>(&config);
        blk.descriptor[USRUTL_TABLE_WORD - 1] =
            USRUTL_SETCONFIG(&zero, &id, &address, &version, ints.data(), reals.data());
        blocks.push_back(blk);
    }
    current_blocks = nblocks;
    current_leaves = leaves;
}

// The host points the descriptor at a block before its model runs.
void visit(const block& b) {
    memcpy(USRUTL_CUSRUTL, b.descriptor, sizeof b.descriptor);
}

struct named_element {
    const char* name;
    int64_t element;
};

// What a visit reads and writes (elements one-based; 0 for scalars).
std::vector<named_element> reads, writes;

void choose_variables(int64_t leaves) {
    const int64_t nx = x_length(leaves);
    reads = {{"R00", 0}, {"R01", 0}, {"R02", 0},    {"R03", 0}, {"R04", 0},
             {"R05", 0}, {"R06", 0}, {"R07", 0},    {"R08", 0}, {"R09", 0},
             {"R20", 0}, {"R30", 0}, {"R39", 0},    {"FT", 0},  {"FP", 0},
             {"FZ", 2},  {"X", 1},   {"X", nx / 2}, {"X", nx},  {"TSTAGE", 5}};
    writes = {{"R10", 0}, {"R11", 0}, {"R12", 0},    {"R13", 0}, {"R14", 0},
              {"R35", 0}, {"X", 10},  {"X", nx - 1}, {"FT", 0},  {"TSTAGE", 3}};
}

// The 1-based real index of each variable, asked once, for the indexed baselines.
std::vector<int64_t> indices_of(const std::vector<named_element>& vars) {
    std::vector<int64_t> out;
    for (const named_element& v : vars) {
        int64_t e = v.element;
        out.push_back(USRUTL_GETVAR(v.name, &e, static_cast<int64_t>(strlen(v.name))));
    }
    return out;
}

bool prepare(benchmark::State& state) {
    setup(state.range(0), state.range(1));
    choose_variables(state.range(1));
    visit(blocks[0]);
    for (const named_element& v : reads) {
        int64_t e = v.element;
        double x = 0;
        if (USRUTL_GET_REAL_PARAM(v.name, &e, &x, static_cast<int64_t>(strlen(v.name))) != 0) {
            state.SkipWithError("a named variable cannot be read");
            return false;
        }
    }
    return true;
}

enum scenario { reals_only = 0, int_keeps_value = 1, int_dimensions_nothing = 2, int_reshapes = 3 };
const char* const scenario_names[] = {"reads and Real writes", "+ Integer keeping its value",
                                      "+ Integer dimensioning nothing",
                                      "+ Integer reshaping one block"};

int64_t calls_per_visit(int64_t s) {
    return static_cast<int64_t>(reads.size() + writes.size()) + (s == reals_only ? 0 : 1);
}

void report_calls(benchmark::State& state, int64_t per_visit) {
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) *
                               static_cast<double>(blocks.size()) * static_cast<double>(per_visit),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One pass: every block visited in turn, its reads, its writes and the scenario's Integer write.
void BM_Pass(benchmark::State& state) {
    if (!prepare(state)) return;
    const int64_t s = state.range(2);
    double value = 0;
    int64_t pass = 0;
    for (auto _ : state) {
        ++pass;
        for (size_t b = 0; b < blocks.size(); ++b) {
            visit(blocks[b]);
            for (const named_element& v : reads) {
                int64_t e = v.element;
                double x = 0;
                benchmark::DoNotOptimize(
                    USRUTL_GET_REAL_PARAM(v.name, &e, &x, static_cast<int64_t>(strlen(v.name))));
                benchmark::DoNotOptimize(x);
            }
            for (const named_element& v : writes) {
                int64_t e = v.element;
                value += 1.0;
                benchmark::DoNotOptimize(USRUTL_SET_REAL_PARAM(
                    v.name, &e, &value, static_cast<int64_t>(strlen(v.name))));
            }
            int64_t zero = 0;
            int64_t n = stages;
            if (s == int_dimensions_nothing) {
                n = pass;
                benchmark::DoNotOptimize(USRUTL_SET_INT_PARAM("ITER", &zero, &n, 4));
            } else if (s != reals_only) {
                if (s == int_reshapes && b == 0) n = stages + (pass & 1);
                benchmark::DoNotOptimize(USRUTL_SET_INT_PARAM("NSTAGE", &zero, &n, 6));
            }
        }
    }
    report_calls(state, calls_per_visit(s));
}

// Only the reads, or only the writes, of a pass by name; and the same slots by index.
void BM_Reads(benchmark::State& state) {
    if (!prepare(state)) return;
    for (auto _ : state) {
        for (const block& b : blocks) {
            visit(b);
            for (const named_element& v : reads) {
                int64_t e = v.element;
                double x = 0;
                benchmark::DoNotOptimize(
                    USRUTL_GET_REAL_PARAM(v.name, &e, &x, static_cast<int64_t>(strlen(v.name))));
                benchmark::DoNotOptimize(x);
            }
        }
    }
    report_calls(state, static_cast<int64_t>(reads.size()));
}

void BM_Writes(benchmark::State& state) {
    if (!prepare(state)) return;
    double value = 0;
    for (auto _ : state) {
        for (const block& b : blocks) {
            visit(b);
            for (const named_element& v : writes) {
                int64_t e = v.element;
                value += 1.0;
                benchmark::DoNotOptimize(USRUTL_SET_REAL_PARAM(
                    v.name, &e, &value, static_cast<int64_t>(strlen(v.name))));
            }
        }
    }
    report_calls(state, static_cast<int64_t>(writes.size()));
}

void BM_IndexedReads(benchmark::State& state) {
    if (!prepare(state)) return;
    std::vector<int64_t> index = indices_of(reads);
    for (auto _ : state) {
        for (const block& b : blocks) {
            visit(b);
            for (int64_t& i : index) {
                double x = 0;
                USRUTL_GETREAL(&i, &x);
                benchmark::DoNotOptimize(x);
            }
        }
    }
    report_calls(state, static_cast<int64_t>(reads.size()));
}

void BM_IndexedWrites(benchmark::State& state) {
    if (!prepare(state)) return;
    std::vector<int64_t> index = indices_of(writes);
    double value = 0;
    for (auto _ : state) {
        for (const block& b : blocks) {
            visit(b);
            for (int64_t& i : index) {
                value += 1.0;
                USRUTL_SETREAL(&i, &value);
                benchmark::ClobberMemory();
            }
        }
    }
    report_calls(state, static_cast<int64_t>(writes.size()));
}

// The floor of a by-name read: the name hashed where it lies, one probe of an open table of
// names, a bounds check and the indexed read. No by-name routine can do less.
struct floor_entry {
    const char* name;
    int64_t length;
    int64_t element;
    int64_t index;
};

uint32_t hash_in_place(const char* s, int64_t n, int64_t element) {
    uint32_t h = 2166136261u;
    for (int64_t i = 0; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
    return (h ^ static_cast<uint32_t>(element)) * 16777619u;
}

void BM_FloorReads(benchmark::State& state) {
    if (!prepare(state)) return;
    const std::vector<int64_t> index = indices_of(reads);
    floor_entry table[64] = {};
    for (size_t i = 0; i < reads.size(); ++i) {
        const int64_t n = static_cast<int64_t>(strlen(reads[i].name));
        uint32_t at = hash_in_place(reads[i].name, n, reads[i].element) & 63u;
        while (table[at].name != nullptr)
            at = (at + 1) & 63u;
        table[at] = {reads[i].name, n, reads[i].element, index[i]};
    }
    for (auto _ : state) {
        for (const block& b : blocks) {
            visit(b);
            for (const named_element& v : reads) {
                const int64_t n = static_cast<int64_t>(strlen(v.name));
                uint32_t at = hash_in_place(v.name, n, v.element) & 63u;
                while (table[at].name != nullptr &&
                       (table[at].length != n || table[at].element != v.element ||
                        memcmp(table[at].name, v.name, static_cast<size_t>(n)) != 0))
                    at = (at + 1) & 63u;
                int64_t i = table[at].index;
                double x = 0;
                if (table[at].name != nullptr && i >= 1 &&
                    i <= USRUTL_CUSRUTL[USRUTL_REAL_COUNT_WORD - 1])
                    USRUTL_GETREAL(&i, &x);
                benchmark::DoNotOptimize(x);
            }
        }
    }
    report_calls(state, static_cast<int64_t>(reads.size()));
}

void shapes(benchmark::internal::Benchmark* b) {
    for (int64_t leaves : {1000, 10000})
        for (int64_t n : {1, 50})
            b->Args({n, leaves});
}

void pass_shapes(benchmark::internal::Benchmark* b) {
    for (int64_t leaves : {1000, 10000})
        for (int64_t n : {1, 50})
            for (int64_t s = reals_only; s <= int_reshapes; ++s)
                b->Args({n, leaves, s});
}

BENCHMARK(BM_IndexedReads)->Apply(shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexedWrites)->Apply(shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorReads)->Apply(shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reads)->Apply(shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Writes)->Apply(shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pass)->Apply(pass_shapes)->Unit(benchmark::kMicrosecond);

// Collects ns per call of every run (the median when runs are repeated) and prints the table.
class flowsheet_reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0 || r.error_occurred) continue;
            auto it = r.counters.find("ns_per_call");
            if (it != r.counters.end()) samples[r.run_name.str()].push_back(it->second.value * 1e9);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void print_table() const {
        for (int64_t leaves : {1000, 10000}) {
            printf("\n%lld leaves per block: ns per call (ratio to the indexed routine)\n",
                   static_cast<long long>(leaves));
            printf("%-34s %20s %20s %9s\n", "", "1 block", "50 blocks", "50 / 1");
            row("USRUTL_GETREAL", "BM_IndexedReads", leaves, -1, "BM_IndexedReads");
            row("USRUTL_SETREAL", "BM_IndexedWrites", leaves, -1, "BM_IndexedWrites");
            row("floor of a by-name read", "BM_FloorReads", leaves, -1, "BM_IndexedReads");
            row("USRUTL_GET_REAL_PARAM", "BM_Reads", leaves, -1, "BM_IndexedReads");
            row("USRUTL_SET_REAL_PARAM", "BM_Writes", leaves, -1, "BM_IndexedWrites");
            for (int64_t s = reals_only; s <= int_reshapes; ++s)
                row(scenario_names[s], "BM_Pass", leaves, s, "BM_IndexedReads");
        }
    }

  private:
    static std::string key(const char* bench, int64_t blocks, int64_t leaves, int64_t s) {
        std::string k =
            std::string(bench) + "/" + std::to_string(blocks) + "/" + std::to_string(leaves);
        if (s >= 0) k += "/" + std::to_string(s);
        return k;
    }
    double at(const std::string& k) const {
        auto it = samples.find(k);
        if (it == samples.end() || it->second.empty()) return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    void row(const char* label, const char* bench, int64_t leaves, int64_t s,
             const char* base) const {
        const double one = at(key(bench, 1, leaves, s)), fifty = at(key(bench, 50, leaves, s));
        const double b1 = at(key(base, 1, leaves, -1)), b50 = at(key(base, 50, leaves, -1));
        printf("%-34s %10.1f (%6.1fx) %10.1f (%6.1fx) %9.2f\n", label, one, b1 > 0 ? one / b1 : 0,
               fifty, b50 > 0 ? fifty / b50 : 0, one > 0 ? fifty / one : 0);
    }
    std::map<std::string, std::vector<double>> samples;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    flowsheet_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_table();
    benchmark::Shutdown();
    release_tables();
    return 0;
}
