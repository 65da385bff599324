// Cost per row of every command of the vartab tool at 10^3, 10^4 and 10^5 rows, and of a
// listing at 10^3, 10^4 and 10^5 components, each beside a baseline of the same size measured
// in the same run: a process that reads the same bytes (cat of the file). The counters give
// ns_per_row, the baseline's, and their ratio. The tool run is the one built beside this
// program, or the one named by the environment variable VARTAB_TOOL.
#include "authoring/authoring.h"
#include "vartab/internal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

std::string tool() {
    const char* t = std::getenv("VARTAB_TOOL");
    return t != nullptr ? t : ORCARUTL_TOOL_PATH;
}

// Runs the program with its output to /dev/null; answers the seconds it took.
double run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = clock_type::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

double best_of_three(const std::vector<std::string>& args) {
    double best = 1e30;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, run(args));
    return best;
}

std::string temp(const std::string& what, int64_t n) {
    return "/tmp/bench_tool_" + std::to_string(getpid()) + "_" + what + std::to_string(n);
}

void fill(vartab_handle t, int32_t pos, const char* name, int32_t type, int32_t dim, int32_t depth,
          int32_t io) {
    var_row* r = vartab_detail::row_of(vartab_detail::row_at(vartab_detail::table_of(t), pos));
    std::snprintf(r->name, VARTAB_ROW_NAME_SIZE, "%s", name);
    r->type = type;
    r->dimension = dim;
    r->depth = depth;
    r->io = io;
    r->parent_id = depth > 0 ? 0 : VARTAB_NO_PARENT;
}

// The rows of the mixed table of bench_rows: a Struct W, then members cycling through an
// Integer K, a Real array by that K, a Real array over the components and a Char scalar.
struct mixed_row {
    std::string name;
    int32_t type, dim, depth, io;
};

std::vector<mixed_row> mixed_rows(int64_t n) {
    std::vector<mixed_row> rows = {{"W", VARTAB_TYPE_STRUCT, VARTAB_DIM_SCALAR, 0, 1}};
    for (int32_t i = 1; i < n; ++i) {
        char name[24];
        const char* prefix[] = {"C", "K", "X", "Y"};
        std::snprintf(name, sizeof name, "%s%06d", prefix[i % 4], i);
        const int32_t io = 1 + i % 3;
        switch (i % 4) {
        case 1:
            rows.push_back({name, VARTAB_TYPE_INTEGER, VARTAB_DIM_SCALAR, 1, io});
            break;
        case 2:
            rows.push_back({name, VARTAB_TYPE_REAL, i - 1, 1, io});
            break;
        case 3:
            rows.push_back({name, VARTAB_TYPE_REAL, VARTAB_DIM_COMPONENTS, 1, io});
            break;
        default:
            rows.push_back({name, VARTAB_TYPE_CHAR, VARTAB_DIM_SCALAR, 1, io});
            break;
        }
    }
    return rows;
}

void write_source(const std::vector<mixed_row>& rows, const std::string& path) {
    const vartab_handle t = vartab_create(0);
    for (size_t i = 0; i < rows.size(); ++i) {
        vartab_insert_row(t, static_cast<int32_t>(i));
        const mixed_row& r = rows[i];
        fill(t, static_cast<int32_t>(i), r.name.c_str(), r.type, r.dim, r.depth, r.io);
    }
    vartab_text p = {0, const_cast<char*>(path.c_str())};
    vartab_write_source(t, &p);
    vartab_destroy(t);
}

void write_table(const std::vector<mixed_row>& rows, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("name,type,dimension,depth,io\n", f);
    const char* types[] = {"Integer", "Real", "Char", "Struct"};
    const char* ios[] = {"", "Input Only", "Output Only", "Both"};
    for (const mixed_row& r : rows) {
        std::string dim = r.dim == VARTAB_DIM_SCALAR       ? "Scalar"
                          : r.dim == VARTAB_DIM_COMPONENTS ? "Components"
                                                           : rows[static_cast<size_t>(r.dim)].name;
        std::fprintf(f, "%s,%s,%s,%d,%s\n", r.name.c_str(), types[r.type], dim.c_str(), r.depth,
                     ios[r.io]);
    }
    std::fclose(f);
}

void per_row(benchmark::State& state, int64_t n, const std::vector<std::string>& args,
             const std::string& bytes_file) {
    const double baseline = best_of_three({"/bin/cat", bytes_file});
    double total = 0;
    for (auto _ : state) {
        const double s = run(args);
        if (s < 0) state.SkipWithError("the tool cannot be run");
        total += s;
        state.SetIterationTime(s);
    }
    const double per = total / static_cast<double>(state.iterations()) / static_cast<double>(n);
    state.counters["ns_per_row"] = per * 1e9;
    state.counters["baseline_ns_per_row"] = baseline / static_cast<double>(n) * 1e9;
    state.counters["ratio"] = per * static_cast<double>(n) / baseline;
}

struct files {
    std::string source, other, table, output;
    explicit files(int64_t n)
        : source(temp("source", n) + ".f"), other(temp("other", n) + ".f"),
          table(temp("table", n) + ".csv"), output(temp("new", n) + ".f") {
        std::vector<mixed_row> rows = mixed_rows(n);
        write_source(rows, source);
        write_table(rows, table);
        rows[rows.size() / 2].io = VARTAB_IO_BOTH; // one change for diff
        write_source(rows, other);
    }
    ~files() {
        for (const std::string* f : {&source, &other, &table, &output})
            std::remove(f->c_str());
    }
};

void BM_Check(benchmark::State& state) {
    const files f(state.range(0));
    per_row(state, state.range(0), {tool(), "check", f.source}, f.source);
}

void BM_Show(benchmark::State& state) {
    const files f(state.range(0));
    per_row(state, state.range(0), {tool(), "show", f.source, "--components", "2"}, f.source);
}

void BM_ShowJson(benchmark::State& state) {
    const files f(state.range(0));
    per_row(state, state.range(0), {tool(), "show", f.source, "--components", "2", "--json"},
            f.source);
}

void BM_New(benchmark::State& state) {
    const files f(state.range(0));
    per_row(state, state.range(0),
            {tool(), "new", f.table, "-o", f.output, "--name", "BENCH", "--config-version", "1"},
            f.table);
}

void BM_Diff(benchmark::State& state) {
    const files f(state.range(0));
    per_row(state, state.range(0), {tool(), "diff", f.source, f.other}, f.source);
}

// A small source listed with n components: per element of its arrays over the components.
void BM_ShowComponents(benchmark::State& state) {
    const int64_t n = state.range(0);
    const files f(8);
    per_row(state, n, {tool(), "show", f.source, "--components", std::to_string(n)}, f.source);
}

} // namespace

#define SIZES(bm)                                                                                  \
    BENCHMARK(bm)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(                      \
        benchmark::kMillisecond)

SIZES(BM_Check);
SIZES(BM_Show);
SIZES(BM_ShowJson);
SIZES(BM_New);
SIZES(BM_Diff);
SIZES(BM_ShowComponents);

BENCHMARK_MAIN();
