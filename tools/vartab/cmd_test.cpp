// vartab test: every block file a case, run as `vartab run` runs it (with its sweep, every
// point), many at once. A case passes when every point ran and every expected value held; a
// case that cannot be read, crashes, overruns its time or ends its process is a failed case
// with its reason, never the end of the others. One line per case as it is decided, in the
// order of the files, then the summary.
#include "tools/report/texts.h"
#include "tools/vartab/commands.h"
#include "tools/vartab/run_jobs.h"
#include "tools/vartab/test_cases.h"

#include <chrono>
#include <iostream>
#include <sstream>

namespace vtool {

namespace {

// The time limit of a case that neither the case nor the command line limits.
constexpr double default_case_timeout = 60;
// The most of a case's output kept for the report.
constexpr size_t max_kept_output = 1 << 20;

// What a case's points came to.
void judge(test_case& c) {
    std::string first_reason;
    size_t mismatches = 0;
    for (size_t p = 0; p < c.points.size(); p++) {
        const point_outcome& x = c.points[p];
        c.seconds += x.outcome.seconds;
        if (c.output.size() < max_kept_output)
            c.output += x.outcome.output.substr(0, max_kept_output - c.output.size());
        const std::string where = c.plan.sweeps.empty()
                                      ? std::string()
                                      : "point " + std::to_string(p + 1) + " (" +
                                            point_text(c.plan.sweeps, c.plan.points[p]) + "): ";
        if (x.outcome.kind != run_outcome::ran) {
            c.details += where + x.outcome.message + '\n';
            if (c.verdict != test_case::error) {
                c.verdict = test_case::error;
                c.kind = outcome_word(x.outcome.kind);
                c.reason = where + x.outcome.message;
            }
            continue;
        }
        for (const expect_check& e : x.checks) {
            if (e.passed) continue;
            c.details += where + e.mismatch + '\n';
            if (mismatches++ == 0) first_reason = where + e.mismatch;
        }
    }
    if (c.verdict == test_case::error) return;
    if (mismatches > 0) {
        c.verdict = test_case::fail;
        c.kind = "expected values";
        c.reason = first_reason;
        if (mismatches > 1) c.reason += " (and " + std::to_string(mismatches - 1) + " more)";
    }
}

void print_case(const test_case& c) {
    static const char* const words[] = {"PASS ", "FAIL ", "ERROR"};
    std::cout << words[c.verdict] << ' ' << shown(c.file) << " (" << fixed_text(c.seconds, 2) << " s)";
    if (c.verdict != test_case::pass) std::cout << ": " << shown(c.reason);
    std::cout << '\n';
    std::cout.flush();
}

void print_summary(const std::vector<test_case>& cases, double seconds) {
    size_t passed = 0;
    std::vector<std::pair<std::string, size_t>> kinds;
    for (const test_case& c : cases) {
        if (c.verdict == test_case::pass) {
            passed++;
            continue;
        }
        bool counted = false;
        for (auto& [kind, n] : kinds)
            if (kind == c.kind) n++, counted = true;
        if (!counted) kinds.emplace_back(c.kind, 1);
    }
    std::cout << cases.size() << (cases.size() == 1 ? " case: " : " cases: ") << passed
              << " passed, " << cases.size() - passed << " failed";
    if (!kinds.empty()) {
        std::cout << " (";
        for (size_t k = 0; k < kinds.size(); k++)
            std::cout << (k ? ", " : "") << kinds[k].second << ' ' << kinds[k].first;
        std::cout << ')';
    }
    std::cout << " in " << fixed_text(seconds, 2) << " s\n";
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int run_tests(const test_options& o) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> files = case_files(o.files);
    const library_choice library = find_library(o.production, o.library);

    // Plan every case; one that cannot be planned is decided at once.
    std::vector<test_case> cases(files.size());
    std::vector<run_job> jobs;
    std::vector<std::pair<size_t, size_t>> job_of; // case, point
    std::vector<size_t> waiting(files.size(), 0);  // points not yet ended
    for (size_t i = 0; i < files.size(); i++) {
        test_case& c = cases[i];
        c.file = files[i];
        try {
            c.block = read_block_file(c.file);
            c.plan = make_plan(c.block.run, o.settings, c.block, c.file, library,
                               default_case_timeout);
            c.planned = true;
        } catch (const failure& e) {
            c.verdict = test_case::error;
            c.kind = "trouble";
            c.reason = e.what();
            c.details = c.reason + '\n';
            continue;
        }
        const std::vector<run_job> js = plan_jobs(c.plan, true);
        c.points.resize(js.size());
        waiting[i] = js.size();
        for (size_t p = 0; p < js.size(); p++) {
            jobs.push_back(js[p]);
            job_of.emplace_back(i, p);
        }
    }

    size_t told = 0;
    const auto tell_ready = [&] {
        while (told < cases.size() && waiting[told] == 0) {
            if (cases[told].planned) judge(cases[told]);
            if (!o.json) print_case(cases[told]);
            told++;
        }
    };
    tell_ready();
    run_jobs(jobs, o.jobs > 0 ? static_cast<size_t>(o.jobs) : default_parallel(),
             [&](size_t j, run_outcome&& x) {
                 const auto [i, p] = job_of[j];
                 point_outcome& point = cases[i].points[p];
                 point.outcome = std::move(x);
                 if (point.outcome.kind == run_outcome::ran)
                     point.checks = check_expected(cases[i].block, point.outcome.result);
                 waiting[i]--;
                 tell_ready();
             });
    const double seconds = seconds_since(start);

    if (o.json)
        write_test_json(std::cout, cases, seconds);
    else
        print_summary(cases, seconds);
    if (!o.junit.empty()) {
        std::ostringstream xml;
        write_junit(xml, cases, seconds);
        write_text_file(o.junit, xml.str());
    }
    for (const test_case& c : cases)
        if (c.verdict != test_case::pass) return exit_findings;
    return exit_ok;
}

} // namespace vtool
