/*
 * Describes one bound of a parameter interval, which is either a plain value or a discontinuity of
 * the curve with a frame on each side. The frames are taken in base coordinates, and a
 * discontinuity keeps its own until drop_frames. The role is judged from them when first asked for
 * and then remembered, while side_frame carries them over to a given shape and position.
 */
#include "geometry/curved/interval_bound.h"

#include "geometry/internal_geometry.h"

#include <utility>

namespace rkn {
namespace {

double sine_of_turn(const interval_bound& bound) {
    return std::abs(cross(unit(bound.base_frame(discontinuity_side::lower).first),
                          unit(bound.base_frame(discontinuity_side::upper).first)));
}

} // namespace

interval_bound::~interval_bound() {
    // The list is emptied before the loop starts, so a dependant that takes itself off it when
    // told cannot disturb the walk.
    for (bound_dependant* dependant : std::exchange(dependants_, {})) dependant->bound_destroyed(*this);
}

bound_role interval_bound::role() const {
    if (!role_) role_ = classify();
    return *role_;
}

bound_role interval_bound::classify() const {
    const curve_frame &before = base_frame(discontinuity_side::lower),
                      &after = base_frame(discontinuity_side::upper);
    // The ends of a bounded range are tested before smoothness, so a bound there is never called
    // smooth or a corner.
    if (const curve_range range = curve_->parameter_range(); range.bounded) {
        if (std::abs(before.t - range.lower) < curve_->parameter_resolution()) return bound_role::range_start;
        if (std::abs(after.t - range.upper) < curve_->parameter_resolution()) return bound_role::range_end;
    }
    // The sine is 0 for a full reversal too, as between (1, 0) and (-1, 0); the dot product tells
    // that from a smooth join.
    const bool smooth = dot(before.first, after.first) >= 0 && sine_of_turn(*this) <= res_angular();
    return smooth ? bound_role::smooth : bound_role::corner;
}

bool interval_bound::nearly_smooth() const {
    // A turn too small for a corner but larger than rounding.
    return role() == bound_role::smooth && sine_of_turn(*this) > res_epsilon;
}

bool interval_bound::has_gap() const {
    return is_discontinuity() &&
           std::abs(lower_end_value() - upper_end_value()) > curve_->parameter_resolution();
}

bool interval_bound::coincides(double t) const {
    const double tolerance = res_angular();
    if (!curve_) return std::abs(value_ - t) < tolerance;
    const curve_range range = curve_->parameter_range();
    const auto placed = [&](double x) { return range.bounded ? x : range.wrap(x); };
    t = placed(t);
    if (!is_discontinuity()) {
        const auto folded = [&](double x) {
            // On a closed curve the upper end is the same place as the lower, so 2 pi and 0
            // coincide.
            return !range.bounded && std::abs(x - range.upper) < tolerance ? range.lower : x;
        };
        return std::abs(folded(value_) - folded(t)) < tolerance;
    }
    // A discontinuity covers all from its upper end value to its lower one, widened by the
    // tolerance.
    const double from = placed(upper_end_value()) - tolerance, to = placed(lower_end_value());
    if (range.bounded || to >= from) return t > from && t < to + tolerance;
    // The span crosses the seam: from 6 to 0.5 on a range of 2 pi, both 6.2 and 0.2 coincide, but
    // 3 does not.
    return t > from || t < to + tolerance;
}

const curve_frame& interval_bound::base_frame(discontinuity_side side) const {
    auto& frame = frames_[is_discontinuity() ? static_cast<int>(side) : 0];
    if (is_discontinuity()) {
        if (!frame) frame = curve_->discontinuity_data(discontinuity_, side, whole_frame, coords::base);
    } else {
        // A plain value is evaluated afresh at each call into the same slot, so a reference from
        // an earlier call shows the new frame. Without a curve only the parameter is filled in.
        frame = curve_ ? curve_->frame_at(value_, eval_side::none, coords::base) : curve_frame{value_};
    }
    return *frame;
}

curve_frame interval_bound::side_frame(discontinuity_side side, const internal_geometry& shape,
                                       coords where) const {
    // The records of an offset or an ellipse hold sizes, which no mapping of a frame can apply.
    if (!is_discontinuity() && (shape.is_ellipse() || shape.is_offset()))
        return shape.frame_at(value_, eval_side::none, where);
    if (shape.is_offset()) return shape.discontinuity_data(discontinuity_, side, whole_frame, where);
    return shape.map_frame(base_frame(side), where);
}

curve_frame interval_bound::frame(const internal_geometry& shape, coords where) const {
    return side_frame(side_, shape, where);
}

void interval_bound::drop_frames(bool keep_side) {
    frames_[0] = frames_[1] = std::nullopt;
    if (is_discontinuity()) role_.reset();
    if (!keep_side) side_ = discontinuity_side::lower;
}

double interval_bound::far_value() const {
    // Shifts by a period in the other direction from opposite_value: upwards at an upper end,
    // downwards at a lower one.
    return at_upper_end_ ? far_value_ + curve_->parametric_period()
                         : far_value_ - curve_->parametric_period();
}

double interval_bound::opposite_value() const {
    // The same place named from the other end: with a period of 2 pi, an upper end at 2 pi gives 0
    // and a lower end at 0 gives 2 pi.
    return at_upper_end_ ? value_ - curve_->parametric_period() : value_ + curve_->parametric_period();
}

} // namespace rkn
