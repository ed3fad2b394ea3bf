// Curvature and its reciprocal for any geometry, both positive where a curve turns counter-clockwise. A
// straight or a pointed place gives a large finite value, so that callers never divide by zero.
#pragma once

#include "geometry/internal_geometry.h"

namespace rkn {

double curvature_at(const internal_geometry& g, double t, eval_side side = eval_side::none,
                    coords where = coords::current);
double radius_of_curvature_at(const internal_geometry& g, double t, eval_side side = eval_side::none,
                              coords where = coords::current);

} // namespace rkn
