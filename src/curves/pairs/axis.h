// Placement of the axis of a symmetry between its two known members.
//
// In a record, `placed` is the axis, `given` the first member and `auxiliary` the second. The dimension
// keeps the members' alignment, which picks the bisector, and a configuration code, which picks its sense.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

struct straight_line {
    vec2 point;
    vec2 direction;
};

// The line in which two points, or two lines, mirror each other. Of the bisectors of two crossing lines
// side 1 takes the one along the difference of their directions, any other side the one along the sum.
straight_line symmetry_line_of_pair(const internal_geometry& a, const internal_geometry& b, unsigned side);
// The same for a place that must lie on it. Two lines that cross farther out than the model reaches are
// parallel for it, as they are within its size: the line that keeps the place's side would run through that
// far crossing and carry the place out there.
straight_line symmetry_line_within_model(const internal_geometry& a, const internal_geometry& b,
                                         unsigned side);

// Store the sense of the axis between two lines, or between two points, as the configuration code.
void capture_axis_direction_code(const pair_problem& axis);
void capture_axis_normal_code(const pair_problem& axis);

readiness place_axis_between_lines(const pair_problem& axis, transform& motion);
readiness place_axis_between_points(const pair_problem& axis, transform& motion);
// Placed only when the curves really mirror each other in the result.
readiness place_axis_between_curves(const pair_problem& axis, transform& motion);

// The two halves of the motion, by the members' kind. The translation expects the axis already turned.
void axis_rotation_by_kind(const internal_geometry& axis, const internal_geometry& first,
                           const internal_geometry& second, unsigned alignment, transform& motion);
void axis_translation_by_kind(const internal_geometry& axis, const internal_geometry& first,
                              const internal_geometry& second, transform& motion);

} // namespace rkn
