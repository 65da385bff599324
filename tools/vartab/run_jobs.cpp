// The parent's side of the runs: each job gets its shared page, its result file and (when
// captured) its output file, a child process, and a deadline; the children are waited for
// together, a child past its deadline is ended with everything it started.
#include "tools/vartab/run_jobs.h"
#include "tools/vartab/commands.h"
#include "tools/vartab/run_end.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

namespace vtool {

namespace {

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string page_text(const platform::shared_page& page, size_t offset, size_t size) {
    return std::string(page.bytes + offset, strnlen(page.bytes + offset, size));
}

// The most of a run's captured output that is kept: a model that prints without end (a
// diagnostic line per call over many iterations) must not fill the tool's memory, in a sweep
// or a test of many points that end out of order.
constexpr size_t max_captured_output = 1 << 20;

// The file's text from its start, at most limit bytes, then a line that says how much more
// there was.
std::string file_text(FILE* f, size_t limit) {
    std::string text;
    if (f == nullptr) return text;
    std::rewind(f);
    char buf[8192];
    size_t n;
    while (text.size() < limit &&
           (n = std::fread(buf, 1, std::min(sizeof buf, limit - text.size()), f)) > 0)
        text.append(buf, n);
    if (text.size() < limit) return text;
    uint64_t more = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        more += n;
    if (more > 0)
        text += "\n[vartab: the model's output went on for " + std::to_string(more) +
                " more bytes, left out here]\n";
    return text;
}

// One job under way.
struct live_run {
    size_t job = 0;
    platform::shared_page page;
    platform::child_file result, output;
    platform::child_process* child = nullptr;
    int64_t started = 0, deadline = -1;
};

void release(live_run& r) {
    platform::release_child(r.child);
    r.child = nullptr;
    platform::release_page(r.page);
    for (platform::child_file* f : {&r.result, &r.output})
        if (f->file != nullptr) std::fclose(f->file), f->file = nullptr;
}

// Starts a job; false with the outcome filled in when it could not be started.
bool start(const run_job& job, live_run& r, run_outcome& failed) {
    failed.kind = run_outcome::trouble;
    r.page = platform::share_page(run_page_size);
    r.result = platform::make_child_file();
    if (job.capture) r.output = platform::make_child_file();
    if (r.page.bytes == nullptr || r.result.file == nullptr ||
        (job.capture && r.output.file == nullptr)) {
        failed.message = "cannot make the temporary files of a run";
        release(r);
        return false;
    }
    std::memset(r.page.bytes, 0, r.page.size);
    child_request request = job.request;
    request.result_token = r.result.token;
    request.page_token = r.page.token;
    std::string error;
    r.started = now_ms();
    r.deadline = job.timeout_ms > 0 ? r.started + job.timeout_ms : -1;
    r.child = platform::start_child(encode_request(request), r.output.file, &error);
    if (r.child == nullptr) {
        failed.message = "cannot start a process for the model: " + error;
        release(r);
        return false;
    }
    return true;
}

run_outcome finish(const run_job& job, live_run& r, const platform::child_end& end,
                   bool timed_out) {
    child_account a;
    a.end = end;
    a.timed_out = timed_out;
    a.marked = r.page.bytes[run_mark_offset] == run_done_mark;
    a.phase = page_text(r.page, run_phase_offset, run_page_size - run_phase_offset);
    a.last_call = page_text(r.page, 0, platform::trace_bytes);
    a.result = file_text(r.result.file, SIZE_MAX);
    run_outcome o = outcome_of(job, a);
    o.output = file_text(r.output.file, max_captured_output);
    o.seconds = static_cast<double>(now_ms() - r.started) / 1000.0;
    release(r);
    return o;
}

} // namespace

size_t default_parallel() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

void run_jobs(const std::vector<run_job>& jobs, size_t parallel,
              const std::function<void(size_t, run_outcome&&)>& done) {
    platform::set_child_body(run_child);
    if (parallel < 1) parallel = 1;
    if (parallel > platform::max_children()) parallel = platform::max_children();
    std::vector<live_run> live;
    size_t next = 0;
    while (next < jobs.size() || !live.empty()) {
        while (next < jobs.size() && live.size() < parallel) {
            live_run r;
            r.job = next;
            run_outcome failed;
            if (start(jobs[next], r, failed))
                live.push_back(r);
            else
                done(next, std::move(failed));
            next++;
        }
        if (live.empty()) continue;
        int64_t wait = -1;
        const int64_t now = now_ms();
        for (const live_run& r : live)
            if (r.deadline >= 0) {
                const int64_t left = r.deadline > now ? r.deadline - now : 0;
                wait = wait < 0 || left < wait ? left : wait;
            }
        std::vector<platform::child_process*> children;
        for (const live_run& r : live)
            children.push_back(r.child);
        platform::child_end end;
        const int which = platform::wait_any(children.data(), children.size(), wait, &end);
        if (which >= 0) {
            live_run r = live[static_cast<size_t>(which)];
            live.erase(live.begin() + which);
            done(r.job, finish(jobs[r.job], r, end, false));
            continue;
        }
        if (which == platform::wait_failed) {
            // Nothing tells when these children end: each is ended and told as trouble,
            // rather than waited for without end.
            for (live_run& r : live) {
                platform::end_child(r.child);
                run_outcome o;
                o.kind = run_outcome::trouble;
                o.message = "cannot wait for the model's process; it was ended";
                o.seconds = static_cast<double>(now_ms() - r.started) / 1000.0;
                release(r);
                done(r.job, std::move(o));
            }
            live.clear();
            continue;
        }
        // The earliest deadline passed: end every child past its own.
        const int64_t later = now_ms();
        for (size_t i = 0; i < live.size();) {
            if (live[i].deadline >= 0 && live[i].deadline <= later) {
                live_run r = live[i];
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
                platform::end_child(r.child);
                done(r.job, finish(jobs[r.job], r, platform::child_end{}, true));
            } else {
                i++;
            }
        }
    }
}

} // namespace vtool
