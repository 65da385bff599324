// The plan of a model's runs (run_plan.h): the command line, the block file's "run" member and
// the defaults merged, and the library and model found.
#include "tools/vartab/run_plan.h"
#include "platform/paths.h"
#include "platform/shared_library.h"

#include <cmath>

#ifndef ORCARUTL_LIBDIR_FROM_BINDIR
#error "ORCARUTL_LIBDIR_FROM_BINDIR must be defined by the build"
#endif

namespace vtool {

// A named library wins over `production` and is not searched for. Otherwise the places are tried
// in the order library_places gives, and the first that is a regular file is taken.
library_choice find_library(bool production, const std::string& library) {
    if (!library.empty()) {
        require_readable(library);
        return {library, library_named};
    }
    const std::vector<std::string> places = platform::library_places(
        !production, platform::program_directory(), ORCARUTL_LIBDIR_FROM_BINDIR);
    for (const std::string& p : places)
        if (platform::regular_file_exists(p)) return {p, production ? library_production : library_diagnostic};
    std::string looked;
    // Joins the places as a sentence would: three of them read "A, B and C", a single one stands
    // alone.
    for (size_t i = 0; i < places.size(); i++)
        looked += (i == 0 ? "" : i + 1 == places.size() ? " and " : ", ") + places[i];
    throw failure(std::string("cannot find the ") + (production ? "production" : "diagnostic") +
                  " library " + platform::library_file_name + " (looked in " + looked +
                  "); name it with --library");
}

// Cuts after the last slash of either kind, so "lib/m.so" gives "m.so"; a path without one comes
// back whole, and one that ends in a slash gives an empty name.
std::string file_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

run_plan make_plan(const run_settings& first, const run_settings& second, const block_spec& block,
                   const std::string& block_file, const library_choice& library,
                   double default_timeout) {
    // Each setting is chosen by itself, so a routine from `first` can go with a time limit from
    // `second`.
    const auto pick = [](const auto& a, const auto& b, const auto& fallback) {
        return a ? *a : b ? *b : fallback;
    };
    run_plan p;
    child_request& r = p.request;
    r.library = library.path;
    p.library = library.kind;
    // Must come before the pick below, whose empty fallback is then never used.
    if (!first.model && !second.model)
        throw failure("no model to run: give MODEL, or \"model\" in the block file's \"run\"");
    r.model = pick(first.model, second.model, std::string());
    require_readable(r.model);
    r.config = pick(first.config, second.config, std::string("USRCFG"));
    r.registration = pick(first.registration, second.registration, std::string("USRREG"));
    // r.registration holds a name in either case, so only this flag tells a USRREG that was asked
    // for from the default.
    r.registration_given = first.registration || second.registration;
    r.routine = pick(first.routine, second.routine, std::string("USRRUN"));
    r.iterations = pick(first.iterations, second.iterations, int32_t{1});
    r.block_file = block_file;
    p.timeout = pick(first.timeout, second.timeout, default_timeout);
    // Sweeps are taken as a set, not merged: a single one in `first` drops all those of `second`.
    for (const sweep_text& s : first.sweeps.empty() ? second.sweeps : first.sweeps)
        p.sweeps.push_back(parse_sweep(s));
    if (p.sweeps.size() > 2)
        throw failure(p.sweeps[2].origin + ": at most two sweeps (a grid) are run at once");
    p.points = sweep_points(p.sweeps);
    // With 3 iterations, a value expected after call 3 is accepted and one after call 4 is refused
    // here, before anything runs.
    for (const expected_value& e : block.expect)
        if (e.call > r.iterations)
            throw failure(block.file + ":" + std::to_string(e.value.line) + ": \"" + e.name +
                          "\" is expected after call " + std::to_string(e.call) +
                          ", but the run makes " + std::to_string(r.iterations) +
                          (r.iterations == 1 ? " call" : " calls"));
    return p;
}

// Job i belongs to p.points[i]; keep the order, as the job's index is the way back to its point.
std::vector<run_job> plan_jobs(const run_plan& p, bool capture) {
    std::vector<run_job> jobs;
    for (const std::vector<size_t>& point : p.points) {
        run_job j;
        j.request = p.request;
        // point[k] is an index into the values of sweep k, not a value. Without sweeps the single
        // point is empty and the request goes out as it is.
        for (size_t k = 0; k < p.sweeps.size(); k++)
            j.request.overrides.push_back(sweep_value(p.sweeps[k], point[k]));
        j.timeout_seconds = p.timeout;
        // Rounded up, because 0 means no limit: 0.0004 seconds become 1 ms, where cutting the
        // fraction off would remove the limit.
        j.timeout_ms = p.timeout > 0 ? static_cast<int64_t>(std::ceil(p.timeout * 1000)) : 0;
        j.capture = capture;
        j.library = p.library;
        jobs.push_back(j);
    }
    return jobs;
}

} // namespace vtool
