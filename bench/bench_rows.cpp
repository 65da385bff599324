// Cost per row of every operation over a table's rows, at 10^3, 10^4 and 10^5 rows, each beside
// a baseline of the same size measured in the same run: registration and row insertion against
// one heap allocation per row, the source reader against a getc loop over the same file, the
// writer against writing the same bytes, and checks, commits, rebuilds, cell texts and the
// walks of the io lists and slots against a walk of the row list. The counters give ns_per_row
// (or per element), the baseline's, and their ratio.
//
// The mixed table: a Struct W, then members of W cycling through an Integer K, a Real array
// dimensioned by that K, a Real array over the components and a Char scalar, with io cycling
// through the three codes. Its source file is written by the library's own writer.
#include "authoring/authoring.h"
#include "tests/support/static_config.h"
#include "vartab/internal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The best of three runs of a baseline, in seconds.
template <class F> double best_of_three(F&& f) {
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto start = clock_type::now();
        f();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

// Runs op once per iteration (setup outside the timing) and reports the per-row figures beside
// the baseline's.
template <class Setup, class Op>
void per_row(benchmark::State& state, int64_t n, double baseline_s, Setup&& setup, Op&& op) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup();
        state.ResumeTiming();
        const auto start = clock_type::now();
        op();
        const double s = seconds_since(start);
        total += s;
        state.SetIterationTime(s);
    }
    const double per = total / static_cast<double>(state.iterations()) / static_cast<double>(n);
    const double base = baseline_s / static_cast<double>(n);
    state.counters["ns_per_row"] = per * 1e9;
    state.counters["baseline_ns_per_row"] = base * 1e9;
    state.counters["ratio"] = per / base;
}

// ---------------------------------------------------------------- baselines

volatile int64_t sink = 0;

// One heap allocation of a row record per row, then their release.
double allocation_baseline(int64_t n) {
    std::vector<void*> blocks(static_cast<size_t>(n));
    return best_of_three([&] {
        for (auto& b : blocks)
            b = std::malloc(sizeof(var_row));
        for (auto& b : blocks)
            std::free(b);
    });
}

// A walk of a linked list of n records.
double list_walk_baseline(int64_t n) {
    struct link {
        link* next;
        int64_t v;
    };
    std::vector<link*> nodes(static_cast<size_t>(n));
    for (auto& p : nodes)
        p = new link{nullptr, 1};
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        nodes[i]->next = nodes[i + 1];
    const double s = best_of_three([&] {
        int64_t sum = 0;
        for (link* p = nodes[0]; p != nullptr; p = p->next)
            sum += p->v;
        sink = sink + sum;
    });
    for (auto* p : nodes)
        delete p;
    return s;
}

double getc_baseline(const std::string& path) {
    return best_of_three([&] {
        FILE* f = std::fopen(path.c_str(), "r");
        int64_t k = 0;
        for (int c = getc(f); c != EOF; c = getc(f))
            k += c;
        std::fclose(f);
        sink = sink + k;
    });
}

std::string file_bytes(const std::string& path) {
    std::string s;
    FILE* f = std::fopen(path.c_str(), "r");
    for (int c = getc(f); c != EOF; c = getc(f))
        s.push_back(static_cast<char>(c));
    std::fclose(f);
    return s;
}

// Writing the same bytes as the writer does: a fresh file, synced, renamed over the target.
double write_baseline(const std::string& bytes, const std::string& path) {
    return best_of_three([&] {
        const std::string temp = path + ".base";
        FILE* f = std::fopen(temp.c_str(), "w");
        std::fputs(bytes.c_str(), f);
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
        std::rename(temp.c_str(), path.c_str());
    });
}

// ---------------------------------------------------------------- tables

std::string name_of(const char* prefix, int64_t i) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%s%06lld", prefix, static_cast<long long>(i));
    return buf;
}

void fill(vartab_handle table, int32_t pos, const std::string& name, int32_t type, int32_t dim,
          int32_t depth, int32_t io, int32_t parent) {
    var_row* r = vartab_detail::row_of(vartab_detail::row_at(vartab_detail::table_of(table), pos));
    std::snprintf(r->name, VARTAB_ROW_NAME_SIZE, "%s", name.c_str());
    r->type = type;
    r->dimension = dim;
    r->depth = depth;
    r->io = io;
    r->parent_id = parent;
}

vartab_handle mixed_table(int64_t n) {
    const vartab_handle t = vartab_create(1);
    vartab_insert_row(t, 0);
    fill(t, 0, "W", VARTAB_TYPE_STRUCT, VARTAB_DIM_SCALAR, 0, VARTAB_IO_INPUT, VARTAB_NO_PARENT);
    for (int32_t i = 1; i < n; ++i) {
        vartab_insert_row(t, i);
        const int32_t io = 1 + i % 3;
        switch (i % 4) {
        case 1:
            fill(t, i, name_of("K", i), VARTAB_TYPE_INTEGER, VARTAB_DIM_SCALAR, 1, io, 0);
            break;
        case 2:
            fill(t, i, name_of("X", i), VARTAB_TYPE_REAL, i - 1, 1, io, 0);
            break;
        case 3:
            fill(t, i, name_of("Y", i), VARTAB_TYPE_REAL, VARTAB_DIM_COMPONENTS, 1, io, 0);
            break;
        default:
            fill(t, i, name_of("C", i), VARTAB_TYPE_CHAR, VARTAB_DIM_SCALAR, 1, io, 0);
            break;
        }
    }
    return t;
}

// Integer values 2 for every K, so every array by K has two elements; components answer 2.
int32_t two_components(int32_t, int32_t code) {
    return code == VARTAB_PACKING_QUERY ? 1 : 2;
}

void install_two_components() {
    const vartab_host_callbacks h = {two_components, nullptr, nullptr};
    vartab_set_host_hooks(&h);
}

vartab_handle live_mixed(int64_t n) {
    install_two_components();
    const vartab_handle t = mixed_table(n);
    std::vector<int64_t> ints(static_cast<size_t>(n), 2);
    std::vector<double> reals(static_cast<size_t>(4 * n), 1.0);
    vartab_rebuild_config(t, ints.data(), reals.data());
    return t;
}

std::string source_of(int64_t n) {
    const std::string path =
        "/tmp/bench_rows_" + std::to_string(getpid()) + "_" + std::to_string(n) + ".f";
    const vartab_handle t = mixed_table(n);
    vartab_text p = {0, const_cast<char*>(path.c_str())};
    vartab_write_source(t, &p);
    vartab_destroy(t);
    return path;
}

vartab_handle read_file(const std::string& path) {
    vartab_text p = {0, const_cast<char*>(path.c_str())};
    return vartab_read_source(&p);
}

// The mixed table's source file and the table read from it, for one benchmark.
struct read_table {
    std::string path;
    vartab_handle table;
    explicit read_table(int64_t n) : path(source_of(n)), table(read_file(path)) {}
    ~read_table() {
        vartab_destroy(table);
        std::remove(path.c_str());
    }
};

// ---------------------------------------------------------------- configuration functions

std::vector<static_config_row> config_rows;
std::vector<std::string> config_names;

std::vector<int64_t> config_answers; // eight per row, as a DATA statement holds them

// The configuration function: a lookup in its table, as the written source does.
int64_t config(int64_t* nvars, int64_t* icol, int64_t* irow) {
    const int64_t n = static_cast<int64_t>(config_rows.size());
    *nvars = n;
    if (*irow < 1 || *irow > n || *icol < 1 || *icol > 8) return 0;
    return config_answers[static_cast<size_t>(8 * (*irow - 1) + (*icol - 1))];
}

void tabulate_answers() {
    const int64_t n = static_cast<int64_t>(config_rows.size());
    config_answers.resize(static_cast<size_t>(8 * n));
    for (int64_t irow = 1; irow <= n; ++irow)
        for (int64_t icol = 1; icol <= 8; ++icol) {
            int64_t nvars = 0;
            config_answers[static_cast<size_t>(8 * (irow - 1) + (icol - 1))] =
                static_config_answer(config_rows.data(), n, &nvars, &icol, &irow);
        }
}

void scalar_reals(int64_t n) {
    config_names.resize(static_cast<size_t>(n));
    config_rows.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        config_names[static_cast<size_t>(i)] = name_of("R", i);
        config_rows[static_cast<size_t>(i)] = {config_names[static_cast<size_t>(i)].c_str(), 1, -1,
                                               0, 1};
    }
    tabulate_answers();
}

// Pairs of an Integer I and a Real X dimensioned by it.
void arrays_by_own_integer(int64_t n) {
    config_names.resize(static_cast<size_t>(n));
    config_rows.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const bool integer = i % 2 == 0;
        config_names[static_cast<size_t>(i)] = name_of(integer ? "I" : "X", i);
        config_rows[static_cast<size_t>(i)] = {config_names[static_cast<size_t>(i)].c_str(),
                                               integer ? 0 : 1, integer ? -1 : i - 1, 0, 1};
    }
    tabulate_answers();
}

void register_rows(benchmark::State& state, void (*rows)(int64_t)) {
    const int64_t n = state.range(0);
    rows(n);
    std::vector<int64_t> ints(static_cast<size_t>(n), 1);
    std::vector<double> reals(static_cast<size_t>(n), 1.0);
    vartab_handle t = 0;
    per_row(
        state, n, allocation_baseline(n), [&] { vartab_destroy(t); },
        [&] {
            t = static_cast<vartab_handle>(
                vartab_register_config(config, 1, 0, nullptr, ints.data(), reals.data()));
        });
    if (t == 0) state.SkipWithError("registration failed");
    vartab_destroy(t);
}

// ---------------------------------------------------------------- benchmarks

void BM_RegisterScalarReals(benchmark::State& state) {
    register_rows(state, scalar_reals);
}

void BM_RegisterArraysByOwnInteger(benchmark::State& state) {
    register_rows(state, arrays_by_own_integer);
}

// The same in the plain lookup mode, which makes no name index: the difference is the index's
// share of registration.
void BM_RegisterArraysByOwnIntegerWithoutIndex(benchmark::State& state) {
    vartab_set_lookup_mode(VARTAB_LOOKUP_PLAIN);
    register_rows(state, arrays_by_own_integer);
    vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
}

void BM_InsertThenDeleteRows(benchmark::State& state) {
    const int64_t n = state.range(0);
    per_row(
        state, n, allocation_baseline(n), [] {},
        [&] {
            const vartab_handle t = vartab_create(1);
            for (int32_t i = 0; i < n; ++i)
                vartab_insert_row(t, i);
            for (int32_t i = static_cast<int32_t>(n) - 1; i >= 0; --i)
                vartab_delete_row(t, i);
            vartab_destroy(t);
        });
}

void BM_ReadSource(benchmark::State& state) {
    const int64_t n = state.range(0);
    const std::string path = source_of(n);
    vartab_handle t = 0;
    per_row(
        state, n, getc_baseline(path), [&] { vartab_destroy(t); }, [&] { t = read_file(path); });
    if (vartab_row_count(t) != n) state.SkipWithError("reading failed");
    vartab_destroy(t);
    state.counters["MB_per_s"] = static_cast<double>(file_bytes(path).size()) /
                                 (state.counters["ns_per_row"] * static_cast<double>(n) / 1e9) /
                                 1e6;
    std::remove(path.c_str());
}

void BM_WriteSource(benchmark::State& state) {
    const int64_t n = state.range(0);
    const read_table r(n);
    const std::string bytes = file_bytes(r.path);
    vartab_text p = {0, const_cast<char*>(r.path.c_str())};
    per_row(
        state, n, write_baseline(bytes, r.path), [] {},
        [&] {
            if (vartab_write_source(r.table, &p) != 0) state.SkipWithError("writing failed");
        });
}

// The table as the reader gives it, so the check finds parent links to judge.
void BM_CheckForm(benchmark::State& state) {
    const int64_t n = state.range(0);
    const read_table r(n);
    per_row(
        state, n, list_walk_baseline(n), [] {},
        [&] {
            vartab_text m = vartab_check_form(r.table);
            if (m.text == nullptr || m.text[0] != '\0') state.SkipWithError("form fails");
            vartab_release_text(&m);
        });
}

// Every row checked on its own in a row session, as the tool's check does.
void BM_CheckEveryRow(benchmark::State& state) {
    const int64_t n = state.range(0);
    const read_table t(n);
    per_row(
        state, n, list_walk_baseline(n), [] {},
        [&] {
            vartab_row_session* session = vartab_open_row_session(t.table);
            for (int32_t r = 0; r < n; ++r) {
                vartab_text m = vartab_session_check_row(session, r);
                vartab_release_text(&m);
            }
            vartab_close_row_session(session);
        });
}

// The five cells of every row in a row session, as the tool's listing shows them.
void BM_CellTexts(benchmark::State& state) {
    const int64_t n = state.range(0);
    const vartab_handle t = mixed_table(n);
    per_row(
        state, n, list_walk_baseline(n), [] {},
        [&] {
            vartab_row_session* session = vartab_open_row_session(t);
            for (int32_t r = 0; r < n; ++r)
                for (int32_t c = 0; c < 5; ++c) {
                    vartab_text s = vartab_session_cell_text(session, c, r);
                    vartab_release_text(&s);
                }
            vartab_close_row_session(session);
        });
    vartab_destroy(t);
}

// A commit of an edited copy (one IO edit, one inserted row) onto a live table.
void BM_Commit(benchmark::State& state) {
    const int64_t n = state.range(0);
    const std::string path = source_of(n);
    const vartab_handle live = live_mixed(n);
    vartab_handle edited = 0;
    per_row(
        state, n, allocation_baseline(n),
        [&] {
            edited = read_file(path);
            vartab_text io = {0, const_cast<char*>("Both")};
            vartab_text m =
                vartab_set_cell(edited, VARTAB_COL_IO, static_cast<int32_t>(n / 2), &io);
            vartab_release_text(&m);
            const int32_t at = vartab_insert_row(edited, static_cast<int32_t>(n));
            vartab_text name = {0, nullptr};
            char extra[] = "EXTRA";
            name.text = extra;
            m = vartab_set_cell(edited, VARTAB_COL_NAME, at, &name);
            vartab_release_text(&m);
        },
        [&] {
            if (vartab_commit(live, edited) != VARTAB_COMMITTED)
                state.SkipWithError("commit failed");
        });
    vartab_destroy(live);
    std::remove(path.c_str());
}

void BM_Refresh(benchmark::State& state) {
    const int64_t n = state.range(0);
    const vartab_handle t = live_mixed(n);
    per_row(
        state, n, allocation_baseline(n), [] {}, [&] { vartab_refresh(t); });
    vartab_destroy(t);
}

void BM_ValidateAndRebuild(benchmark::State& state) {
    const int64_t n = state.range(0);
    const vartab_handle t = live_mixed(n);
    per_row(
        state, n, allocation_baseline(n), [] {},
        [&] {
            if (vartab_validate_and_rebuild(t) != 0) state.SkipWithError("rebuild failed");
        });
    vartab_destroy(t);
}

// A full rebuild of a table of scalar Reals in each lookup mode: the difference is the cost
// of the name index.
void rebuild_in_mode(benchmark::State& state, int32_t mode) {
    const int64_t n = state.range(0);
    scalar_reals(n);
    const vartab_handle t =
        static_cast<vartab_handle>(vartab_register_config(config, 1, 0, nullptr, nullptr, nullptr));
    vartab_set_lookup_mode(mode);
    per_row(
        state, n, allocation_baseline(n), [] {}, [&] { vartab_rebuild(t, nullptr); });
    vartab_set_lookup_mode(VARTAB_LOOKUP_INDEXED);
    vartab_destroy(t);
}

void BM_RebuildIndexed(benchmark::State& state) {
    rebuild_in_mode(state, VARTAB_LOOKUP_INDEXED);
}

void BM_RebuildPlain(benchmark::State& state) {
    rebuild_in_mode(state, VARTAB_LOOKUP_PLAIN);
}

// The path text of every input and output row, and of every slot of each kind.
void BM_IoPaths(benchmark::State& state) {
    const int64_t n = state.range(0);
    const vartab_handle t = live_mixed(n);
    const int64_t leaves = vartab_io_count(t, 0) + vartab_io_count(t, 1);
    char text[VARTAB_PATH_TEXT_MAX + 1];
    per_row(
        state, leaves, list_walk_baseline(leaves), [] {},
        [&] {
            for (int32_t s = 0; s < 2; ++s)
                for (int32_t r = 0; r < vartab_io_count(t, s); ++r)
                    vartab_io_path(t, r, s, text, sizeof text);
        });
    vartab_destroy(t);
}

void BM_SlotPaths(benchmark::State& state) {
    const int64_t n = state.range(0);
    const vartab_handle t = live_mixed(n);
    int64_t leaves = 0;
    for (int32_t k = 0; k < VARTAB_KINDS; ++k)
        leaves += vartab_kind_count(t, k);
    char text[VARTAB_PATH_TEXT_MAX + 1];
    per_row(
        state, leaves, list_walk_baseline(leaves), [] {},
        [&] {
            int32_t io = 0;
            for (int32_t k = 0; k < VARTAB_KINDS; ++k)
                for (int32_t j = 0; j < vartab_kind_count(t, k); ++j)
                    vartab_slot_path(t, k, j, &io, text, sizeof text);
        });
    vartab_destroy(t);
}

// The memory a registered table of scalar Reals holds per leaf, and its heap blocks per leaf,
// counted through the memory hooks (sizes as asked, without the heap's own overhead; the
// default realloc goes through the alloc and free in force, so resizes are counted too).
int64_t live_bytes = 0;
int64_t live_blocks = 0;
vartab_memory_hooks plain_hooks{};

vartab_handle counting_alloc(int32_t size) {
    const vartab_handle h = plain_hooks.alloc(size);
    if (h != 0) {
        live_bytes += size;
        ++live_blocks;
    }
    return h;
}
void counting_free(vartab_handle h, int32_t size) {
    live_bytes -= size;
    --live_blocks;
    plain_hooks.free(h, size);
}
void BM_MemoryPerLeaf(benchmark::State& state) {
    const int64_t n = state.range(0);
    scalar_reals(n);
    const host_hooks* h = vartab_hooks();
    plain_hooks = {h->alloc, h->free, h->deref, h->realloc};
    const vartab_memory_hooks counting = {counting_alloc, counting_free, nullptr, nullptr};
    vartab_set_memory_hooks(&counting);
    std::vector<double> reals(static_cast<size_t>(n), 1.0);
    std::vector<int64_t> ints(1, 0);
    double bytes = 0, blocks = 0;
    for (auto _ : state) {
        live_bytes = live_blocks = 0;
        const vartab_handle t = static_cast<vartab_handle>(
            vartab_register_config(config, 1, 0, nullptr, ints.data(), reals.data()));
        // A by-name read makes the name index, as a model's first named access does.
        const void* v = nullptr;
        int32_t kind = 0;
        vartab_value_by_name(t, config_names[0].c_str(), nullptr, 0, &v, &kind);
        bytes = static_cast<double>(live_bytes);
        blocks = static_cast<double>(live_blocks);
        vartab_destroy(t);
    }
    vartab_set_memory_hooks(&plain_hooks);
    state.counters["bytes_per_leaf"] = bytes / static_cast<double>(n);
    state.counters["blocks_per_leaf"] = blocks / static_cast<double>(n);
}

} // namespace

#define ROWS(bm)                                                                                   \
    BENCHMARK(bm)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(                      \
        benchmark::kMillisecond)

ROWS(BM_RegisterScalarReals);
ROWS(BM_RegisterArraysByOwnInteger);
// The most rows a configuration function may declare.
BENCHMARK(BM_RegisterScalarReals)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterArraysByOwnInteger)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
ROWS(BM_RegisterArraysByOwnIntegerWithoutIndex);
ROWS(BM_InsertThenDeleteRows);
ROWS(BM_ReadSource);
ROWS(BM_WriteSource);
ROWS(BM_CheckForm);
ROWS(BM_CheckEveryRow);
ROWS(BM_CellTexts);
ROWS(BM_Commit);
ROWS(BM_Refresh);
ROWS(BM_ValidateAndRebuild);
ROWS(BM_RebuildIndexed);
ROWS(BM_RebuildPlain);
ROWS(BM_IoPaths);
ROWS(BM_SlotPaths);
BENCHMARK(BM_MemoryPerLeaf)->Arg(1000)->Arg(100000)->Iterations(1);

BENCHMARK_MAIN();
