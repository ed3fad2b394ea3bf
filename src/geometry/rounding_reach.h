// Numbers far from the origin hold a length only to their rounding. The host moves geometry by adding each
// motion to its own numbers, so a place brought back from far out keeps the rounding of where it was.
#pragma once

#include "geometry/position_mode.h"

namespace rkn {

class internal_geometry;

// How far out the numbers that place and size a geometry lie, as the host holds them (`base`) or where the
// current position takes them: the largest coordinate of its point or centre, and its largest radius. A curve
// counts only by the points that it is drawn through, which are geometry of their own.
double rounding_reach(const internal_geometry& g, coords where);
// The same of a circle's or an ellipse's radii alone: a radius is a number of its own, wherever its centre
// lies.
double radius_reach(const internal_geometry& g, coords where);

// Whether numbers that lie `reach` out round lengths by more than the resolution.
bool keeps_short_of_resolution(double reach);

// The least miss to which a length can be held that is measured where the current position puts it, from
// numbers that the host holds `held` out, in a place `placed` out. Where either lies beyond reach of the
// resolution it is a few units in the last place of the farther: the host, adding the motion to its own
// numbers, comes no nearer, and no number placed that far out holds a length more finely. Elsewhere it is
// the resolution.
double length_resolution_brought_back(double held, double placed);

} // namespace rkn
