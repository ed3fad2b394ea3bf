// Placement by one distance, by one angle, or by both.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

// Turns the placed geometry to meet the angle, then moves it to meet the distance.
readiness place_by_distance_and_angle(const pair_problem& distance, const pair_problem& angle,
                                      transform& motion);

// place_by_distance_and_angle for a placed geometry that a copy moved by `followed` stands for, with no copy
// made; `motion` composes `followed` first. Nothing, and `motion` as it was, where only a copy would serve.
std::optional<readiness> place_by_distance_and_angle_after(const pair_problem& distance,
                                                           const pair_problem& angle,
                                                           const transform& followed, transform& motion);

// Places the geometry at the pair's distance from the given one, by their shapes. With `translate_only` it is
// never turned: a line against a curve is translated, and a curve that would have to turn is not placed.
readiness place_at_distance(const pair_problem& pair, bool translate_only, transform& motion);

// Turns the placed geometry so that the given one lies at the angle from it, counter-clockwise. Without a
// centre it turns about the crossing of the two where that is sound, else about its own point.
readiness pair_problem_angle(const pair_problem& angle, transform& motion,
                             std::optional<vec2> centre = std::nullopt);

// The shortest translations to a distance, named for what moves and what it is measured from.
readiness move_point_to_point(const pair_problem& pair, transform& motion);
readiness move_point_to_line(const pair_problem& pair, transform& motion);
// The line of a directed dimension may also be reversed, so that it touches in the sense asked for.
readiness move_line_to_point(const pair_problem& pair, transform& motion);
// The same without ever reversing the line.
readiness distance_step_line_point(const pair_problem& pair, transform& motion);
// Fails unless the lines are parallel.
readiness move_line_to_line(const pair_problem& pair, transform& motion);

// Puts `moved` at the pair's distance from the given line, opposite the unmoved point of the placed geometry.
readiness place_at_line_foot_offset(const internal_geometry& moved, const pair_problem& pair,
                                    transform& motion);

// Meets `distance` while target.placed, of the same rigid body, comes as near as it can to target.given.
readiness distance_placement_nearest(const pair_problem& distance, const pair_problem& target,
                                     transform& motion);

} // namespace rkn
