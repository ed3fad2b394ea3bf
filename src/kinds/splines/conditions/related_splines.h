// Carries a relation between two splines over to their corresponding conditions. Each operation answers
// whether it added a constraint or an equation.
#pragma once

#include <optional>

#include "foundation/vec2.h"

namespace rkn {

class g_node;
class interpolation_condition;
class partition;
class spline_g_node;

bool spline_conditions_make_identical(interpolation_condition& a, interpolation_condition& b);
bool spline_conditions_make_symmetric(interpolation_condition& a, interpolation_condition& b, g_node& axis);
// `b` lies `steps` steps of the pattern from `a`.
bool spline_conditions_make_patterned(interpolation_condition& a, interpolation_condition& b, g_node& pattern,
                                      int steps);
// Relates the variables of two mirrored conditions: equal lengths, opposite curvatures.
bool spline_conditions_relate_if_matching(interpolation_condition& a, interpolation_condition& b);

// The unit tangent that a lasting condition imposes at the parameter.
std::optional<vec2> spline_tangent_condition_at(const spline_g_node& spline, double parameter);

// A step of the cascade: prunes the tangency of two splines whose conditions already give them one
// tangent at a common point.
bool prune_spline_tangent_constraints(partition& part);

} // namespace rkn
