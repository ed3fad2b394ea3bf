#pragma once

// Incidences and tangencies that hold as drawn between the nodes of a list, recorded as retired constraints.

#include "graph/node_list.h"

namespace rkn {

// With `live_only`, a pair is passed over when nothing but retired constraints holds either of the two.
void implied_point_curve_coincidences(node_list& nodes, constraint_ring& implied, bool live_only);
void implied_tangencies(node_list& nodes, constraint_ring& implied);
// Whether a contact that those two find can have `node` at one end: a point, on a curve, or a circle or an
// ellipse, touching another curve. Between nodes of which none can, they find nothing and leave the list as
// it was.
bool may_be_in_contact(const g_node& node);

// The same between the members of one set.
void implied_set_coincidences(node_list& members, constraint_ring& implied);
void implied_set_tangencies(node_list& members, constraint_ring& implied);

// Fixed splines that run along each other are one curve.
void implied_spline_overlaps(node_list& nodes, constraint_ring& implied);
// A fixed spline passes through a fixed point that lies on something which it touches.
void implied_spline_point_coincidences(node_list& nodes, constraint_ring& implied);

} // namespace rkn
