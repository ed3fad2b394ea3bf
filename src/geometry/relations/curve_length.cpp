/*
 * Measures the arc length of a curve between two parameters by adaptive halving, either with a
 * Gauss rule over the speed or with chords between sampled points. curve_length_between puts the
 * parameters in order and splits the stretch at extensions or at period ends; the curve's own
 * curve_length may split it further at discontinuities or knots, and piece_length measures what is
 * left. The pieces should be smooth for the halving to settle quickly. A failure travels through
 * the sums as an empty optional, so a total is never a partial one.
 */
#include "geometry/relations/curve_length.h"

#include "foundation/bspline.h"
#include "foundation/quadrature.h"
#include "geometry/curved/ellipse.h"
#include "geometry/curved/ellipse_terms.h"
#include "geometry/curved/spline_geometry.h"
#include "host/context.h"

#include <algorithm>

namespace rkn {
namespace {

constexpr int usual_order = 6;

using measured = std::optional<double>;

measured operator+(measured a, measured b) { return a && b ? measured(*a + *b) : std::nullopt; }

// Halves a stretch until the halves add up to the whole. The depth is bounded by the parameter resolution.
// `speed` answers the curve's speed at a node x of the rule in [-1, 1] and its parameter t.
template <class Speed>
struct quadrature_length {
    measured rule(double a, double b) const {
        // Refusing stretches shorter than the resolution is what ends the recursion in refine when
        // the halves keep disagreeing with the whole.
        if (a > b - curve.parameter_resolution()) return std::nullopt;
        const double length =
            gauss_integrate(order, a, b, [&](double t, const gauss_node& node) { return speed(node.x, t); });
        return std::isfinite(length) ? measured(length) : std::nullopt;
    }

    // The caller's estimate is compared with the sum of two halves, and the value of a half
    // becomes its estimate one level down, so it is not integrated again. The right half is not
    // refined once the left has failed.
    measured refine(double estimate, double a, double b) const {
        const double middle = (a + b) * 0.5;
        const measured left = rule(a, middle), right = rule(middle, b);
        if (!left || !right) return std::nullopt;
        if (std::abs(*left + *right - estimate) < length_tolerance()) return left + right;
        const measured refined = refine(*left, a, middle);
        return refined ? refined + refine(*right, middle, b) : refined;
    }

    const internal_geometry& curve;
    int order;
    const Speed& speed;
};

struct chord_length {
    struct sample {
        double t;
        vec2 point;
    };

    sample at(double t) const { return {t, curve.point_at(t, eval_side::none, where)}; }
    sample between(const sample& a, const sample& b) const { return at((a.t + b.t) * 0.5); }

    // Two chords, with the correction that one chord less suggests.
    static double estimate(const sample& a, const sample& middle, const sample& b) {
        const double two = distance(a.point, middle.point) + distance(middle.point, b.point);
        // Halving a short chord cuts its error to about a quarter, so a third of the gain is still
        // to come. A quarter of a unit circle has chord lengths 1.41421 and 1.53073, which give
        // 1.56957 against the true 1.57080.
        return two + (two - distance(a.point, b.point)) / 3.0;
    }

    measured refine(const sample& a, const sample& middle, const sample& b) const {
        const double whole = estimate(a, middle, b);
        if (!std::isfinite(whole)) return std::nullopt;
        // Unlike in the quadrature, running out of parameter resolution counts as success here and
        // gives the best estimate so far.
        if (std::min(middle.t - a.t, b.t - middle.t) < curve.parameter_resolution() ||
            whole < length_tolerance())
            return whole;
        // The old middle becomes an end of both halves, so one level costs two new points.
        const sample left = between(a, middle), right = between(middle, b);
        const double halves = estimate(a, left, middle) + estimate(middle, right, b);
        if (std::abs(halves - whole) < length_tolerance()) return halves;
        const measured refined = refine(a, left, middle);
        return refined ? refined + refine(middle, right, b) : refined;
    }

    const internal_geometry& curve;
    coords where;
};

measured extension_length(const parametric_extension& extension, double t1, double t2, length_method method,
                          coords where) {
    const internal_geometry& curve = *extension.curve;
    if (extension.type != extension_type::linear)
        return smooth_piece_length(curve, t1, t2, method, usual_order, where);
    return distance(curve.point_at(t1, eval_side::none, where), curve.point_at(t2, eval_side::none, where));
}

measured bounded_length(const internal_geometry& curve, double from, double to, length_method method,
                        coords where) {
    // The stretch is cut where enabled extensions begin: with starts at 0 and 10, the range -2 to
    // 12 is measured as -2 to 0, 10 to 12 and 0 to 10. A range wholly on one extension returns
    // early.
    measured total = 0.0;
    if (const parametric_extension* lower = curve.lower_extension();
        lower && lower->enabled && lower->start > from) {
        if (lower->start >= to) return extension_length(*lower, from, to, method, where);
        total = extension_length(*lower, from, lower->start, method, where);
        from = lower->start;
    }
    if (const parametric_extension* upper = curve.upper_extension();
        upper && upper->enabled && to > upper->start) {
        if (from >= upper->start) return total + extension_length(*upper, from, to, method, where);
        total = total + extension_length(*upper, upper->start, to, method, where);
        to = upper->start;
    }
    // The extension parts are measured by now. Both objects have to live through the call below,
    // which is to measure the curve without its extensions.
    const extensions_off hidden(curve), hidden_in_source(curve.copy_source());
    return total + curve.curve_length(from, to, method, where);
}

measured periodic_length(const internal_geometry& curve, double from, double to, length_method method,
                         coords where) {
    const curve_range range = curve.parameter_range();
    const auto piece = [&](double a, double b) { return curve.curve_length(a, b, method, where); };
    // For a range of 0 to 10, going from 8 to 23 wraps to 8 and 3. The rest is -5, so the pieces 8
    // to 10 and 0 to 3 are added and the rest becomes 5; then (15 - 5) / 10 leaves one full
    // period.
    const double start = range.wrap(from), end = range.wrap(to);
    // Whatever the wrapped ends leave over is a whole number of periods, up to rounding.
    double rest = end - start;
    measured total = 0.0;
    if (rest >= curve.parameter_resolution()) {
        total = piece(start, end);
    } else if (rest <= -curve.parameter_resolution()) {
        total = piece(start, range.upper) + piece(range.lower, end);
        rest += range.width();
    }
    const double periods = std::round((to - from - rest) / range.width());
    if (periods < 1) return total;
    const measured one_period = piece(range.lower, range.upper);
    return one_period ? total + periods * *one_period : one_period;
}

template <class Speed>
measured piece_length(const internal_geometry& curve, double t1, double t2, length_method method, int order,
                      coords where, const Speed& speed) {
    // A sliver that cannot be halved is as good as straight.
    if (t2 - t1 < 4 * curve.parameter_resolution()) return 0.0;
    if (method == length_method::chords) {
        const chord_length chords{curve, where};
        const auto a = chords.at(t1), b = chords.at(t2);
        return chords.refine(a, chords.between(a, b), b);
    }
    const quadrature_length<Speed> quadrature{curve, order, speed};
    const measured estimate = quadrature.rule(t1, t2);
    return estimate ? quadrature.refine(*estimate, t1, t2) : estimate;
}

} // namespace

std::optional<double> smooth_piece_length(const internal_geometry& curve, double t1, double t2,
                                          length_method method, int order, coords where) {
    const auto speed = [&](double x, double t) { return curve.curve_speed(x, t, where); };
    return piece_length(curve, t1, t2, method, order, where, speed);
}

std::optional<double> curve_length_between(const internal_geometry& curve, double t1, double t2,
                                           length_method method, coords where) {
    const double resolution = curve.parameter_resolution();
    if (std::abs(t2 - t1) < resolution) return 0.0;
    const curve_range range = curve.parameter_range();
    const double from = std::min(t1, t2), to = std::max(t1, t2);
    if (range.bounded && (from < range.lower - resolution || to > range.upper + resolution))
        return std::nullopt;
    const measured length =
        (range.bounded ? bounded_length : periodic_length)(curve, from, to, method, where);
    // The length was measured from the smaller to the larger parameter: from 5 to 2 it is the
    // length of 2 to 5, negated.
    return length && t2 < t1 ? -*length : length;
}

std::optional<double> offset_curve_length(const internal_geometry& offset, double t1, double t2,
                                          length_method method, coords where) {
    // An offset below the resolution leaves the curve as good as equal to its base, so the base is
    // measured by its own method, with its extensions hidden.
    if (std::abs(offset.offset_distance(where)) >= res_linear())
        return smooth_piece_length(offset, t1, t2, method, usual_order, where);
    const extensions_off hidden(offset.underlying_geometry());
    return offset.underlying_geometry().curve_length(t1, t2, method, where);
}

// The rule's node is ignored here. It is part of the signature for speeds that depend on it, as
// the spline's does at a discontinuity.
double internal_geometry::curve_speed(double, double t, coords where) const {
    return length(derivative_at(t, eval_side::none, where));
}

std::optional<double> internal_geometry::curve_length(double t1, double t2, length_method method,
                                                      coords where) const {
    if (shape() != shape_class::curve) return std::nullopt;
    return smooth_piece_length(*this, t1, t2, method, usual_order, where);
}

std::optional<double> internal_parametric::curve_length(double t1, double t2, length_method method,
                                                        coords where) const {
    measured total = 0.0;
    for (int i = 1; total && i <= discontinuity_count(); ++i) {
        // The curve stands still across a gap, so each piece ends where it arrives and starts where it
        // leaves.
        const double arrives = discontinuity_parameter(i, discontinuity_side::lower);
        if (arrives >= t2) break;
        total = total + smooth_piece_length(*this, t1, arrives, method, usual_order, where);
        // When t2 lies inside the gap, t1 moves past it and the last piece comes out as 0. A gap
        // that lies before t1 adds 0 in the same way.
        t1 = std::max(t1, discontinuity_parameter(i, discontinuity_side::upper));
    }
    return total + smooth_piece_length(*this, t1, t2, method, usual_order, where);
}

// An ellipse without extensions, whose values are not asked of the host, has one pair of axes all along: they
// are read once for the length, where every node of the quadrature would read them again.
std::optional<double> internal_ellipse::curve_length(double t1, double t2, length_method method,
                                                     coords where) const {
    if (has_extension() || current_context->ask_host_values)
        return internal_parametric::curve_length(t1, t2, method, where);
    const ellipse_axes axes = axes_of(*this, where);
    const auto speed = [&](double, double t) { return rkn::length(axes.frame(t).first); };
    return measured(0.0) + piece_length(*this, t1, t2, method, usual_order, where, speed);
}

std::optional<double> spline_geometry::curve_length(double t1, double t2, length_method method,
                                                    coords where) const {
    if (!curve_) return std::nullopt;
    // The rule grows with the order: order 4 asks for 7 nodes and a rational spline of that order
    // for 35, both capped at highest_gauss_order.
    const int nodes = std::clamp((2 * order() - 1) * (rational_ ? 5 : 1), 1, highest_gauss_order);
    // A periodic spline with a corner has its range shifted against its knots.
    const curve_range own = knot_range();
    // With knots from 0 to 10, the range -2 to 5 is measured as 8 to 10 and 0 to 5.
    if (!own.bounded && t1 < own.lower - resolution_ && t2 > own.lower)
        return curve_length(t1 + own.width(), own.upper, method, where) +
               curve_length(own.lower, t2, method, where);

    // Without an extension to reach, a node's derivative is read from the curve's own spans and turned by a
    // motion read once for the whole length, where the way through the general evaluation would read both
    // again at every node.
    const bool own_spans_only = !extensions_.any_enabled(), has_corners = discontinuity_count() > 0;
    const std::optional<transform> motion = frame_motion(where);
    const auto speed = [&](double x, double t) {
        // At a corner the derivative depends on the side it is taken from, so this is asked before
        // the general evaluation and the shortcut.
        if (const auto sided = has_corners ? speed_at_discontinuity(x, t, where) : std::nullopt)
            return *sided;
        if (!own_spans_only) return internal_geometry::curve_speed(x, t, where);
        const vec2 first = curve_->first_derivative(own.confine(t), knot_side::lower);
        // A shift does not alter a derivative, so turning the vector is enough.
        return rkn::length(motion ? motion->rotate_vector(first) : first);
    };
    const auto piece = [&](double a, double b) {
        return piece_length(*this, a, b, method, nodes, where, speed);
    };
    measured total = 0.0;
    // The spline is smooth between knots but may not be across them, so the stretch is cut at the
    // knots inside it. A knot value met twice gives an empty piece, which counts 0.
    for (int j = first_knot_above(t1), last = last_knot_below(t2); total && j <= last; ++j) {
        total = total + piece(t1, knot(j));
        t1 = knot(j);
    }
    return total + piece(t1, t2);
}

} // namespace rkn
