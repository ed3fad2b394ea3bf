// A bound as a solver meets it: from inside the piece, travelling up or down.
#pragma once

#include "geometry/curved/parameter_interval.h"
#include "geometry/internal_geometry.h"

namespace rkn {

inline constexpr int most_newton_steps = 40;

struct bound_view {
    interval_bound& bound;
    bool upper; // it is the upper end of the piece

    double outwards() const { return upper ? 1.0 : -1.0; }
    double near_value() const { return upper ? bound.upper_end_value() : bound.lower_end_value(); }
    double far_value() const { return upper ? bound.lower_end_value() : bound.upper_end_value(); }
    double resolution() const { return bound.curve()->parameter_resolution(); }
    double just_across() const { return far_value() + 2 * resolution() * outwards(); }

    bool crossed_by(double t) const {
        return outwards() * (t - near_value()) > -(bound.is_discontinuity() ? resolution() : res_epsilon);
    }
    std::optional<interval_piece> piece_beyond(parameter_interval& interval) const {
        return upper ? interval.piece_above(bound, true) : interval.piece_below(bound, true);
    }

    // Of a discontinuity: whether the curve ends just beyond it, or has not yet begun just before it.
    bool ends_curve() const { return at_range_end(far_value(), upper); }
    bool begins_curve() const { return at_range_end(near_value(), !upper); }

private:
    bool at_range_end(double t, bool upper_end) const {
        const parameter_interval* own = bound.curve()->curve_parameter_interval();
        const curve_range range = own ? own->range() : curve_range{};
        return range.bounded && std::abs(t - (upper_end ? range.upper : range.lower)) < resolution();
    }
};

inline bound_view end_of(const interval_piece& piece, bool upper) {
    return {upper ? *piece.upper : *piece.lower, upper};
}

// The same angle within one turn.
inline double within_turn(double angle) {
    if (std::abs(angle) > two_pi) angle = std::fmod(angle, two_pi);
    return angle < -res_epsilon ? angle + two_pi : angle;
}

} // namespace rkn
