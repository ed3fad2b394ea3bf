// Gives interpolation conditions their form in the constraint graph. On a spline that its control points
// define they are constraints on the curve; on one that they define, they are nodes on which it depends.
#pragma once

#include "foundation/vec2.h"
#include "graph/node_status.h"

namespace rkn {

class d_node;
class g_node;
class interpolation_condition;
class spline_g_node;

// A point of the engine's own, in the spline's partition.
g_node& make_spline_point(const spline_g_node& spline, vec2 position, fixed_state state = fixed_state::free);
d_node& make_dependence(g_node& driven, g_node& driver);
// A coincidence that holds `point` on the spline at a fixed parameter.
d_node& pin_point_to_spline(spline_g_node& spline, g_node& point, double parameter);

// Makes the condition's points, help lines, variables and constraints for one analysis.
void spline_condition_build(interpolation_condition& condition);

// Moves the condition's geometry into the set that carries its spline, and pins its variables.
void spline_condition_enter_local_set(interpolation_condition& condition, g_node& set);

// Puts the help line and the variables where the condition's vector says, before a numeric solve.
void spline_condition_place_help_geometry(interpolation_condition& condition);

// Moves the point made for a position condition to the condition's vector.
void spline_condition_move_point(interpolation_condition& condition);

} // namespace rkn
