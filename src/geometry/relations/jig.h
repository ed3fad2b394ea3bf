// The jig: a tiny, repeatable, odd-valued disturbance that takes geometry out of an exactly degenerate
// position (coincident, parallel, concentric). `ratio`, in [0, 1], makes each geometry's jig its own, and
// `factor` scales it.
#pragma once

#include "geometry/internal_geometry.h"

namespace rkn {

struct jig_amounts {
    transform motion;
    double size = 0.0;       // for a radius, a major radius, a step or an offset distance
    double minor_size = 0.0; // for a minor radius
    double angle = 0.0;      // does not depend on the factor
};

jig_amounts make_jig_transform(vec2 centre, double ratio, double factor, bool rotate, bool translate);

// Turns, shifts and resizes the geometry in the current mode.
void jig_geometry(internal_geometry& g, double ratio, double factor);

} // namespace rkn
