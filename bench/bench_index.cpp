// What a large table costs by name, one block registered through USRUTL_SETCONFIG against the
// stand-in host: an Integer N at the top that dimensions a Real array A (10 elements), then
// scalar Reals, then a Struct array S over the 50 components whose elements hold a Struct T1
// holding T2 holding T3 holding the Real V: L leaves in all (10^4, 10^5, 10^6). Each figure beside
// its baseline of the same run:
//   - heap bytes per leaf, registered and indexed (the allocator's own count: arena and mapped
//     blocks), against a std::unordered_map<std::string, double> of the same names;
//   - the first by-name call after registration, against the registration itself;
//   - a write of N that reshapes A (every later slot moves), against the registration;
//   - the first by-name write after registration and after a reshape, against a steady write
//     in the same state: each of the two calls timed alone, right after the caches were swept
//     (a single call after a registration or a reshape finds them cold, a loop finds them warm);
//   - a read of S(e).T1.T2.T3.V, against a read of a top-level scalar;
//   - steady reads and writes of 64 names spread over the leaves, against USRUTL_GETREAL and
//     USRUTL_SETREAL of the same slots;
//   - a read of a 255-character name and of a missing name, against a steady read.
// After the runs the program prints the table of ratios.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/standin/standin.h"
#include "include/orcarutl/usrutl.h"
#include "tests/support/static_config.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

constexpr int64_t components = 50;
constexpr int64_t array_length = 10;

// ---------------------------------------------------------------- the table

std::vector<std::string> names;      // of the scalars
std::vector<static_config_row> rows; // the configuration
std::vector<int64_t> answers;        // eight per row
int64_t current_leaves = 0;

std::string scalar_name(int64_t i) {
    char n[32];
    snprintf(n, sizeof n, "R%06lld", static_cast<long long>(i));
    return n;
}

int64_t config(int64_t* nvars, int64_t* icol, int64_t* irow) {
    const int64_t n = static_cast<int64_t>(rows.size());
    *nvars = n;
    if (*irow < 1 || *irow > n || *icol < 1 || *icol > 8) return 0;
    return answers[static_cast<size_t>(8 * (*irow - 1) + (*icol - 1))];
}

// The scalars of a table of that many leaves in all (N, A, the scalars, S's V).
int64_t scalars_of(int64_t leaves) {
    return leaves - 1 - array_length - components;
}

void make_rows(int64_t leaves) {
    if (current_leaves == leaves) return;
    names.clear();
    for (int64_t i = 0; i < scalars_of(leaves); ++i)
        names.push_back(scalar_name(i));
    rows = {{"N", 0, -1, 0, 1}, {"A", 1, 0, 0, 1}};
    for (const std::string& n : names)
        rows.push_back({n.c_str(), 1, -1, 0, 1});
    rows.push_back({"S", 3, -2, 0, 1});
    rows.push_back({"T1", 3, -1, 1, 1});
    rows.push_back({"T2", 3, -1, 2, 1});
    rows.push_back({"T3", 3, -1, 3, 1});
    rows.push_back({"V", 1, -1, 4, 1});
    const int64_t n = static_cast<int64_t>(rows.size());
    answers.resize(static_cast<size_t>(8 * n));
    for (int64_t irow = 1; irow <= n; ++irow)
        for (int64_t icol = 1; icol <= 8; ++icol) {
            int64_t nvars = 0;
            answers[static_cast<size_t>(8 * (irow - 1) + (icol - 1))] =
                static_config_answer(rows.data(), n, &nvars, &icol, &irow);
        }
    current_leaves = leaves;
}

int64_t real_slots(int64_t leaves) {
    return leaves - 1;
}

// The block's arrays, made once per size (the host's, not the table's).
int64_t descriptor[USRUTL_CUSRUTL_WORDS];
int64_t block_leaves = 0;
std::vector<int64_t> initial_ints;
std::vector<double> initial_reals;

void make_block(int64_t leaves) {
    make_rows(leaves);
    if (block_leaves == leaves) return;
    standin_reset(STANDIN_PACK_MEMORY, STANDIN_DEFAULT_SENTINEL, components);
    standin_write_descriptor(descriptor, 1, 0, 2, real_slots(leaves) + 8);
    initial_ints = {array_length, 0};
    initial_reals.assign(static_cast<size_t>(real_slots(leaves) + 8), 1.0);
    block_leaves = leaves;
}

int64_t registered = 0;

// Registers the table (the descriptor made current) and answers the seconds it took.
double register_table(int64_t leaves) {
    make_block(leaves);
    memcpy(USRUTL_CUSRUTL, descriptor, sizeof descriptor);
    int64_t zero = 0, id = 1, version = 0;
    int64_t address = reinterpret_cast<intptr_t>(&config);
    const auto start = clock_type::now();
    registered =
        USRUTL_SETCONFIG(&zero, &id, &address, &version, initial_ints.data(), initial_reals.data());
    const double s = seconds_since(start);
    USRUTL_CUSRUTL[9] = registered;
    return s;
}

void release_table() {
    if (registered != 0) USRUTL_DELCONFIG(&registered);
    registered = 0;
}

// ---------------------------------------------------------------- by-name calls

int64_t read_real(const char* name, int64_t element, double* v) {
    return USRUTL_GET_REAL_PARAM(name, &element, v, static_cast<int64_t>(strlen(name)));
}

int64_t write_real(const char* name, int64_t element, double v) {
    return USRUTL_SET_REAL_PARAM(name, &element, &v, static_cast<int64_t>(strlen(name)));
}

// The same with the name's length known, as a Fortran caller passes it (a constant of the
// call), for the spread figures: their baselines take their indices ready-made too.
int64_t read_real(const std::string& name, int64_t element, double* v) {
    return USRUTL_GET_REAL_PARAM(name.data(), &element, v, static_cast<int64_t>(name.size()));
}

int64_t write_real(const std::string& name, int64_t element, double v) {
    return USRUTL_SET_REAL_PARAM(name.data(), &element, &v, static_cast<int64_t>(name.size()));
}

int64_t write_count(int64_t n) {
    int64_t zero = 0;
    return USRUTL_SET_INT_PARAM("N", &zero, &n, 1);
}

// Sweeps the caches: writes a buffer larger than the last-level cache, a line at a time.
void sweep_caches() {
    static std::vector<char> buffer(size_t{64} << 20);
    for (size_t i = 0; i < buffer.size(); i += 64)
        buffer[i] = static_cast<char>(buffer[i] + 1);
    benchmark::ClobberMemory();
}

double time_call(int64_t (*call)()) {
    const auto start = clock_type::now();
    benchmark::DoNotOptimize(call());
    return seconds_since(start);
}

const char* probe_name() {
    return names[names.size() / 2].c_str();
}

int64_t first_read() {
    double v = 0;
    return read_real(probe_name(), 0, &v);
}

int64_t first_write() {
    return write_real(probe_name(), 0, 2.5);
}

bool table_works(benchmark::State& state) {
    double v = 0;
    if (registered > 0 && first_read() == 0 && read_real("V", 7, &v) == 0) return true;
    state.SkipWithError("the table cannot be read by name");
    return false;
}

// ---------------------------------------------------------------- figures

std::map<std::string, std::vector<double>> samples; // name/leaves -> values

void keep(const std::string& what, int64_t leaves, double v) {
    samples[what + "/" + std::to_string(leaves)].push_back(v);
}

size_t heap_bytes() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_MemoryPerLeaf(benchmark::State& state) {
    const int64_t leaves = state.range(0);
    make_block(leaves);
    for (auto _ : state) {
        const size_t before = heap_bytes();
        register_table(leaves);
        if (!table_works(state)) return;
        const double ours =
            static_cast<double>(heap_bytes() - before) / static_cast<double>(leaves);
        release_table();
        const size_t map_before = heap_bytes();
        double map_bytes = 0;
        {
            std::unordered_map<std::string, double> m;
            for (const std::string& n : names)
                m[n] = 1.0;
            map_bytes =
                static_cast<double>(heap_bytes() - map_before) / static_cast<double>(leaves);
        }
        keep("bytes", leaves, ours);
        keep("map_bytes", leaves, map_bytes);
        state.counters["bytes_per_leaf"] = ours;
        state.counters["map_bytes_per_leaf"] = map_bytes;
    }
}

// A write timed alone after the caches were swept: what the first writes are measured against.
double cold_write() {
    sweep_caches();
    return time_call(first_write);
}

// Registration, then the first by-name read; then the first by-name write, and a later one,
// each timed alone after a sweep of the caches.
void BM_FirstCalls(benchmark::State& state) {
    const int64_t leaves = state.range(0);
    for (auto _ : state) {
        const double reg = register_table(leaves);
        const double read = time_call(first_read);
        release_table();
        register_table(leaves);
        const double write = cold_write();
        keep("cold_write", leaves, cold_write());
        if (!table_works(state)) return;
        release_table();
        state.SetIterationTime(read);
        keep("register", leaves, reg);
        keep("first_read", leaves, read);
        keep("first_write", leaves, write);
    }
}

// A reshape of A (N alternately 11 and 10), timed in the state the last write left.
void BM_Reshape(benchmark::State& state) {
    const int64_t leaves = state.range(0);
    const double reg = register_table(leaves);
    if (!table_works(state)) return;
    keep("register_reshape", leaves, reg);
    int64_t n = array_length;
    for (auto _ : state) {
        n = n == array_length ? array_length + 1 : array_length;
        const auto start = clock_type::now();
        benchmark::DoNotOptimize(write_count(n));
        const double reshape = seconds_since(start);
        benchmark::DoNotOptimize(first_write());
        state.SetIterationTime(reshape);
        keep("reshape", leaves, reshape);
    }
    release_table();
}

// A reshape, then the first write after it and a later one, each timed alone after a sweep of
// the caches.
void BM_WriteAfterReshape(benchmark::State& state) {
    const int64_t leaves = state.range(0);
    register_table(leaves);
    if (!table_works(state)) return;
    int64_t n = array_length;
    for (auto _ : state) {
        n = n == array_length ? array_length + 1 : array_length;
        benchmark::DoNotOptimize(write_count(n));
        const double after = cold_write();
        state.SetIterationTime(after);
        keep("write_after_reshape", leaves, after);
        keep("cold_write_reshape", leaves, cold_write());
    }
    release_table();
}

// Steady calls: each iteration is one call (a batch of 64 for the spread names).
std::vector<std::string> spread; // 64 names over the leaves
std::vector<int64_t> spread_index;

void choose_spread(int64_t leaves) {
    spread.clear();
    spread_index.clear();
    for (int64_t i = 0; i < 64; ++i) {
        spread.push_back(names[static_cast<size_t>(i * (scalars_of(leaves) - 1) / 63)]);
        int64_t zero = 0;
        spread_index.push_back(USRUTL_GETVAR(spread.back().c_str(), &zero, 7));
    }
}

enum steady {
    spread_reads,
    spread_writes,
    indexed_reads,
    indexed_writes,
    top_scalar_read,
    deep_member_read,
    long_name_read,
    missing_name_read,
    steady_write,
    steady_count
};
const char* const steady_names[] = {"spread_reads",   "spread_writes", "indexed_reads",
                                    "indexed_writes", "top_read",      "deep_read",
                                    "long_name_read", "missing_read",  "steady_write"};

void BM_Steady(benchmark::State& state) {
    const int64_t leaves = state.range(0);
    const int64_t what = state.range(1);
    if (current_leaves != leaves || registered == 0) {
        release_table();
        register_table(leaves);
    }
    if (!table_works(state)) return;
    choose_spread(leaves);
    const std::string long_name(255, 'L');
    const char* top = probe_name();
    double v = 0, w = 0;
    int64_t per = 1;
    switch (what) {
    case spread_reads:
        per = 64;
        for (auto _ : state)
            for (const std::string& s : spread) {
                benchmark::DoNotOptimize(read_real(s, 0, &v));
                benchmark::DoNotOptimize(v);
            }
        break;
    case spread_writes:
        per = 64;
        for (auto _ : state)
            for (const std::string& s : spread) {
                w += 1.0;
                benchmark::DoNotOptimize(write_real(s, 0, w));
            }
        break;
    case indexed_reads:
        per = 64;
        for (auto _ : state)
            for (int64_t& i : spread_index) {
                USRUTL_GETREAL(&i, &v);
                benchmark::DoNotOptimize(v);
            }
        break;
    case indexed_writes:
        per = 64;
        for (auto _ : state)
            for (int64_t& i : spread_index) {
                w += 1.0;
                USRUTL_SETREAL(&i, &w);
                benchmark::ClobberMemory();
            }
        break;
    case top_scalar_read:
        for (auto _ : state) {
            benchmark::DoNotOptimize(read_real(top, 0, &v));
            benchmark::DoNotOptimize(v);
        }
        break;
    case deep_member_read:
        for (auto _ : state) {
            benchmark::DoNotOptimize(read_real("V", 37, &v));
            benchmark::DoNotOptimize(v);
        }
        break;
    case long_name_read:
        for (auto _ : state) {
            int64_t zero = 0;
            benchmark::DoNotOptimize(USRUTL_GET_REAL_PARAM(long_name.c_str(), &zero, &v, 255));
        }
        break;
    case missing_name_read:
        for (auto _ : state)
            benchmark::DoNotOptimize(read_real("MISSING", 0, &v));
        break;
    default:
        for (auto _ : state) {
            w += 1.0;
            benchmark::DoNotOptimize(write_real(top, 0, w));
        }
        break;
    }
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(per),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int64_t leaves : {10000, 100000, 1000000})
        b->Arg(leaves);
}

void steady_shapes(benchmark::internal::Benchmark* b) {
    for (int64_t leaves : {10000, 100000, 1000000})
        for (int64_t s = 0; s < steady_count; ++s)
            b->Args({leaves, s});
}

BENCHMARK(BM_MemoryPerLeaf)->Apply(sizes)->Iterations(1);
BENCHMARK(BM_FirstCalls)->Apply(sizes)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Reshape)->Apply(sizes)->Iterations(9)->UseManualTime();
BENCHMARK(BM_WriteAfterReshape)->Apply(sizes)->Iterations(9)->UseManualTime();
BENCHMARK(BM_Steady)->Apply(steady_shapes);

// Collects the steady figures and prints every row with its baseline.
class index_reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0 || r.error_occurred) continue;
            auto it = r.counters.find("ns_per_call");
            if (it == r.counters.end()) continue;
            const std::string n = r.run_name.str(); // BM_Steady/leaves/what
            const size_t a = n.find('/'), b = n.find('/', a + 1);
            const int64_t leaves = std::stoll(n.substr(a + 1, b - a - 1));
            const int64_t what = std::stoll(n.substr(b + 1));
            keep(steady_names[what], leaves, it->second.value); // seconds per call
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

double median(const std::string& what, int64_t leaves) {
    auto it = samples.find(what + "/" + std::to_string(leaves));
    if (it == samples.end() || it->second.empty()) return 0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void print_row(const char* label, const char* what, const char* base, int64_t leaves, double scale,
               const char* unit) {
    const double a = median(what, leaves), b = median(base, leaves);
    printf("  %-44s %12.2f %-3s %12.2f %-3s %8.3fx\n", label, a * scale, unit, b * scale, unit,
           b > 0 ? a / b : 0);
}

void print_table() {
    for (int64_t leaves : {10000, 100000, 1000000}) {
        if (median("register", leaves) == 0 && median("bytes", leaves) == 0) continue;
        printf("\n%lld leaves: figure, baseline of the same run, ratio\n",
               static_cast<long long>(leaves));
        print_row("heap bytes per leaf / unordered_map", "bytes", "map_bytes", leaves, 1, "B");
        print_row("first by-name read / registration", "first_read", "register", leaves, 1e3, "ms");
        print_row("reshaping Integer write / registration", "reshape", "register_reshape", leaves,
                  1e3, "ms");
        print_row("first write after registration / later", "first_write", "cold_write", leaves,
                  1e9, "ns");
        print_row("first write after a reshape / later", "write_after_reshape",
                  "cold_write_reshape", leaves, 1e9, "ns");
        print_row("S(e).T1.T2.T3.V read / top-level read", "deep_read", "top_read", leaves, 1e9,
                  "ns");
        print_row("64 spread reads / USRUTL_GETREAL", "spread_reads", "indexed_reads", leaves, 1e9,
                  "ns");
        print_row("64 spread writes / USRUTL_SETREAL", "spread_writes", "indexed_writes", leaves,
                  1e9, "ns");
        print_row("255-character name / steady read", "long_name_read", "top_read", leaves, 1e9,
                  "ns");
        print_row("missing name / steady read", "missing_read", "top_read", leaves, 1e9, "ns");
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    index_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    release_table();
    print_table();
    benchmark::Shutdown();
    return 0;
}
