// Keeps the radii of circles and ellipses positive while a solve steps towards its solution.
#pragma once

#include <span>

namespace rkn {

class g_node;
class subproblem;
struct member_record;
struct transform;

// A radius that the steps of the solve move, whether or not its column is shared with a copy of the circle.
bool is_radius_unknown(const member_record& member, int freedom);

// Whether `motion`, composed after the node's position, shrinks none of its radii below the floor that a
// solve keeps them above.
bool keeps_radii_above_floor(const g_node& node, const transform& motion);

// The part of `change` that a radius may take: it slows down on its way to a floor just above zero, or, where
// it `may_vanish`, goes no lower than zero.
double radius_step_fraction(double radius, double change, bool may_vanish);

// Shortens the step for the radii and the curve parameters; false when nothing is left of it.
bool limit_step_for_radii(subproblem& sub, std::span<double> step, bool allow_zero_radius);

// Inverts, or else holds, each radius that has reached the floor, and parks curve parameters at their limits.
// True when the rows have changed.
bool floor_small_radii(subproblem& sub, std::span<const double> step, bool step_taken);

// Turns a step that takes a radius through zero into one that inverts the circle, and back.
void reflect_radius_steps(subproblem& sub, std::span<double> step);
void undo_radius_reflections(subproblem& sub, std::span<double> step);

} // namespace rkn
