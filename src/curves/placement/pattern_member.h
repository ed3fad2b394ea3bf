// Re-placement of a pattern member onto the image of its partner.
//
// In a record `placed` is the member, `given` its partner, `auxiliary` the pattern geometry, and the
// dimension, which knows how many steps lie between the two, that of the patterned constraint.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

// How many steps lead from one member of a patterned constraint to the other; 0 for strangers.
int pattern_steps_between(const dimension_data* dimension, const internal_geometry& from,
                          const internal_geometry& to);

// The whole motion, by the kinds of member and pattern.
readiness replace_pattern_member(const pair_problem& member, transform& motion);

// Its parts: the turn of a member about its own point, and the translation onto the image.
bool circular_pattern_rotation(const pair_problem& member, transform& motion);
bool circular_pattern_step_transform(const pair_problem& member, transform& motion);
bool linear_pattern_step_transform(const pair_problem& member, transform& motion);

// A member whose direction and position come from different constraints.
readiness replace_pattern_member_direction_position(const pair_problem& direction,
                                                    const pair_problem& position, transform& motion);
readiness replace_pattern_member_with_angle(const pair_problem& member, const pair_problem& angle,
                                            transform& motion);
readiness replace_pattern_member_at_distance(const pair_problem& member, const pair_problem& distance,
                                             transform& motion);

// Carry `geometry` itself along the pattern.
void rotate_by_pattern_steps(internal_geometry& geometry, const internal_geometry& pattern, int steps);
void translate_by_pattern_steps(internal_geometry& geometry, const internal_geometry& pattern, int steps);

} // namespace rkn
