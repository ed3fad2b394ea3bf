/*
 * Keeps a solver's parameter inside its interval and tells whether a step would take it out.
 * Windows and bounded curves clamp a stray parameter, while ellipses and periodic curves wrap it
 * and accept it. make_interval_for picks an interval by discontinuity count and boundedness, and
 * suits_curve tests those two properties again to tell whether the pick still holds.
 */
#include "geometry/curved/parameter_interval.h"

#include "geometry/internal_geometry.h"

namespace rkn {

bool given_interval::locate(double& t, interval_piece& piece, bool) {
    piece = piece_;
    // A t past a limit by no more than the tolerance is accepted unchanged, so it can come back
    // slightly outside range().
    if (step_test(t, 0.0) == step_verdict::stays_inside) return true;
    t = range().clamp(t);
    return false;
}

step_verdict given_interval::step_test(double t, double step) const {
    const auto outside = [&](double x) {
        return x > piece_.upper_limit() + tolerance() || x < piece_.lower_limit() - tolerance();
    };
    // The start is tested first: in [0, 1], t = 2 with step -1.5 is already_outside, although the
    // step would land inside.
    if (outside(t)) return step_verdict::already_outside;
    return outside(t + step) ? step_verdict::leaves : step_verdict::stays_inside;
}

fixed_interval::fixed_interval(double lower, double upper) : lower_(lower), upper_(upper) {
    piece_ = {&lower_, &upper_};
}

ellipse_interval::ellipse_interval(const internal_geometry& ellipse)
    : lower_(bound_role::ellipse, ellipse, -10 * pi), upper_(bound_role::ellipse, ellipse, 10 * pi) {
    piece_ = {&lower_, &upper_};
}

bool ellipse_interval::locate(double& t, interval_piece& piece, bool) {
    piece = piece_;
    // fmod keeps the sign, so one added turn is enough: -7 becomes -0.717 and then 5.566.
    if (std::abs(t) > two_pi) t = std::fmod(t, two_pi);
    if (t < -res_epsilon) t += two_pi;
    return true;
}

limited_interval::limited_interval(const internal_geometry& curve, double lower, double upper)
    : curve_(curve), lower_(bound_role::limit, curve, lower), upper_(bound_role::limit, curve, upper) {
    piece_ = {&lower_, &upper_};
}

bool limited_interval::suits_curve() {
    return curve_.discontinuity_count() == 0 && curve_.parameter_range().bounded;
}

bool limited_interval::prepare() {
    const curve_range range = curve_.parameter_range();
    lower_.set_value(range.lower);
    upper_.set_value(range.upper);
    return true;
}

double limited_interval::tolerance() const { return curve_.parameter_resolution(); }

periodic_interval::periodic_interval(const internal_geometry& curve, double lower, double upper)
    : curve_(curve), lower_(bound_role::wrap, curve, lower), upper_(bound_role::wrap, curve, upper, true) {
    piece_ = {&lower_, &upper_};
}

bool periodic_interval::suits_curve() {
    return curve_.discontinuity_count() == 0 && !curve_.parameter_range().bounded;
}

bool periodic_interval::prepare() {
    const curve_range range = curve_.parameter_range();
    lower_.set_value(range.lower);
    lower_.set_far_value(range.lower);
    upper_.set_value(range.upper);
    upper_.set_far_value(range.upper);
    return true;
}

bool periodic_interval::locate(double& t, interval_piece& piece, bool) {
    piece = piece_;
    const double period = curve_.parametric_period(), upper = piece_.upper_limit();
    const double lower = piece_.lower_limit() - res_epsilon;
    // Without a positive period there is nothing to wrap by, so t passes unchanged.
    if (!(period > 0)) return true;
    t = std::fmod(t, period);
    // With range [-5, 5] and period 10, t = 28 is first reduced to 8 and then moved down one
    // period to -2.
    if (t > upper) t -= period * std::ceil((t - upper) / period);
    if (t < lower) t += period * std::ceil((lower - t) / period);
    return true;
}

std::unique_ptr<parameter_interval> make_interval_for(const internal_geometry& curve) {
    if (curve.discontinuity_count() > 0) {
        auto pieces = std::make_unique<piece_interval>(curve);
        // The constructor makes no entries, so they have to be fitted here before use.
        pieces->prepare();
        return pieces;
    }
    const curve_range range = curve.parameter_range();
    if (range.bounded) return std::make_unique<limited_interval>(curve, range.lower, range.upper);
    return std::make_unique<periodic_interval>(curve, range.lower, range.upper);
}

} // namespace rkn
