// One way in to each kind of equation. `add_...` always makes one; `..._for` and `..._scan` only when they
// recognise their configuration, and answer null otherwise.
#pragma once

#include "foundation/traversal_mark.h"
#include "numeric/equations/equation.h"

namespace rkn {

class e_node;
class r_node;

// ---- Points, lines and circles

constraint_equation* add_dimension_equation(const equation_site& site, d_node& constraint, int rows);
// Two points on one line: a signed distance along it.
constraint_equation* point_distance_equation_for(const equation_site& site, d_node& distance);
// Two points on one circle at no distance: they lie on one radius.
constraint_equation* zero_distance_equation_for(const equation_site& site, d_node& distance);
// A free point at no distance from a held one: a row for each coordinate, as a coincidence has. The length
// between them has no direction where it vanishes, and a solve that drives it to zero there creeps.
constraint_equation* meeting_points_equation_for(const equation_site& site, d_node& distance);
// An angle between two lines of one circular pattern gives its step.
constraint_equation* pattern_angle_equation_for(const equation_site& site, d_node& angle);
// A dragged point on a line that touches a curve at another point: it gives the line its direction.
constraint_equation* tangent_line_point_equation_for(const equation_site& site, d_node& incidence);
constraint_equation* add_offset_distance_equation(const equation_site& site, d_node& constraint);
constraint_equation* add_scale_tie(const equation_site& site, std::array<int, 2> columns);

// ---- Structures. One equation stands for all three edges, which are marked `absorbed`.

constraint_equation* add_symmetry_equation(const equation_site& site, d_node& edge, traversal_mark& absorbed);
constraint_equation* add_pattern_equation(const equation_site& site, d_node& edge, traversal_mark& absorbed);
constraint_equation* add_midpoint_equation(const equation_site& site, d_node& edge, traversal_mark& absorbed);

// ---- Contacts with curves

constraint_equation* add_curve_contact(const equation_site& site, d_node& constraint);
constraint_equation* add_set_tangency(const equation_site& site, d_node& tangent);
// A tangency that is known to lie at an interpolation point, or where two curves are joined.
constraint_equation* curve_constraint_special_equation(const equation_site& site, d_node& constraint);
bool is_end_tangency(const subproblem& sub, d_node& constraint);

struct grouping_marks {
    node_set absorbed; // needs no equation of its own
    node_set grouped;  // must not start another group
};
// A point on two geometries that touch. `seed` is the point's end of one of its incidences.
constraint_equation* combined_equation_scan(const equation_site& site, half_edge& seed,
                                            grouping_marks& marks);

// ---- Curves

constraint_equation* add_curve_length_equation(const equation_site& site, d_node& constraint);
constraint_equation* add_parameter_equation(const equation_site& site, d_node& edge);
constraint_equation* add_derivative_link_equation(const equation_site& site, d_node& link);
constraint_equation* add_spline_condition_equation(const equation_site& site, d_node& condition);
constraint_equation* add_control_point_equation(const equation_site& site, d_node& edge);
constraint_equation* dependence_equation_for(const equation_site& site, d_node& dependence);
// Once all the equations exist: finds those that measure on the dependent curve.
void collect_matched_equations(constraint_equation& dependence);

// ---- Others

constraint_equation* add_radius_equation(const equation_site& site, r_node& radius);
constraint_equation* add_host_equation(const equation_site& site, e_node& equation);
constraint_equation* add_profile_equation(const equation_site& site, g_node& profile);

} // namespace rkn
