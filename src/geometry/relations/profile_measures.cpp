/*
 * Measures pieces of lines, circles and curves: length, swept area, excess of length over the
 * chord, and extent across a direction. Arcs use closed formulas built on the angle between their
 * end points. Curves are integrated by Gauss rules over pieces cut at knots or discontinuities,
 * and each piece is halved until its value settles, unless the rule is exact. The curve functions
 * return a `settled` flag beside the value, which is false if some piece never converged.
 */
#include "geometry/relations/profile_measures.h"

#include "foundation/quadrature.h"
#include "geometry/curved/spline_geometry.h"

#include <algorithm>

namespace rkn {
namespace {

// The square of the part of d that lies across the unit direction, over the length of d.
double transverse_part(vec2 d, vec2 along) {
    const double size = length(d);
    // For d = (3, 4) and along = (1, 0) this is 16 / 5 = 3.2. Reversing either vector changes
    // nothing, and a vanishing d must not reach the division.
    return size < length_tolerance() ? 0.0 : dot(d, d - dot(d, along) * along) / size;
}

bool has_extent(double piece_length, vec2 chord) {
    // A closed piece has no chord and so counts as having no extent: its excess and transverse
    // measure are 0 whatever its length. This also keeps the chord out of the divisor when it
    // vanishes.
    return piece_length >= length_tolerance() && length(chord) >= length_tolerance();
}

double excess(double piece_length, vec2 chord) {
    return has_extent(piece_length, chord) ? piece_length - length(chord) : 0.0;
}

double transverse_measure(double piece_length, vec2 chord, vec2 along) {
    if (!has_extent(piece_length, chord)) return 0.0;
    // The chord's part is stretched to the length of the piece, then the excess is added in full.
    // A piece of length 10 over the chord (3, 4), measured along (1, 0), gives 3.2 * 10 / 5 + 5 =
    // 11.4.
    return transverse_part(chord, along) * piece_length / length(chord) + excess(piece_length, chord);
}

double arc_angle(const internal_geometry& circle, vec2 p1, vec2 p2) {
    const vec2 centre = circle.circle_center();
    const double angle = angle_of(p2 - centre) - angle_of(p1 - centre);
    // Arcs run counterclockwise from p1 to p2, so a difference of -2 becomes about 4.28.
    // Coinciding points give 0, not a full turn.
    return angle < 0 ? angle + two_pi : angle;
}

// An `exact` rule is applied once for each piece, without the halving that checks the others.
struct quadrature_rule {
    int order;
    bool exact = false;
};

quadrature_rule rule_for_lengths(const internal_geometry& curve) {
    const spline_geometry* spline = curve.as_spline();
    if (!spline) return {3};
    // A spline of order 4 gets rule 3, or 6 when rational. Speed is a square root and in general
    // no polynomial, so `exact` stays false.
    return {std::clamp((spline->order() - 1) * (spline->is_rational() ? 2 : 1), 1, highest_gauss_order)};
}

// The swept area of a polynomial spline is the integral of a polynomial.
quadrature_rule rule_for_areas(const internal_geometry& curve) {
    const spline_geometry* spline = curve.as_spline();
    if (!spline) return {6};
    const int order = 2 * (spline->order() - 1);
    // For order 4 the integrand has degree 3 + 2 = 5 and the rule is 6. Once the clamp lowers the
    // rule, exactness is no longer claimed. It also depends on `over` cutting at the knots, as the
    // spline is one polynomial just between them.
    return {std::clamp(order, 1, highest_gauss_order),
            !spline->is_rational() && order <= highest_gauss_order};
}

template <class Integrand>
class curve_integral {
public:
    curve_integral(const internal_geometry& curve, quadrature_rule rule, Integrand integrand)
        : curve_(curve), rule_(rule), integrand_(integrand) {}

    curve_measure over(double a, double b) const {
        std::vector<double> ends = measure_split_points(curve_, a, b);
        ends.push_back(b);
        curve_measure total;
        // `a` moves along as the start of the next piece. A piece that fails to settle still adds
        // its first estimate and clears the flag for the total.
        for (const double end : ends) {
            const double estimate = fixed_rule(a, end);
            const auto refined = rule_.exact ? estimate : refine(estimate, a, end, 0);
            total.value += refined.value_or(estimate);
            total.settled &= refined.has_value();
            a = end;
        }
        return total;
    }

private:
    static constexpr int deepest = 20;

    double fixed_rule(double a, double b) const {
        const gauss_node* first = gauss_rule(rule_.order).data();
        return gauss_integrate(rule_.order, a, b, [&](double t, const gauss_node& node) {
            // The first node is recognised by its address in the rule's table, so the integrand
            // must receive the table's own nodes, not copies. It is evaluated from above and the
            // others from below.
            const eval_side inwards = &node == first ? eval_side::above : eval_side::below;
            return integrand_(curve_.evaluate_curve(t, point_and_first, coords::current, inwards));
        });
    }

    std::optional<double> refine(double estimate, double a, double b, int depth) const {
        const double middle = (a + b) * 0.5, left = fixed_rule(a, middle), right = fixed_rule(middle, b);
        // The tolerance is not divided among the halves. Both halves serve as the estimates of the
        // next level, and a failure on the left spares the work on the right.
        if (std::abs(left + right - estimate) < length_tolerance()) return left + right;
        if (depth > deepest) return std::nullopt;
        const auto refined_left = refine(left, a, middle, depth + 1);
        const auto refined_right = refined_left ? refine(right, middle, b, depth + 1) : std::nullopt;
        return refined_right ? std::optional(*refined_left + *refined_right) : std::nullopt;
    }

    // Held by reference, so the curve must outlive the integral.
    const internal_geometry& curve_;
    quadrature_rule rule_;
    Integrand integrand_;
};

std::vector<double> break_parameters(const internal_geometry& curve) {
    std::vector<double> breaks;
    if (const spline_geometry* spline = curve.as_spline()) {
        // Knots may repeat or lie outside the range wanted; `measure_split_points` sorts that out.
        // Discontinuities, unlike knots, are counted from 1.
        for (int j = 0; j < spline->knot_count(); ++j) breaks.push_back(spline->knot(j));
        return breaks;
    }
    for (int i = 1; i <= curve.discontinuity_count(); ++i)
        breaks.push_back(curve.discontinuity_parameter(i, discontinuity_side::lower));
    return breaks;
}

} // namespace

double segment_transverse_measure(vec2 p1, vec2 p2, vec2 along) { return transverse_part(p1 - p2, along); }

double arc_length(const internal_geometry& circle, vec2 p1, vec2 p2) {
    return arc_angle(circle, p1, p2) * circle.circle_radius();
}

double arc_swept_area(const internal_geometry& circle, vec2 p1, vec2 p2, vec2 reference) {
    const double radius = circle.circle_radius();
    // Half the integral of cross(p - reference, dp), split into a chord term and a sector term. A
    // quarter of the unit circle from (1, 0) gives pi / 4 about its centre, and pi / 4 - 1 / 2
    // about (1, 0).
    return 0.5 *
           (cross(circle.circle_center() - reference, p2 - p1) + arc_angle(circle, p1, p2) * radius * radius);
}

double arc_excess(const internal_geometry& circle, vec2 p1, vec2 p2) {
    return excess(arc_length(circle, p1, p2), p2 - p1);
}

double arc_transverse_measure(const internal_geometry& circle, vec2 p1, vec2 p2, vec2 along) {
    return transverse_measure(arc_length(circle, p1, p2), p2 - p1, along);
}

curve_measure curve_measure_length(const internal_geometry& curve, double a, double b) {
    const auto speed = [](const curve_frame& at) { return length(at.first); };
    return curve_integral(curve, rule_for_lengths(curve), speed).over(a, b);
}

curve_measure curve_swept_area(const internal_geometry& curve, double a, double b, vec2 reference) {
    // The same signed integrand as for arcs, so areas of both kinds can be added when they share a
    // reference.
    const auto sweep = [&](const curve_frame& at) { return 0.5 * cross(at.point - reference, at.first); };
    return curve_integral(curve, rule_for_areas(curve), sweep).over(a, b);
}

curve_measure curve_transverse_integral(const internal_geometry& curve, double a, double b, vec2 along) {
    // Weighs the direction at each point of the curve, whereas `curve_transverse_measure` weighs
    // the chord alone and adds the excess.
    const auto across = [&](const curve_frame& at) { return transverse_part(at.first, along); };
    return curve_integral(curve, rule_for_lengths(curve), across).over(a, b);
}

curve_measure curve_excess(const internal_geometry& curve, double a, double b) {
    const curve_measure piece = curve_measure_length(curve, a, b);
    return {excess(piece.value, curve.point_at(b) - curve.point_at(a)), piece.settled};
}

curve_measure curve_transverse_measure(const internal_geometry& curve, double a, double b, vec2 along) {
    const curve_measure piece = curve_measure_length(curve, a, b);
    return {transverse_measure(piece.value, curve.point_at(b) - curve.point_at(a), along), piece.settled};
}

std::vector<double> measure_split_points(const internal_geometry& curve, double a, double b) {
    // Breaks within the resolution of either end are left out, so that no piece is vanishingly
    // short. If a is not below b, the range is empty and no split is returned.
    const double resolution = curve.parameter_resolution(), from = a + resolution, to = b - resolution;
    const double period = curve.is_bounded() ? 0.0 : curve.parametric_period();
    std::vector<double> splits;
    for (double t : break_parameters(curve)) {
        // With period 10 and the range 8 to 13, a break at 1 moves to 11 and is kept, while one at
        // 15 moves to 5, back to 15, and is dropped. Each break yields at most one split, which
        // suffices for a range of up to one period.
        if (period > 0 && t > to) t -= period * std::ceil((t - to) / period);
        if (period > 0 && t < from) t += period * std::ceil((from - t) / period);
        if (from <= t && t <= to) splits.push_back(t);
    }
    std::sort(splits.begin(), splits.end());
    // Needs the sorted order. Repeated knots collapse into one split, which would otherwise
    // produce empty pieces.
    const auto same = [&](double kept, double next) { return next - kept < resolution; };
    splits.erase(std::unique(splits.begin(), splits.end(), same), splits.end());
    return splits;
}

} // namespace rkn
