// Gives interpolation conditions their form in the constraint graph. On a spline that its control points
// define they are constraints on the curve; on one that they define, they are nodes on which it depends.
#pragma once

namespace rkn {

class g_node;
class interpolation_condition;

// Makes the condition's points, help lines, variables and constraints for one analysis.
void spline_condition_build(interpolation_condition& condition);

// Moves the condition's geometry into the set that carries its spline, and pins its variables.
void spline_condition_enter_local_set(interpolation_condition& condition, g_node& set);

// Puts the help line and the variables where the condition's vector says, before a numeric solve.
void spline_condition_place_help_geometry(interpolation_condition& condition);

// Moves the point made for a position condition to the condition's vector.
void spline_condition_move_point(interpolation_condition& condition);

} // namespace rkn
