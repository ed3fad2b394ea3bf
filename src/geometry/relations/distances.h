// Distances and nearest points in closed form, where the geometries are now.
#pragma once

#include "geometry/internal_geometry.h"

namespace rkn {

// Positive on the right of the line as its direction runs; the size is the point's distance from it.
inline double signed_distance_from_line(vec2 point, const internal_geometry& line) {
    return cross(point - line.line_point(), line.line_direction());
}
vec2 point_foot_on_line(vec2 point, const internal_geometry& line);
vec2 point_on_circle_towards(vec2 point, const internal_geometry& circle);

// Unsigned. For points, lines, circles, ellipses and their offsets; other curves need a search from a start.
std::optional<double> measured_distance_to_g(vec2 point, const internal_geometry& g);
// The same, but 0 for a kind that cannot be measured.
double point_distance_to_g(vec2 point, const internal_geometry& g);

// When a search fails the point is the best it reached; (0, 0) for a kind that cannot be measured.
struct closest_point {
    vec2 point{};
    bool found = false;
};
closest_point g_closest_point(vec2 point, const internal_geometry& g);

// Nothing unless the two are parallel.
std::optional<double> parallel_lines_distance(const internal_geometry& a, const internal_geometry& b);
// Nothing when they are.
std::optional<vec2> line_line_intersection(const internal_geometry& a, const internal_geometry& b);

// One point on each of two geometries, in the order in which they were given.
struct point_pair {
    vec2 first{1.0, 0.0};
    vec2 second{};
    bool found = false;
};

// The points at which the distance between the two is least; `first` leads where the choice is open.
point_pair g_nearest_points(const internal_geometry& first, const internal_geometry& second);
bool geometries_touch(const internal_geometry& a, const internal_geometry& b,
                      double tolerance = res_linear());

// The common points of a circle and a circle or a line: none, one at a tangency, or two.
struct crossing_points {
    int count = 0;
    vec2 points[2];
    vec2 middle{};
    vec2 second_side{}; // points from the first towards the second

    // The one on the same side as `start`; the first when it is on neither.
    vec2 on_side_of(vec2 start) const;
};
crossing_points circle_circle_intersection(const internal_geometry& a, const internal_geometry& b);
crossing_points circle_line_intersection(const internal_geometry& circle, const internal_geometry& line);

} // namespace rkn
