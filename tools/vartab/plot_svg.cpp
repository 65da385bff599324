// The SVG of a plot: a frame with ticks at round numbers (1, 2 or 5 times a power of ten) that
// enclose the data, grid lines, the axis labels, the series as lines broken at missing values
// with a marker at each value, and the legend beside the frame.
#include "tools/vartab/plot.h"
#include "tools/vartab/value_text.h"
#include "tools/vartab/xml_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <utility>

namespace vtool {

namespace {

// Colours that stay apart on screen and in print; series beyond them are dashed.
const char* const palette[] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f",
                               "#edc948", "#b07aa1", "#ff9da7", "#9c755f", "#7f7f7f"};
constexpr size_t palette_size = sizeof palette / sizeof palette[0];

// Pixel positions from the top left corner. The 80 left of the frame hold the y tick labels, which
// end at 71, and the turned axis label at 18. The legend begins at 80 + 520 + 24 = 624.
constexpr double width = 860, left = 80, top = 46, plot_width = 520, plot_height = 360;
constexpr double legend_x = left + plot_width + 24, legend_row = 18;
constexpr size_t label_room = 32;

std::string num(double v) {
    return fixed_text(v, 2);
}

// Ticks at (first + i) * step for i = 0 .. count. Positions are taken from v / step, so that no
// difference of two values can overflow, also for values near the largest doubles.
struct axis {
    // first is counted in steps, not in data units: 15 with a step of 20 stands for 300.
    double first = 0, step = 1;
    int count = 1;
    std::vector<double> ticks;
    // With first 15, step 20 and count 5, the value 340 gives (17 - 15) / 5 = 0.4.
    double at(double v) const { return (v / step - first) / count; } // 0 to 1 across the frame
};

// Round ticks that enclose [low, high]: about six of them. Values that are all the same, or
// that differ only beyond the ten digits a tick's label shows, get a frame around them: round
// steps that small cannot be counted in doubles (nor told apart by their labels).
axis make_axis(double low, double high) {
    axis a;
    // Negated so that NaN fails it too; it also catches the reversed infinities that range_of
    // returns for no finite values. The axis then runs from 0 to 1.
    if (!(low <= high)) low = 0, high = 1;
    const double scale = std::max(std::fabs(low), std::fabs(high));
    // The halves are subtracted because high - low would overflow for, say, -1.7e308 and 1.7e308.
    if (high / 2 - low / 2 <= scale * 0.5e-8) {
        const double mid = low / 2 + high / 2;
        // All zeros give -1 to 1; all 300 give 285 to 315. The zero case needs its own pad, as 5 %
        // of it would leave no span to take a logarithm of.
        const double pad = mid == 0 ? 1 : std::fabs(mid) * 0.05;
        low = mid - pad, high = mid + pad;
    }
    // For 300 to 400: raw is 20, power 10 and f 2, so the step is 20, first 15 and count 5, with
    // ticks 300, 320, ... 400.
    const double raw = (high / 2 - low / 2) / 2.5; // a fifth of the span
    const double power = std::pow(10, std::floor(std::log10(raw)));
    const double f = raw / power;
    a.step = (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * power;
    a.first = std::floor(low / a.step);
    // Rounding low down and high up to whole steps keeps every value inside the frame. For 285 to
    // 315 the step is 10, so the ticks run from 280 to 320.
    a.count = static_cast<int>(std::ceil(high / a.step) - a.first);
    // at() and the tick positions divide by count, so it must not be 0.
    if (a.count < 1) a.count = 1;
    // Each tick is multiplied out from its index, so rounding errors do not add up along the axis.
    // There are count + 1 ticks, both ends included.
    for (int i = 0; i <= a.count; i++)
        a.ticks.push_back((a.first + i) * a.step);
    return a;
}

std::string tick_text(double v, double step) {
    if (std::fabs(v) < step * 1e-9) v = 0; // not -0 or 1e-17
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

std::pair<double, double> range_of(const std::vector<double>& values) {
    // Starting reversed lets the first finite value set both ends, and leaves low above high when
    // there is none.
    double low = INFINITY, high = -INFINITY;
    for (double v : values)
        if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
    return {low, high};
}

std::string shortened(const std::string& s) {
    // A label of 33 characters becomes its first 29 and three dots, 32 again. Only the legend
    // shortens; data-label and the tooltips carry the full label.
    return s.size() <= label_room ? s : s.substr(0, label_room - 3) + "...";
}

} // namespace

void write_svg(std::ostream& out, const plot_data& p) {
    // All series share one y axis, so its range is taken over all their values together.
    std::vector<double> all_y;
    for (const plot_series& s : p.series)
        all_y.insert(all_y.end(), s.y.begin(), s.y.end());
    const auto [xlow, xhigh] = range_of(p.x);
    const auto [ylow, yhigh] = range_of(all_y);
    const axis xa = make_axis(xlow, xhigh), ya = make_axis(ylow, yhigh);
    // The legend sets the height only from 24 series on: 56 + 24 * 18 = 488 is more than the 476
    // that the frame and its labels take.
    const double height =
        std::max(top + plot_height + 70, top + 10 + legend_row * static_cast<double>(p.series.size()));
    const auto px = [&](double x) { return left + xa.at(x) * plot_width; };
    // SVG counts y downwards, so the share of the axis is taken off the bottom edge of the frame.
    const auto py = [&](double y) { return top + plot_height - ya.at(y) * plot_height; };
    // Placed by index rather than by value, so the first and last ticks fall exactly on the
    // frame's edges.
    const auto tick_x = [&](size_t i) {
        return left + static_cast<double>(i) / xa.count * plot_width;
    };
    const auto tick_y = [&](size_t i) {
        return top + plot_height - static_cast<double>(i) / ya.count * plot_height;
    };

    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(width) << "\" height=\""
        << num(height) << "\" viewBox=\"0 0 " << num(width) << ' ' << num(height)
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    out << "<title>" << xml_text(p.title) << "</title>\n";
    out << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    out << "<text x=\"" << num(left + plot_width / 2) << "\" y=\"24\" text-anchor=\"middle\" "
        << "font-size=\"15\">" << xml_text(p.title) << "</text>\n";

    out << "<g class=\"axes\" stroke=\"#999\" stroke-width=\"1\">\n";
    for (size_t i = 0; i < xa.ticks.size(); i++)
        out << "<line class=\"x-tick\" data-value=\"" << tick_text(xa.ticks[i], xa.step)
            << "\" x1=\"" << num(tick_x(i)) << "\" y1=\"" << num(top) << "\" x2=\""
            << num(tick_x(i)) << "\" y2=\""
            << num(top + plot_height + 5) << "\" stroke=\"#e4e4e4\"/>\n";
    for (size_t i = 0; i < ya.ticks.size(); i++)
        out << "<line class=\"y-tick\" data-value=\"" << tick_text(ya.ticks[i], ya.step)
            << "\" x1=\"" << num(left - 5) << "\" y1=\"" << num(tick_y(i)) << "\" x2=\""
            << num(left + plot_width) << "\" y2=\"" << num(tick_y(i))
            << "\" stroke=\"#e4e4e4\"/>\n";
    // Drawn after the grid lines, so the frame's darker stroke covers the pale ones along its
    // edges.
    out << "<rect x=\"" << num(left) << "\" y=\"" << num(top) << "\" width=\"" << num(plot_width)
        << "\" height=\"" << num(plot_height) << "\" fill=\"none\"/>\n";
    out << "</g>\n<g class=\"tick-labels\" fill=\"#333\">\n";
    for (size_t i = 0; i < xa.ticks.size(); i++)
        out << "<text x=\"" << num(tick_x(i)) << "\" y=\"" << num(top + plot_height + 19)
            << "\" text-anchor=\"middle\">" << tick_text(xa.ticks[i], xa.step) << "</text>\n";
    // The 4 added to y lowers the baseline so that the text is centred on its tick.
    for (size_t i = 0; i < ya.ticks.size(); i++)
        out << "<text x=\"" << num(left - 9) << "\" y=\"" << num(tick_y(i) + 4)
            << "\" text-anchor=\"end\">" << tick_text(ya.ticks[i], ya.step) << "</text>\n";
    out << "<text class=\"x-label\" x=\"" << num(left + plot_width / 2) << "\" y=\""
        << num(top + plot_height + 44) << "\" text-anchor=\"middle\" font-size=\"13\">"
        << xml_text(p.x_label) << "</text>\n";
    // The translate comes first, so the text turns about its own anchor point and not about the
    // corner of the image.
    out << "<text class=\"y-label\" transform=\"translate(18 " << num(top + plot_height / 2)
        << ") rotate(-90)\" text-anchor=\"middle\" font-size=\"13\">" << xml_text(p.y_label)
        << "</text>\n</g>\n";

    for (size_t k = 0; k < p.series.size(); k++) {
        const plot_series& s = p.series[k];
        const char* colour = palette[k % palette_size];
        // Series 0 to 9 are solid, 10 to 19 take the dash "4 3" and 20 to 29 take "6 3", so a
        // repeated colour still differs by its line.
        const std::string dash =
            k < palette_size ? "" : " stroke-dasharray=\"" + std::to_string(2 + 2 * (k / palette_size)) + " 3\"";
        out << "<g class=\"series\" data-label=\"" << xml_text(s.label) << "\" stroke=\"" << colour
            << "\" fill=\"" << colour << "\">\n";
        std::string d;
        bool pen_down = false;
        // Stops at the shorter of the two lists; values missing at the end of a series are simply
        // not drawn.
        for (size_t i = 0; i < p.x.size() && i < s.y.size(); i++) {
            if (!std::isfinite(s.y[i]) || !std::isfinite(p.x[i])) {
                pen_down = false; // a gap
                continue;
            }
            // The values 1, 2, NaN, 3 give "M L M": a point after a gap starts a new piece. A
            // value alone between gaps gets a move without a line, so only its marker shows it.
            d += (pen_down ? " L" : (d.empty() ? "M" : " M")) + num(px(p.x[i])) + ' ' + num(py(s.y[i]));
            pen_down = true;
        }
        if (!d.empty())
            out << "<path d=\"" << d << "\" fill=\"none\" stroke-width=\"2\"" << dash << "/>\n";
        // A second pass, so that the markers lie on top of the line. It skips the same points as
        // the first, and needs x_text and y_text to be as long as the values they belong to.
        for (size_t i = 0; i < p.x.size() && i < s.y.size(); i++) {
            if (!std::isfinite(s.y[i]) || !std::isfinite(p.x[i])) continue;
            out << "<circle cx=\"" << num(px(p.x[i])) << "\" cy=\"" << num(py(s.y[i]))
                << "\" r=\"3\" data-x=\"" << xml_text(p.x_text[i]) << "\" data-y=\""
                << xml_text(s.y_text[i]) << "\"><title>" << xml_text(p.x_label) << ' '
                << xml_text(p.x_text[i]) << ", " << xml_text(s.label) << ' '
                << xml_text(s.y_text[i]) << "</title></circle>\n";
        }
        out << "</g>\n";
    }

    out << "<g class=\"legend\">\n";
    for (size_t k = 0; k < p.series.size(); k++) {
        // Rows start 8 below the frame's top edge and follow the order of the series, with the
        // same colour rule as the lines.
        const double y = top + 8 + legend_row * static_cast<double>(k);
        const char* colour = palette[k % palette_size];
        out << "<line x1=\"" << num(legend_x) << "\" y1=\"" << num(y) << "\" x2=\""
            << num(legend_x + 22) << "\" y2=\"" << num(y) << "\" stroke=\"" << colour
            << "\" stroke-width=\"2\"/>\n<text x=\"" << num(legend_x + 28) << "\" y=\""
            << num(y + 4) << "\">" << xml_text(shortened(p.series[k].label)) << "</text>\n";
    }
    out << "</g>\n</svg>\n";
}

namespace {

// The path without its element numbers: "PRODUCT.X(0)" -> "PRODUCT.X".
std::string without_elements(const std::string& path) {
    std::string out;
    int depth = 0;
    for (char c : path) {
        // The depth rises before the test and falls after it, so both brackets are dropped with
        // what they enclose: "A(1).B(2)" gives "A.B". A closing bracket without an opening one is
        // kept and cannot take the depth below 0.
        if (c == '(') depth++;
        if (depth == 0) out += c;
        if (c == ')' && depth > 0) depth--;
    }
    return out;
}

} // namespace

bool path_is_named(const std::string& path, const std::string& name) {
    if (path == name) return true;
    const std::string plain = without_elements(path);
    if (plain == name) return true;
    // Only the last member counts here: PRODUCT.X(1) is named by X, but not by X(1), since the
    // element numbers are already gone. One short name can thus select several paths.
    const size_t dot = plain.rfind('.');
    return dot != std::string::npos && plain.substr(dot + 1) == name;
}

std::string unit_of(const std::vector<std::pair<std::string, std::string>>& units,
                    const std::string& path) {
    // The first match in the list wins, so an entry X placed before PRODUCT.X also decides the
    // unit of PRODUCT.X.
    for (const auto& [name, unit] : units)
        if (path_is_named(path, name)) return unit;
    return "";
}

} // namespace vtool
