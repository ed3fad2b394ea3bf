// Relations that involve a third geometry or a second pair: mirror images, pattern instances, equal
// distances. A mirrored position may miss by twice the linear tolerance.
#pragma once

#include "geometry/internal_geometry.h"

namespace rkn {

vec2 point_mirror_in_line(vec2 point, const internal_geometry& axis);
vec2 mirror_vector_in_line(vec2 v, const internal_geometry& axis);

// The two halves of being symmetric: in direction (for points: joined at a right angle to the axis), and in
// distance from the axis.
bool symmetric_directions(const internal_geometry& a, const internal_geometry& b,
                          const internal_geometry& axis, double tolerance);
bool symmetric_positions(const internal_geometry& a, const internal_geometry& b,
                         const internal_geometry& axis, double tolerance);
bool is_mirror_image(const internal_geometry& a, const internal_geometry& b, const internal_geometry& axis,
                     double linear = res_linear(), double angular = res_angular());

// Whether b is `steps` steps of the pattern on from a: its two halves, and the whole with the sizes.
bool pattern_alignment_test(const internal_geometry& a, const internal_geometry& b,
                            const internal_geometry& pattern, int steps, double linear, double angular);
bool pattern_spacing_test(const internal_geometry& a, const internal_geometry& b,
                          const internal_geometry& pattern, int steps, double linear);
bool is_pattern_instance(const internal_geometry& a, const internal_geometry& b,
                         const internal_geometry& pattern, int steps, double linear = res_linear(),
                         double angular = res_angular());

// Whether a is as far from b as c is from d.
bool pair_distances_equal(const internal_geometry& a, const internal_geometry& b, const internal_geometry& c,
                          const internal_geometry& d, double linear = res_linear(),
                          double angular = res_angular());

// Two points or two lines, equally far from the reference's generic point.
bool equidistant_from_point(const internal_geometry& a, const internal_geometry& b,
                            const internal_geometry& reference, double tolerance);

} // namespace rkn
