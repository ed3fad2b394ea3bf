// Pairs of positions on curves, found by sampling and refined by the searches of pair_positions.h.
#pragma once

#include "geometry/relations/pairs.h"

namespace rkn {

// A point, line or circle against a curve.
position_pairs curve_extreme_scan(const internal_geometry& g, const internal_geometry& curve,
                                  pair_search search, int capacity);
// A line or a circle against a curve.
position_pairs curve_intersection_scan(const internal_geometry& g, const internal_geometry& curve,
                                       int capacity);

position_pairs curve_pair_extreme_grid(const internal_geometry& first, const internal_geometry& second,
                                       pair_search search, int capacity);
position_pairs curve_pair_intersection_grid(const internal_geometry& first, const internal_geometry& second,
                                            int capacity);

// The step over which the tangent turns by some degrees: no less than `least`, and `flat` where it is
// straight.
double curvature_scan_step(const internal_geometry& curve, double t, double least, double flat);

// Refines a pair in place: to the relation asked for, or with none to a common point.
bool refine_pair(const internal_geometry& first, const internal_geometry& second, position_pair& pair,
                 std::optional<pair_search> search);

} // namespace rkn
