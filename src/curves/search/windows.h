// The stretch of a curve around a position in which the relation to another geometry has one solution only.
#pragma once

#include "geometry/internal_geometry.h"

namespace rkn {

// The edges are set even when the window is too narrow to be `usable`.
struct parameter_window {
    bool usable = false;
    double lower = 0.0;
    double upper = 0.0;
};

// `on_other` is read only when the other geometry is a curve.
parameter_window parameter_window_on_curve(const internal_geometry& curve, const position_record& on_curve,
                                           const internal_geometry& other, const position_record* on_other);

} // namespace rkn
