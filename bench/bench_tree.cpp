// Rebuild and synchronisation of a Real array of n elements dimensioned by an Integer row of
// value n: time per element, and the allocations a synchronisation without a change makes.
#include "vartab/internal.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

// Memory hooks that count every alloc and realloc and pass on to the defaults; the work heap
// of short-lived buffers is counted likewise.
int64_t hook_allocations = 0;
int64_t work_allocations = 0;
vartab_memory_hooks defaults{};
vartab_detail::work_heap work_defaults{};

void* counting_malloc(size_t size) {
    ++work_allocations;
    return work_defaults.malloc(size);
}

void* counting_grow(void* block, size_t size) {
    ++work_allocations;
    return work_defaults.realloc(block, size);
}

vartab_handle counting_alloc(int32_t size) {
    ++hook_allocations;
    return defaults.alloc(size);
}

vartab_handle counting_realloc(vartab_handle block, int32_t old_size, int32_t new_size) {
    ++hook_allocations;
    return defaults.realloc(block, old_size, new_size);
}

void install_counting_hooks() {
    if (defaults.alloc != nullptr) return;
    const host_hooks* h = vartab_hooks();
    defaults = {h->alloc, h->free, h->deref, h->realloc};
    const vartab_memory_hooks counting = {counting_alloc, nullptr, nullptr, counting_realloc};
    vartab_set_memory_hooks(&counting);
    work_defaults = vartab_detail::work_heap_fns;
    vartab_detail::work_heap_fns = {counting_malloc, counting_grow, work_defaults.free};
}

struct real_array {
    vartab_handle table;
    std::vector<int64_t> ints;
    std::vector<double> reals;
    value_cursor cursor;
};

void fill_row(vartab_handle table, int32_t position, char name, int32_t type, int32_t dim) {
    var_row* r =
        vartab_detail::row_of(vartab_detail::row_at(vartab_detail::table_of(table), position));
    if (r == nullptr) return;
    r->name[0] = name;
    r->name[1] = '\0';
    r->type = type;
    r->dimension = dim;
}

// Rows N (Integer) and X (Real, dimensioned by N), and a cursor that gives N the value n.
real_array make_array(int64_t n) {
    real_array a;
    a.table = vartab_create(1);
    vartab_insert_row(a.table, 0);
    vartab_insert_row(a.table, 1);
    fill_row(a.table, 0, 'N', VARTAB_TYPE_INTEGER, VARTAB_DIM_SCALAR);
    fill_row(a.table, 1, 'X', VARTAB_TYPE_REAL, 0);
    a.ints = {n};
    a.reals.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        a.reals[static_cast<size_t>(i)] = 0.5 * static_cast<double>(i);
    a.cursor = {a.ints.data(), a.reals.data(), 0, 0};
    return a;
}

// Runs the operation once per iteration and answers the hook and work-heap allocations it made
// in all, per iteration.
template <class F> std::pair<double, double> timed(benchmark::State& state, int64_t n, F&& op) {
    int64_t hooks = 0;
    int64_t work = 0;
    for (auto _ : state) {
        const int64_t hooks_before = hook_allocations;
        const int64_t work_before = work_allocations;
        if (op() != 0) state.SkipWithError("operation failed");
        hooks += hook_allocations - hooks_before;
        work += work_allocations - work_before;
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_element"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    const double iterations = static_cast<double>(state.iterations());
    return {static_cast<double>(hooks) / iterations, static_cast<double>(work) / iterations};
}

void BM_Rebuild(benchmark::State& state) {
    install_counting_hooks();
    const int64_t n = state.range(0);
    real_array a = make_array(n);
    vartab_rebuild(a.table, &a.cursor);
    const auto [hooks, work] = timed(state, n, [&] { return vartab_rebuild(a.table, &a.cursor); });
    state.counters["allocs_per_element"] = hooks / static_cast<double>(n);
    state.counters["work_allocs_per_rebuild"] = work;
    vartab_destroy(a.table);
}

void BM_SyncWithoutChange(benchmark::State& state) {
    install_counting_hooks();
    const int64_t n = state.range(0);
    real_array a = make_array(n);
    vartab_rebuild(a.table, &a.cursor);
    const auto [hooks, work] = timed(state, n, [&] { return vartab_sync_slots(a.table); });
    state.counters["allocs_per_sync"] = hooks;
    state.counters["work_allocs_per_sync"] = work;
    vartab_destroy(a.table);
}

} // namespace

BENCHMARK(BM_Rebuild)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncWithoutChange)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
