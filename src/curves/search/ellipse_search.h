// Feet of normals and parallel tangents on an ellipse or its offset, at the current position mode.
#pragma once

#include "geometry/curved/ellipse_terms.h"
#include "geometry/relations/distances.h"

#include <array>

namespace rkn {

// When the search fails, t is the best that it reached.
struct ellipse_foot {
    double t = 0.0;
    bool found = false;
};

// A foot of the normal from `point`: the one that `start` leads to, the one in the direction of `towards`
// or of the point itself from the centre, or the one that a careful start makes the nearest.
ellipse_foot ellipse_foot_from_start(vec2 point, double start, const internal_geometry& ellipse);
ellipse_foot ellipse_foot_from_direction(vec2 point, vec2 towards, const internal_geometry& ellipse);
ellipse_foot ellipse_foot_parameter(vec2 point, const internal_geometry& ellipse);
ellipse_foot ellipse_foot_search(vec2 point, const internal_geometry& ellipse);

// These three go by ellipse_foot_parameter.
closest_point ellipse_nearest_point(vec2 point, const internal_geometry& ellipse);
double ellipse_point_distance(vec2 point, const internal_geometry& ellipse);
double ellipse_signed_distance(vec2 point, const internal_geometry& ellipse); // positive outside

// Where the tangent is parallel to a line, on the branch nearer to it: of a whole ellipse, by sampling any
// curve, and by whichever of the two suits the ellipse.
double ellipse_parallel_tangent_nearer(vec2 point, vec2 direction, const internal_geometry& ellipse);
double curve_parallel_tangent_sampled(vec2 point, vec2 direction, const internal_geometry& curve);
double ellipse_parallel_tangent_search(vec2 point, vec2 direction, const internal_geometry& ellipse);

// The two parameters at which a line cuts a whole ellipse; equal at a tangency.
std::optional<std::array<double, 2>> ellipse_line_intersections(const internal_geometry& ellipse, vec2 point,
                                                                vec2 direction);
// The one of them that is nearer to `reference`.
std::optional<double> ellipse_line_intersection_near(const internal_geometry& ellipse, vec2 point,
                                                     vec2 direction, vec2 reference);

// The nearest point of the offset of an ellipse.
closest_point offset_closest_point(vec2 point, const internal_geometry& offset);

} // namespace rkn
