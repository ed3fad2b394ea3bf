// The canonical order of geometries, and what a circle's radius may be.
#pragma once

#include "geometry/internal_geometry.h"

#include <algorithm>

namespace rkn {

// +1 when a comes first, else -1: by kind, then by position, size and direction, then by running number.
// It compares within tolerances and so is no strict weak order: never give it to std::sort.
int g_order_compare(const internal_geometry& a, const internal_geometry& b);

// Whether the circle may take that radius; zero counts only where zero radii are allowed.
bool is_beyond_resolution(const internal_geometry& circle, double radius);

} // namespace rkn
