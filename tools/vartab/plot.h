// Plots of `vartab run` as SVG (plot_svg.cpp): series of values against one x axis, with ticks
// on both axes, axis labels with units where known, a legend and one colour per series; a
// value that is NaN (or infinite, or missing) leaves a gap in its line. Every point is also a
// marker that carries its values as the CSV of the same run prints them (data-x, data-y) and
// as a tooltip.
#ifndef ORCARUTL_TOOLS_VARTAB_PLOT_H
#define ORCARUTL_TOOLS_VARTAB_PLOT_H

#include <iosfwd>
#include <string>
#include <vector>

namespace vtool {

struct plot_series {
    std::string label;
    std::vector<double> y;          // one per x; NaN: no value
    std::vector<std::string> y_text; // as the CSV prints them
};

struct plot_data {
    std::string title;
    std::string x_label, y_label;
    std::vector<double> x;
    std::vector<std::string> x_text;
    std::vector<plot_series> series;
};

void write_svg(std::ostream& out, const plot_data& plot);

// Whether a variable's path is the one a name selects: the path itself, the path without its
// element numbers (TSEG for TSEG(2), PRODUCT.X for PRODUCT.X(0)) or its last member's name
// (TOUT for PRODUCT.TOUT, X for PRODUCT.X(1)), as the model's by-name calls name it.
bool path_is_named(const std::string& path, const std::string& name);
// The unit of a path from the block file's units (by the names path_is_named takes), or "".
std::string unit_of(const std::vector<std::pair<std::string, std::string>>& units,
                    const std::string& path);

} // namespace vtool

#endif
