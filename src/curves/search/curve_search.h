// The searches between a curve and another geometry. Each starts from given parameters and, when it has a
// `record`, takes the solve mode and the dimension from it and leaves the solver's outcome there.
#pragma once

#include "curves/solve/curve_solution.h"
#include "geometry/relations/pair_positions.h"

namespace rkn {

// When nothing is found, the point is the one given and t the start.
struct curve_point {
    bool found = false;
    double t = 0.0;
    vec2 point{};
    explicit operator bool() const { return found; }
};

// Whether the curve, whose derivative at t is `derivative`, stands still at t or within a sliver of its
// parameter range of it: a search that starts there starts at the tip, as far as its steps can tell.
bool stands_still_within_sliver(const internal_geometry& curve, double t, vec2 derivative);

// The foot of the perpendicular from `point`.
curve_point point_curve_parameter(vec2 point, double start, const internal_geometry& curve,
                                  curve_solution* record = nullptr);
// Where the tangent is parallel to `direction`. Without a record it tries other starts too.
curve_point tangent_direction_parameter(vec2 point, vec2 direction, double start,
                                        const internal_geometry& curve, curve_solution* record = nullptr);

// The curve cases of the searches in pair_positions.h.
bool curve_intersection_near(search_end curve, search_end other);
bool curve_distance_pair(search_end curve, search_end other, curve_solution* record = nullptr);
bool curve_normal_positions(search_end curve, search_end other, curve_solution* record = nullptr);

struct curve_parameter_pair {
    bool found = false;
    double t1 = 0.0;
    double t2 = 0.0;
    explicit operator bool() const { return found; }
};

// Where two curves have a common normal. When one runs out first, nothing is found, but the parameters are
// that end and its foot on the other curve.
curve_parameter_pair curve_pair_extreme_distance(const internal_geometry& first,
                                                 const internal_geometry& second, double start1,
                                                 double start2, curve_solution* record = nullptr);

// The closest of all the pairs at which a normal of one touches the other.
bool nearest_extreme_distance_pair(const internal_geometry& first, const internal_geometry& second,
                                   position_record& on_first, position_record& on_second);

} // namespace rkn
