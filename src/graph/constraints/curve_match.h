// A parametric curve or spline is driven by other geometry. These decide whether two such curves are built
// alike, and whether a constraint only repeats what the definition of a curve already says.
#pragma once

#include "foundation/stack.h"
#include "graph/constraints/d_node.h"

namespace rkn {

// One end is a spline that interpolates the other, away from its own ends.
bool interpolates_other_end_inside(d_node& edge);
// The logical constraints between the curve of a dependence and its driver.
bool constraints_beside_dependence(d_node& dependence, stack<d_node*>* found = nullptr);
// The constraint has a help position on a curve, and one equation names both its ends.
bool ends_share_equation(d_node& edge);
bool same_dependence_drivers(d_node& edge);

// For an edge of a structure: whether what drives one member is patterned, or mirrored, onto the other's.
bool pattern_dependence_match(d_node& edge);
bool symmetry_dependence_match(d_node& edge);
bool pattern_spline_match(d_node& edge);
bool symmetry_spline_match(d_node& edge);

} // namespace rkn
