// Re-placement of a pattern's own direction or centre, and step, from its members. A change of step goes
// into the transform's first offset.
//
// In a record `placed` is the pattern geometry, `given` the first member and `auxiliary` the second.
#pragma once

#include "curves/pairs/axis.h"

namespace rkn {

// From one pair of members. The "settled" forms are for a step that is already known.
readiness replace_linear_step_from_points(const pair_problem& pair, transform& motion);
readiness replace_linear_step_from_lines(const pair_problem& pair, transform& motion);
readiness replace_circular_centre_from_points(const pair_problem& pair, transform& motion);
readiness replace_circular_centre_from_lines(const pair_problem& pair, transform& motion);
readiness replace_circular_centre_from_curves(const pair_problem& pair, transform& motion);
readiness replace_circular_centre_settled(const pair_problem& pair, transform& motion);
readiness replace_circular_centre_settled_lines(const pair_problem& pair, transform& motion);

// Moves the centre so that `steps` of the pattern's present step carry `first` onto `second`.
readiness circular_centre_from_two_points(const internal_geometry& pattern, const internal_geometry& first,
                                          const internal_geometry& second, int steps, transform& motion);

// From one pair and a further constraint on the pattern, or from two pairs of lines.
readiness replace_pattern_step_with_angle(const pair_problem& pair, const pair_problem& angle,
                                          transform& motion);
readiness replace_pattern_step_concentric(const pair_problem& pair, const pair_problem& concentric,
                                          transform& motion);
readiness replace_pattern_step_at_distance(const pair_problem& pair, const pair_problem& distance, int code,
                                           transform& motion);
readiness replace_linear_step_from_two_pairs(const pair_problem& a, const pair_problem& b, transform& motion);
readiness replace_circular_step_from_two_pairs(const pair_problem& a, const pair_problem& b,
                                               transform& motion);

// The step that the pair shows as it stands. `closed` brings a negative step angle round by a full turn.
std::optional<double> linear_step_from_members(const pair_problem& pair);
std::optional<double> pattern_step_from_members(const pair_problem& pair, bool closed);

// The line on which the centre of a rotation from one line onto another lies. Side 2 reverses the second.
straight_line pattern_centre_line(unsigned side, const internal_geometry& first,
                                  const internal_geometry& second);

} // namespace rkn
