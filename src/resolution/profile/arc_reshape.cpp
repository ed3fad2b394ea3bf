/*
 * Resizes and moves an arc until its length, or the area between it and its chord, has a wanted
 * value. A circle leaves one unknown, which newton finds; an ellipse leaves three, which
 * ellipse_through_points finds by damped Newton steps. Both iterate on their own numbers and write
 * to the curve only after success, so a failed solve leaves its centre and radii unchanged. Chords
 * are taken counter-clockwise, which ties the sign of a centre's height to a minor or major arc.
 * When the end points coincide, the whole curve is scaled instead.
 */
#include "resolution/profile/arc_reshape.h"

#include "foundation/algebra/linear_solve.h"
#include "geometry/curved/ellipse.h"
#include "geometry/curved/ellipse_terms.h"
#include "geometry/relations/profile_measures.h"
#include "resolution/profile/profile_runs.h"

#include <algorithm>
#include <functional>

namespace rkn {
namespace {

constexpr int max_iterations = 10;
constexpr int max_halvings = 10;
constexpr double huge = 9e99;

struct residual_and_slope {
    double residual, slope;
};

// Nothing unless the residual ends within the linear resolution.
template <class Function>
std::optional<double> newton(Function f, double start, parameter_range bounds, double tolerance) {
    double x = start;
    for (int i = 0; i < max_iterations; ++i) {
        residual_and_slope at = f(x);
        if (std::abs(at.residual) < tolerance) return x;
        // The negated comparison also catches a NaN, which would pass a plain test for being too
        // large. Each halving moves x back towards the start, where the function is expected to be
        // defined.
        for (int halving = 0; halving < max_halvings && !(at.residual <= huge); ++halving)
            at = f(x = 0.5 * (x + start));
        if (!(at.residual <= huge) || at.slope == 0) return std::nullopt;
        const double free = x - at.residual / at.slope,
                     clamped = std::clamp(free, bounds.lower, bounds.upper);
        const bool outside = std::abs(free - clamped) > res_angular();
        // A step that leaves the bounds is cut to the bound. If x is there already, no further
        // progress is possible, and the last line judges the residual at that place.
        if (outside && clamped == x) break;
        x = outside ? clamped : free;
    }
    return std::abs(f(x).residual) < res_linear() ? std::optional(x) : std::nullopt;
}

// ---- Circles. The arc runs counter-clockwise along the chord, so the centre of a minor arc is to its left.

bool place_circle(internal_geometry& circle, const arc_chord& ends, double centre_height) {
    // The radius follows from the height and half the chord, so both end points stay on the
    // circle: a chord of 6 and a height of 4 give a radius of 5.
    circle.move_circle_to(ends.middle() + centre_height * left_of(ends.direction()),
                          std::hypot(centre_height, ends.length() / 2));
    return true;
}

bool place_full_circle(internal_geometry& circle, vec2 through, double radius) {
    // The centre moves along the ray from the point through the present centre, so the circle
    // still passes through the point and stays on the same side of it.
    circle.move_circle_to(through + radius * unit(circle.circle_center() - through), radius);
    return true;
}

// The unknown is half the angle that the chord subtends at the centre.
bool circle_to_length(internal_geometry& circle, const arc_chord& ends, double wanted) {
    const double c = ends.length(), half_circle = half_pi * c;
    if (c < length_tolerance()) return place_full_circle(circle, ends.middle(), wanted / two_pi);
    // No arc is shorter than its chord, so there is nothing to solve.
    if (wanted < c + length_tolerance()) return false;
    if (std::abs(wanted - half_circle) < length_tolerance()) return place_circle(circle, ends, 0);
    const bool minor = wanted < half_circle;
    // A major arc is solved for pi minus its half sweep. The sine is the same, and the unknown
    // stays between 0 and half_pi for both kinds of arc.
    const auto half_sweep = [&](double x) { return minor ? x : pi - x; };
    const auto mismatch = [&](double x) {
        // With half sweep h and radius r, the arc is 2rh and the chord 2r sin h. Eliminating r
        // gives wanted * sin h = c * h, whose two sides are subtracted here.
        return residual_and_slope{wanted * std::sin(x) - c * half_sweep(x),
                                  wanted * std::cos(x) + (minor ? -c : c)};
    };
    // The starts come from short series. For a minor arc sin x / x is about 1 - x * x / 6, so a
    // chord of 9 and a length of 10 start at 0.775, with the root near 0.787. For a major arc sin
    // x is replaced by x.
    const std::optional<double> x =
        newton(mismatch, minor ? std::sqrt(6 * (1 - c / wanted)) : pi * c / (wanted + c), {0, half_pi},
               std::min(length_tolerance() * std::max(0.1 * wanted, 1.0), 0.1 * res_linear()));
    // Zero also solves the equation of a minor arc but describes no arc, and would make the radius
    // infinite.
    if (!x || half_sweep(*x) <= 0) return false;
    // Rounding can leave the radius slightly below half the chord, so the product is kept from
    // going negative before the root is taken.
    const double radius = wanted / (2 * half_sweep(*x)),
                 height = std::sqrt(std::max(0.0, (radius - c / 2) * (radius + c / 2)));
    return place_circle(circle, ends, minor ? height : -height);
}

// The unknown is the distance of the centre from the chord, in chords.
bool circle_to_area(internal_geometry& circle, const arc_chord& ends, double wanted) {
    const double c = ends.length(), half_disc = pi * c * c / 8;
    if (std::abs(wanted - half_disc) < length_tolerance()) return place_circle(circle, ends, 0);
    // An area below the half disc puts the centre to the left of the chord, a larger one to the
    // right. The unknown itself stays positive.
    const double side = wanted < half_disc ? 1 : -1;
    const auto mismatch = [&](double x) {
        const double half_sweep = std::atan2(0.5, side * x);
        // The sector less the triangle under the chord, divided by the squared chord: x * x + 0.25
        // is the squared radius in chords. The derivative of the sweep cancels down to the short
        // slope below.
        return residual_and_slope{(x * x + 0.25) * half_sweep - side * 0.5 * x - wanted / (c * c),
                                  2 * x * half_sweep - side};
    };
    const std::optional<double> x = newton(mismatch, 1, {1e-8, huge}, 5 * res_zero);
    return x && place_circle(circle, ends, side * *x * c);
}

// ---- Ellipses

enum class measure { length, area };

// A vanishing radius would make the scale factor divide by zero and could never grow by scaling,
// so a small one stands in for it.
double usable_radius(double radius) { return radius < length_tolerance() ? 10 * res_linear() : radius; }

// Scales the ellipse until the whole of it has the value, and puts the end of its major axis at the point.
bool place_full_ellipse(internal_geometry& ellipse, vec2 through, measure what, double wanted) {
    const double major = usable_radius(ellipse.ellipse_major_radius()),
                 minor = usable_radius(ellipse.ellipse_minor_radius());
    const vec2 axis = ellipse.ellipse_direction();
    // Area grows with the square of the scale and length in proportion to it. Radii 4 and 1
    // enclose 4 pi, so a wanted 16 pi gives a factor of 2 and radii 8 and 2.
    const double factor =
        what == measure::area
            ? std::sqrt(wanted / (pi * major * minor))
            : wanted /
                  curve_measure_length(internal_ellipse(nullptr, {}, axis, major, minor), 0, two_pi).value;
    ellipse.move_ellipse_to(through + factor * major * axis, factor * major, factor * minor, axis);
    return true;
}

parameter_range parameters_of(const internal_geometry& ellipse, const arc_chord& ends) {
    const double from = ellipse_parameter_of_point(ellipse, ends.start - ellipse.ellipse_center());
    const double to = ellipse_parameter_of_point(ellipse, ends.end - ellipse.ellipse_center());
    // The end is kept at or after the start, so the range runs counter-clockwise: 5 to 1 becomes 5
    // to about 7.28.
    return {from, to < from ? to + two_pi : to};
}

// The ellipse keeps the directions of its axes, and its centre stays on a line through the middle of the
// chord.
class ellipse_through_points {
public:
    ellipse_through_points(const internal_geometry& ellipse, const arc_chord& ends, measure what,
                           double wanted)
        : ends_(ends), what_(what), wanted_(wanted), axis_(ellipse.ellipse_direction()) {
        const vec2 away = ellipse.ellipse_center() - ends.middle();
        // With the centre at the middle of the chord there is no direction to follow, so the line
        // perpendicular to the chord is used.
        track_ = length(away) < length_tolerance() ? left_of(ends.direction()) : unit(away);
        x_ = {length(away), usable_radius(ellipse.ellipse_major_radius()),
              usable_radius(ellipse.ellipse_minor_radius())};
    }

    bool solve() {
        double norm = norm_at(x_);
        for (int i = 0; i < max_iterations && norm >= length_tolerance(); ++i) {
            const std::optional<triple> step = newton_step();
            if (!step || !descend(*step, norm)) break;
        }
        // The loop aims at the finer tolerance, but may stop early when no step can be found or
        // none helps. The result still counts if it is within the linear resolution.
        return norm < res_linear();
    }

    void apply_to(internal_geometry& ellipse) const {
        ellipse.move_ellipse_to(centre(x_), x_[1], x_[2], axis_);
    }

private:
    // The centre's place on its line, and the radii along and across the axis.
    using triple = std::array<double, 3>;

    vec2 centre(const triple& x) const { return ends_.middle() + x[0] * track_; }

    internal_ellipse shape(const triple& x) const {
        // The two radii can change order while solving. The larger is passed as the major one, and
        // the axis turns by a right angle with it.
        return {nullptr, centre(x), x[1] > x[2] ? axis_ : left_of(axis_), std::max(x[1], x[2]),
                std::min(x[1], x[2])};
    }

    double value_error(const triple& x) const {
        const internal_ellipse trial = shape(x);
        const auto [from, to] = parameters_of(trial, ends_);
        if (what_ == measure::length) return curve_measure_length(trial, from, to).value - wanted_;
        // Dividing by the chord turns the area error into a length, so that it can share one norm
        // with the two focal errors. Sweeping from the middle of the chord adds nothing for the
        // chord itself.
        return (curve_swept_area(trial, from, to, ends_.middle()).value - wanted_) / ends_.length();
    }

    // By how much the point's distances from the foci exceed the major axis, and the derivatives of that.
    double focal_error(const triple& x, vec2 point, std::span<double> row = {}) const {
        // The indices 1 and 2 add up to 3, so the subtraction picks the other radius. The row is
        // filled by these indices, which keeps each derivative in the column of its own unknown.
        const std::size_t larger = x[1] > x[2] ? 1 : 2, smaller = 3 - larger;
        const double major = x[larger], minor = x[smaller];
        const vec2 along = larger == 1 ? axis_ : left_of(axis_), from_centre = point - centre(x);
        const double focal = std::sqrt((major - minor) * (major + minor));
        if (!row.empty()) {
            // On a circle the foci meet, and the quotient below is taken just short of that limit.
            const double spread = std::max(focal, 1e-6 * major);
            const vec2 u = unit(from_centre - spread * along), v = unit(from_centre + spread * along);
            // The change of the summed distances with the focal distance, divided by that
            // distance. The focal distance changes by major / focal and -minor / focal with the
            // radii, hence the products below.
            const double rate = dot(v - u, along) / spread;
            row[0] = -dot(u + v, track_);
            row[larger] = rate * major - 2;
            row[smaller] = -rate * minor;
        }
        return distance(from_centre, focal * along) + distance(from_centre, -focal * along) - 2 * major;
    }

    double norm_at(const triple& x) const {
        return std::hypot(focal_error(x, ends_.start), focal_error(x, ends_.end), value_error(x));
    }

    // The linear solve answers the step that cancels the residuals.
    std::optional<triple> newton_step() const {
        constexpr double nudge = 1e-6;
        dense_matrix jacobian(3, 3);
        const triple residual{focal_error(x_, ends_.start, jacobian[0]),
                              focal_error(x_, ends_.end, jacobian[1]), value_error(x_)};
        for (std::size_t j = 0; j < 3; ++j) {
            triple nudged = x_;
            nudged[j] += nudge;
            // The length and the area have no derivative formula here, so their row is taken from
            // forward differences.
            jacobian[2][j] = (value_error(nudged) - residual[2]) / nudge;
        }
        if (triple step{}; solve_3x3(jacobian, residual, step)) return step;
        return symmetric_step(jacobian, residual);
    }

    // On an arc that is symmetric about an axis the two points say the same, so the radius along the chord
    // stays.
    std::optional<triple> symmetric_step(dense_matrix& jacobian, triple right) const {
        const bool chord_along_axis =
            std::abs(dot(ends_.direction(), axis_)) > std::abs(cross(ends_.direction(), axis_));
        const bool on_diameter = std::abs(x_[0]) < length_tolerance();
        std::ranges::fill(jacobian[1], 0.0);
        // The second row becomes the condition that one unknown does not change. With the centre
        // on the chord's middle this is the centre's place, otherwise the radius along the chord.
        jacobian[1][on_diameter ? 0 : chord_along_axis ? 1 : 2] = 1;
        right[1] = 0;
        triple step{};
        return solve_3x3(jacobian, right, step) ? std::optional(step) : std::nullopt;
    }

    // Takes as much of the step as lowers the norm.
    bool descend(const triple& step, double& norm) {
        constexpr double least_radius = 1e-4;
        double part = 1;
        // Eleven attempts are made, from the full step down to 1/1024 of it.
        for (int halving = 0; halving <= max_halvings; ++halving, part /= 2) {
            const triple next{x_[0] + part * step[0], std::max(x_[1] + part * step[1], least_radius),
                              std::max(x_[2] + part * step[2], least_radius)};
            // A gain smaller than the tolerance is refused, and so is a NaN, because the
            // comparison is then false.
            if (const double reached = norm_at(next); reached < norm - length_tolerance())
                return x_ = next, norm = reached, true;
        }
        return false;
    }

    arc_chord ends_;
    measure what_;
    double wanted_;
    vec2 axis_, track_;
    triple x_;
};

bool ellipse_to_value(const profile_entry& entry, measure what, double wanted) {
    internal_geometry& ellipse = entry.curve->geometry();
    const arc_chord ends = counter_clockwise_chord(entry);
    ellipse_through_points problem(ellipse, ends, what, wanted);
    if (!problem.solve()) return false;
    problem.apply_to(ellipse);
    const auto [from, to] = parameters_of(ellipse, ends);
    // The parameters follow the counter-clockwise chord, so an entry that runs the other way has
    // its start at the upper one.
    if (d_node* start = entry.start_coincidence)
        start->data()->set_help_parameter_increment_on(ellipse, entry.forward ? from : to);
    if (d_node* end = entry.end_coincidence)
        end->data()->set_help_parameter_increment_on(ellipse, entry.forward ? to : from);
    return true;
}

} // namespace

bool reshape_arc_to_length(const profile_entry& entry, double wanted) {
    internal_geometry& curve = entry.curve->geometry();
    const arc_chord ends = counter_clockwise_chord(entry);
    if (curve.is_circle()) return circle_to_length(curve, ends, wanted);
    if (ends.length() < length_tolerance())
        return place_full_ellipse(curve, ends.middle(), measure::length, std::abs(wanted));
    // The ellipse needs a length clearly above its chord; closer values are refused before the
    // solve.
    return wanted >= ends.length() + res_linear() && ellipse_to_value(entry, measure::length, wanted);
}

bool reshape_arc_to_area(const profile_entry& entry, double wanted, double present,
                         const std::function<void()>& reverse) {
    internal_geometry& curve = entry.curve->geometry();
    const arc_chord ends = chord_of(entry);
    const double size = std::abs(wanted);
    if (ends.length() < length_tolerance())
        return curve.is_circle() ? place_full_circle(curve, ends.middle(), std::sqrt(size / pi))
                                 : place_full_ellipse(curve, ends.middle(), measure::area, size);
    if (size < (curve.is_circle() ? length_tolerance() : ends.length() * res_linear())) return false;
    // A present area near zero counts as not positive: a wanted 3 reverses an arc at 0 or -3, a
    // wanted -3 only one that is positive.
    if (wanted > 0 ? present < length_tolerance() : present > length_tolerance()) reverse();
    // The counter-clockwise chord must be read after `reverse`, because flipping the entry changes
    // which point comes first.
    return curve.is_circle() ? circle_to_area(curve, counter_clockwise_chord(entry), size)
                             : ellipse_to_value(entry, measure::area, size);
}

} // namespace rkn
