// Named against indexed access to a real parameter: USRUTL_GET_REAL_PARAM and
// USRUTL_SET_REAL_PARAM against USRUTL_GETREAL and USRUTL_SETREAL, on registered tables of 10,
// 100, 1,000 and 10,000 value leaves (a Real array dimensioned by an Integer, and four scalars),
// reading and writing an element near the end of the array. After the runs the program prints
// the ratio named/indexed for each size.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "host/standin/standin.h"
#include "include/orcarutl/usrutl.h"
#include "tests/support/static_config.h"

namespace {

// N dimensions A; P, Q and C are the scalars beside it. Slots: integers N, Q; reals P, A(...).
const static_config_row rows[] = {{"N", 0, -1, 0, 1},
                                  {"P", 1, -1, 0, 1},
                                  {"Q", 0, -1, 0, 1},
                                  {"C", 2, -1, 0, 2},
                                  {"A", 1, 0, 0, 3}};
const int64_t nrows = sizeof rows / sizeof rows[0];

int64_t config(int64_t* nvars, int64_t* icol, int64_t* irow) {
    return static_config_answer(rows, nrows, nvars, icol, irow);
}

int64_t current_leaves = 0;
int64_t current_table = 0;

// A block and a registered table of the given number of value leaves, made current.
void setup(int64_t leaves) {
    if (current_leaves == leaves) return;
    if (current_table > 0) USRUTL_DELCONFIG(&current_table);
    standin_reset(STANDIN_PACK_MEMORY, STANDIN_DEFAULT_SENTINEL, 3);
    standin_write_descriptor(USRUTL_CUSRUTL, 1, 0, 2, leaves);
    std::vector<int64_t> ints = {leaves - 4, 0};
    std::vector<double> reals(static_cast<size_t>(leaves), 0.0);
    int64_t zero = 0, block = 1, address = reinterpret_cast<intptr_t>(&config), version = 0;
    current_table = USRUTL_SETCONFIG(&zero, &block, &address, &version, ints.data(), reals.data());
    USRUTL_CUSRUTL[USRUTL_TABLE_WORD - 1] = current_table;
    current_leaves = leaves;
}

// The array's last element but one: by name its element number, by index its real slot + 1.
int64_t element_near_end(int64_t leaves) {
    return leaves - 5;
}
int64_t index_near_end(int64_t leaves) {
    return 1 + element_near_end(leaves);
}

// The named routines must succeed for the figures to mean anything.
bool named_access_works(benchmark::State& state) {
    int64_t element = element_near_end(state.range(0));
    double v = 0;
    if (USRUTL_GET_REAL_PARAM("A", &element, &v, 1) == 0 &&
        USRUTL_GETVAR("A", &element, 1) == index_near_end(state.range(0)))
        return true;
    state.SkipWithError("the named element cannot be reached");
    return false;
}

void BM_GetRealNamed(benchmark::State& state) {
    setup(state.range(0));
    if (!named_access_works(state)) return;
    int64_t element = element_near_end(state.range(0));
    double v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(USRUTL_GET_REAL_PARAM("A", &element, &v, 1));
        benchmark::DoNotOptimize(v);
    }
}

void BM_GetRealIndexed(benchmark::State& state) {
    setup(state.range(0));
    int64_t index = index_near_end(state.range(0));
    double v = 0;
    for (auto _ : state) {
        USRUTL_GETREAL(&index, &v);
        benchmark::DoNotOptimize(v);
    }
}

// Each write changes the value, so each one is pushed to the block.
void BM_SetRealNamed(benchmark::State& state) {
    setup(state.range(0));
    if (!named_access_works(state)) return;
    int64_t element = element_near_end(state.range(0));
    double v = 0;
    for (auto _ : state) {
        v += 1.0;
        benchmark::DoNotOptimize(USRUTL_SET_REAL_PARAM("A", &element, &v, 1));
    }
}

void BM_SetRealIndexed(benchmark::State& state) {
    setup(state.range(0));
    int64_t index = index_near_end(state.range(0));
    double v = 0;
    for (auto _ : state) {
        v += 1.0;
        USRUTL_SETREAL(&index, &v);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_GetRealNamed)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(BM_GetRealIndexed)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(BM_SetRealNamed)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(BM_SetRealIndexed)->RangeMultiplier(10)->Range(10, 10000);

// Collects the time per iteration of every run, to print the ratios at the end.
class ratio_reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void print_ratios() const {
        printf("\n%-8s %12s %12s %8s %12s %12s %8s\n", "leaves", "get named", "get indexed",
               "ratio", "set named", "set indexed", "ratio");
        for (int64_t n = 10; n <= 10000; n *= 10) {
            const std::string s = "/" + std::to_string(n);
            const double gn = at("BM_GetRealNamed" + s), gi = at("BM_GetRealIndexed" + s);
            const double sn = at("BM_SetRealNamed" + s), si = at("BM_SetRealIndexed" + s);
            printf("%-8lld %12.1f %12.1f %8.0f %12.1f %12.1f %8.0f\n", (long long)n, gn, gi,
                   gi > 0 ? gn / gi : 0, sn, si, si > 0 ? sn / si : 0);
        }
        printf("(times in %s per call)\n", "ns");
    }

  private:
    double at(const std::string& name) const {
        auto it = times.find(name);
        return it == times.end() ? 0 : it->second;
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    if (current_table > 0) USRUTL_DELCONFIG(&current_table);
    return 0;
}
