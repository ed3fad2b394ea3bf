// Resizing an ellipse about its centre until a distance to a point or line holds. The changes of the two
// radii go into the offsets of the transform.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

// Scale both radii alike.
readiness ellipse_resize_to_point(const pair_problem& distance, transform& motion);
readiness ellipse_resize_to_line(const pair_problem& distance, transform& motion);
// Change only the radius that points at the given geometry.
readiness ellipse_axis_resize_to_point(const pair_problem& distance, transform& motion);
readiness ellipse_axis_resize_to_line(const pair_problem& distance, transform& motion);

// First move the centre onto concentric.given, and for the last two turn to the angle; then resize.
readiness ellipse_move_and_resize(const pair_problem& concentric, const pair_problem& distance,
                                  transform& motion);
readiness ellipse_move_and_axis_resize(const pair_problem& concentric, const pair_problem& distance,
                                       transform& motion);
readiness ellipse_turn_move_and_resize(const pair_problem& concentric, const pair_problem& distance,
                                       const pair_problem& angle, transform& motion);
readiness ellipse_turn_move_and_axis_resize(const pair_problem& concentric, const pair_problem& distance,
                                            const pair_problem& angle, transform& motion);

// Moves and resizes `ellipse` itself onto `target`, in the sense that pair_record_chirality stored.
readiness ellipse_make_identical(internal_geometry& ellipse, const internal_geometry& target,
                                 const dimension_data* dimension);
void pair_record_chirality(const pair_problem& pair);

} // namespace rkn
