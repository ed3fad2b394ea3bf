// Curves that the test host evaluates, for sketches that are solved through it.
#pragma once

#include "support/host.h"

namespace rkn::test {

// y = x² / 4 on [-8, 8], the parameter being x.
inline curve_shape parabola_shape() {
    return {[](double t, auto) {
                return curve_point{{t, t * t / 4}, {1, t / 2}, {0, 0.5}};
            },
            parameter_range{-8, 8}};
}

// Along the x axis up to a corner at (10, 0), then straight up.
inline curve_shape elbow_shape() {
    const auto at = [](double t, RKN_discontinuity_side side) {
        const bool before = t < 10 || (t == 10 && side == RKN_DS_LOWER);
        return before ? curve_point{{t, 0}, {1, 0}, {}} : curve_point{{10, t - 10}, {0, 1}, {}};
    };
    return {at, parameter_range{0, 20}, 0, {10}};
}

} // namespace rkn::test
