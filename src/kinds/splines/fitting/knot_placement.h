// The knots of a spline that its conditions define, and the first guess at its control points.
#pragma once

#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "foundation/resolutions.h"
#include "kinds/splines/fitting/spline_fit.h"

namespace rkn {

// Whether `later` lies beyond `parameter` by more than rounding.
inline bool parameter_exceeds(double later, double parameter) {
    return later - parameter > (std::abs(parameter) + 1) * res_epsilon;
}

// One parameter for each control point that the conditions determine: one for every two equations that
// they state at one place. The conditions are in order of parameter.
std::vector<double> defining_parameters(std::span<const fit_condition> conditions);

// `period_end` closes the period of a periodic spline.
std::vector<double> spline_place_knots(std::span<const fit_condition> conditions, int order,
                                       std::optional<double> period_end);

// Control points for the knots of `shape`, along the polygon of the point conditions. With fewer than two of
// those, along a straight line whose length is half of `extent`.
std::vector<vec2> spline_initial_control_points(const spline_shape& shape,
                                                std::span<const fit_condition> conditions, double period_end,
                                                double extent);

// Spaces the missing control points evenly between the known ones, and goes straight on beyond them.
std::vector<vec2> spline_fill_control_point_gaps(std::span<const std::optional<vec2>> known, double extent);

} // namespace rkn
