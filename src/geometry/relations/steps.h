// Changing or measuring a geometry as a whole, according to its kind.
#pragma once

#include "foundation/box.h"
#include "geometry/internal_geometry.h"

#include <span>

namespace rkn {

// Moves g by one step of a numeric solve, an increment for each of its freedoms in their order. Rotations
// and scales act about `origin`, which travels with the geometry, and are divided by `rotation_scale`.
void apply_unknown_step(internal_geometry& g, vec2& origin, double rotation_scale,
                        std::span<const double> step);

// Scales the position and the sizes of a point, line, circle, ellipse or pattern.
void scale_g_about(internal_geometry& g, vec2 centre, double factor, bool track = false);

// Adds g to the box: of a curve five points, between its extensions unless `whole_range`.
void g_add_to_box(const internal_geometry& g, box& extent, bool whole_range);

} // namespace rkn
