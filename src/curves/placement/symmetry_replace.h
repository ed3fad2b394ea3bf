// Re-placement of a symmetric member, or of an axis, that a second constraint helps to hold.
//
// In a member's record `given` is its partner and `auxiliary` the axis; in an axis's record they are the
// two members.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

// Where a geometry stands against a line: a point's signed distance; for a line, how far along it crosses,
// or its signed distance when it does not.
double signed_offset_from_line(const internal_geometry& geometry, const internal_geometry& line);

readiness replace_member_at_distance(const pair_problem& member, const pair_problem& distance, int code,
                                     transform& motion);
// For a line whose symmetry gives only the point where it meets the axis.
readiness replace_member_at_distance_positional(const pair_problem& member, const pair_problem& distance,
                                                int code, transform& motion);
readiness replace_member_at_angle(const pair_problem& member, const pair_problem& angle, transform& motion);

// A member of two symmetries.
readiness replace_member_pair_points(const pair_problem& a, const pair_problem& b, int code,
                                     transform& motion);
readiness replace_member_pair_mixed(const pair_problem& angular, const pair_problem& other,
                                    transform& motion);

readiness replace_axis_at_distance(const pair_problem& axis, const pair_problem& distance, transform& motion);
readiness replace_axis_at_angle(const pair_problem& axis, const pair_problem& angle, transform& motion);

} // namespace rkn
