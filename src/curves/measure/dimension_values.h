// The value that a dimension has in the present geometry, and the value that an equation must reach.
// `signs` is always the constraint's sign code.
#pragma once

#include "curves/pairs/pair_problem.h"
#include "graph/constraints/d_type.h"

namespace rkn {

struct measured_value {
    double value = 0.0;
    bool found = false;
};

// The signed distance. When `expected` can be realised in the present geometry it is the answer.
measured_value measure_value(const internal_geometry& first, const internal_geometry& second,
                             dimension_data& dimension, sign_code signs,
                             std::optional<double> expected = std::nullopt);

// The unsigned distance of a pair, negative when it cannot be measured; its `value` is not read.
double measure_pair_general(const pair_problem& pair);
// That distance is the dimension's current value, or with `absolute` its magnitude.
bool distance_holds(const pair_problem& pair, bool absolute = false);

// The point lies at one end of a bounded curve.
bool point_at_curve_end(const internal_geometry& point, const internal_geometry& curve);

// The angle or distance to reach, circles taken by their centres. `found` is false when the value does not
// fit the sign code.
measured_value dimension_target_value(sign_code signs, const internal_geometry& first,
                                      const internal_geometry& second, const dimension_data& dimension);

// The radius that a radius, major-radius or minor-radius dimension measures.
std::optional<double> radius_dimension_value(d_type type, const internal_geometry& geometry);

// A dimension to the rim of the placed circle, of radius r, puts its centre at r + s from the given
// geometry's point or line. These give s as it is now, and as the pair's value asks.
double signed_circle_offset(const pair_problem& rim);
double signed_radius_offset(const pair_problem& rim);

// The radius at which the pair's value holds when the centre is at `distance` from a given circle's centre.
double radius_from_centre_distance(const pair_problem& rim, double distance, double given_radius);

// The inverse: the value that holds between `circle` and a circle of `other_radius` at that distance.
double signed_radius_sum(const internal_geometry& circle, sign_code signs, bool first_end, double distance,
                         double other_radius = 0.0);

} // namespace rkn
