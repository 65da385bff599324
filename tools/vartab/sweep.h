// Sweeps of `vartab run` and `vartab test`: an input varied over a range or a list of values,
// the model run from a fresh block at each point; two sweeps make a grid (sweep.cpp).
#ifndef ORCARUTL_TOOLS_VARTAB_SWEEP_H
#define ORCARUTL_TOOLS_VARTAB_SWEEP_H

#include "tools/vartab/run.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vtool {

struct sweep_axis {
    std::string name;
    int32_t element = 1; // as the model's calls count, from 1
    std::vector<double> values;
    std::string origin; // for messages: "--sweep FEED_T=300:400:21"
};

// The most points of a run's sweeps together.
constexpr size_t max_sweep_points = 10000;

// Parses NAME[(ELEMENT)]=FROM:TO:POINTS (POINTS evenly spaced values from FROM to TO, both
// included) or NAME[(ELEMENT)]=V1,V2,...; throws failure "ORIGIN: what is wrong".
sweep_axis parse_sweep(const sweep_text& text);
// The points of the axes: each a value index per axis, the first axis varying slowest. One
// point of no values when there are no axes. Throws failure beyond max_sweep_points.
std::vector<std::vector<size_t>> sweep_points(const std::vector<sweep_axis>& axes);
// The value of one axis at a point, as a block file would give it.
block_value sweep_value(const sweep_axis& axis, size_t index);
// "FEED_T=310" and, for more axes, "FEED_T=310, FEED_P=5".
std::string point_text(const std::vector<sweep_axis>& axes, const std::vector<size_t>& point);

} // namespace vtool

#endif
