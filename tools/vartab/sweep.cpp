// Sweeps of `vartab run` and `vartab test` (sweep.h): a range or a list of values read, and the
// points of one sweep or of a grid of two.
#include "tools/vartab/sweep.h"
#include "tools/vartab/value_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vtool {

namespace {

// Reads the text of a sweep into an axis of numbers and combines axes into points. parse_sweep
// makes the values, sweep_points numbers their combinations, and sweep_value and point_text turn
// an index back into a block value or a label. A point holds indexes, not values, so it has
// meaning only with the axes it was made from, in the same order.
constexpr int32_t max_axis_points = 10000;

// Accepts the text only if strtod uses all of it. Blanks are refused first because strtod skips
// leading ones, and the last test turns away "inf" and "nan", which strtod reads.
bool read_number(const std::string& text, double& v) {
    if (text.empty() || text.find_first_of(" \t") != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtod(text.c_str(), &end);
    return *end == '\0' && errno == 0 && std::isfinite(v);
}

// Point i of n from `from` to `to`: the ends exactly, and between them a value that stays finite
// when the span times i is beyond the largest double (0:1e308), or the span itself is
// (-1e308:1e308), where from + (to - from) * t would give infinities and, at the first point,
// NaN.
double axis_point(double from, double to, int32_t i, int32_t n) {
    // Returned as given, so rounding cannot move the last point off the end of the range.
    if (i == n - 1) return to;
    const double span = to - from;
    // The usual case: 300:400:21 gives 300 + 100 * 1 / 20 = 305 at i = 1.
    if (std::isfinite(span * i)) return from + span * i / (n - 1);
    const double t = static_cast<double>(i) / (n - 1);
    if (std::isfinite(span)) return from + span * t;
    // Halving before subtracting keeps the span finite. For -1e308:1e308:3 at i = 1, half is 5e307
    // and the sum goes from -1e308 to -5e307 to 0. Adding the two halves to each other first could
    // overflow near the end of the range.
    const double half = (to / 2 - from / 2) * t;
    return (from + half) + half;
}

} // namespace

sweep_axis parse_sweep(const sweep_text& t) {
    sweep_axis a;
    a.origin = t.where == "--sweep" ? "--sweep " + t.text : t.where + ": sweep " + t.text;
    const auto fail = [&](const std::string& what) { throw failure(a.origin + ": " + what); };
    const size_t eq = t.text.find('=');
    if (eq == std::string::npos || eq == 0)
        fail("expected NAME=FROM:TO:POINTS, NAME=V1,V2,... or NAME(ELEMENT)=...");
    std::string name = t.text.substr(0, eq);
    const std::string values = t.text.substr(eq + 1);
    const size_t open = name.find('(');
    if (open != std::string::npos) {
        const std::string element = name.substr(open + 1);
        char* end = nullptr;
        const long e = std::strtol(element.c_str(), &end, 10);
        // The first character must be a digit because strtol would also take blanks or a sign. The
        // rest after the number must be just ")", so F(2)x=1 is refused.
        if (element.empty() || element.front() < '0' || element.front() > '9' ||
            std::string(end) != ")" || e < 1 || e > max_count)
            fail("the element must be a whole number from 1 to " + std::to_string(max_count) +
                 " in parentheses");
        a.element = static_cast<int32_t>(e);
        name = name.substr(0, open);
    }
    if (name.empty() || name.size() > 255) fail("a variable name of 1 to 255 characters is needed");
    a.name = name;
    const size_t colon = values.find(':');
    // One colon anywhere selects the range form. A third colon ends up in the POINTS text, where
    // read_number refuses it.
    if (colon != std::string::npos) {
        const size_t second = values.find(':', colon + 1);
        double from = 0, to = 0, points = 0;
        if (second == std::string::npos || !read_number(values.substr(0, colon), from) ||
            !read_number(values.substr(colon + 1, second - colon - 1), to) ||
            !read_number(values.substr(second + 1), points))
            fail("expected FROM:TO:POINTS, three numbers");
        // Checked while still a double, so the cast to int32_t below is in range and exact.
        if (points < 2 || points > max_axis_points || std::floor(points) != points)
            fail("POINTS must be a whole number from 2 to " + std::to_string(max_axis_points));
        const int32_t n = static_cast<int32_t>(points);
        for (int32_t i = 0; i < n; i++)
            a.values.push_back(axis_point(from, to, i, n));
        return a;
    }
    size_t at = 0;
    // Includes at == size, so that "1,2," yields an empty last item and fails, as does "NAME="
    // with nothing after it. A list therefore has at least one value.
    while (at <= values.size()) {
        const size_t comma = values.find(',', at);
        const std::string item =
            values.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        double v = 0;
        if (!read_number(item, v)) fail("\"" + item + "\" is not a number");
        a.values.push_back(v);
        if (a.values.size() > static_cast<size_t>(max_axis_points))
            fail("more than " + std::to_string(max_axis_points) + " values");
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return a;
}

std::vector<std::vector<size_t>> sweep_points(const std::vector<sweep_axis>& axes) {
    size_t total = 1;
    for (const sweep_axis& a : axes) {
        total *= a.values.size();
        // Tested after each factor, so the product is stopped before it can grow far enough to
        // overflow.
        if (total > max_sweep_points)
            throw failure(a.origin + ": the sweeps make more than " +
                          std::to_string(max_sweep_points) + " points");
    }
    std::vector<std::vector<size_t>> points;
    std::vector<size_t> at(axes.size(), 0);
    for (size_t n = 0; n < total; n++) {
        points.push_back(at);
        // Counts up like an odometer from the last axis: an index that reaches its end returns to
        // 0 and carries to the axis before it. Axes of 2 and 3 values give 0 0, 0 1, 0 2, 1 0, 1
        // 1, 1 2.
        for (size_t k = axes.size(); k-- > 0;) {
            if (++at[k] < axes[k].values.size()) break;
            at[k] = 0;
        }
    }
    return points;
}

block_value sweep_value(const sweep_axis& axis, size_t index) {
    block_value v;
    v.name = axis.name;
    v.element = axis.element;
    v.origin = axis.origin;
    const double x = axis.values[index];
    v.value.kind = json_value::number;
    v.value.number_value = x;
    // Below 1e15 a double holds every whole number exactly. So 300 is integral and 2.5 is not, and
    // a larger whole number is treated as a real.
    v.value.integral = std::floor(x) == x && std::fabs(x) < 1e15;
    v.value.text = v.value.integral ? fixed_text(x, 0) : real_text(x);
    return v;
}

std::string point_text(const std::vector<sweep_axis>& axes, const std::vector<size_t>& point) {
    std::string s;
    for (size_t k = 0; k < axes.size(); k++) {
        if (k) s += ", ";
        s += axes[k].name;
        if (axes[k].element != 1) s += "(" + std::to_string(axes[k].element) + ")";
        s += "=" + sweep_value(axes[k], point[k]).value.text;
    }
    return s;
}

} // namespace vtool
