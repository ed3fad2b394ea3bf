// A copy of a geometry as a motion would leave it, for the next step of a placement to work on.
#pragma once

#include "geometry/geometry_copy.h"

namespace rkn {

class moved_copy : public geometry_copy {
public:
    moved_copy(const internal_geometry& source, const transform& motion) : geometry_copy(source) {
        compose_mode_transform(motion);
    }
};

// Four parameters spread evenly over a curve's range, at which two curves are compared.
template <class Agrees>
bool agrees_at_samples(const internal_geometry& curve, Agrees agrees) {
    const curve_range range = curve.parameter_range();
    for (int i = 0; i < 4; ++i)
        if (!agrees(range.lower + range.width() * i / 3)) return false;
    return true;
}

} // namespace rkn
