/*
 * Finds the stretch of parameters around a position on a curve in which a foot or parallel tangent
 * condition has one root at most. The other geometry decides the pair of problems: the relation
 * itself, and the turning function whose roots bound the stretch. From near the position the
 * search goes outward both ways, first by samples and then by a solve that refines the edge. A
 * held position skips the search.
 */
#include "curves/search/windows.h"

#include "curves/solve/problems_1d.h"
#include "geometry/position_record.h"

#include <algorithm>
#include <utility>

namespace rkn {
namespace {

// Between two neighbouring roots of `turning` the function of `relation` has one root at most.
struct window_search {
    static double value(curve_problem_1d& problem, double t) {
        return problem.evaluate(t).value_or(value_and_slope{}).value;
    }

    // Samples from `from` in one direction up to the first sign that the relation's function turns.
    double edge_start(double from, double direction) const {
        constexpr double samples = 100.0;
        const curve_range range = curve.parameter_range();
        if (!range.bounded) from = range.wrap(from);
        // A periodic curve is walked half its period each way, so that the two walks together go
        // round once: a period of 2 pi gives steps of pi / 100.
        const double end = range.bounded ? (direction > 0 ? range.upper : range.lower)
                                         : from + direction * range.width() * 0.5;
        double h = (end - from) / samples;
        if (std::abs(h) < curve.parameter_resolution()) h = direction * curve.parameter_resolution();
        const auto confined = [&](double t) { return (end - t) * direction < 0 ? end : t; };

        double slope = value(turning, from), older = 0.0, last = 0.0, t = from;
        for (int i = 0, count = static_cast<int>(std::floor((end - from) / h + 0.5)); i <= count; ++i) {
            t = confined(curve.normalise_parameter(from + i * h));
            const double here = value(turning, t);
            if (slope == 0 && here != 0) {
                slope = here;
            } else if (here * slope <= 0) {
                break;
            }
            if (curve.is_offset()) continue;
            const double newest = value(relation, t), margin = length_tolerance();
            // The middle one of three samples is an extremum if it passes both neighbours by more
            // than the margin: 3, 1, 2 turns at the 1, one step back from t. Before i = 2 `older`
            // and `last` are not both samples yet.
            const bool turned =
                std::min(older, newest) - margin > last || std::max(older, newest) + margin < last;
            if (i >= 2 && turned) return confined(t - h);
            older = std::exchange(last, newest);
        }
        return confined(t);
    }

    double edge(double from, double direction) const {
        const double start = edge_start(from, direction);
        const solve_result_1d root = solve_parameter(turning, start);
        // A root behind the start is refused: going up from 2.0, 2.1 is taken but 1.9 is not, so
        // the solve cannot pull the edge back.
        return root && (root.t - start) * direction >= 0 ? root.t : start;
    }

    parameter_window around(double t) const {
        const curve_range range = curve.parameter_range();
        const double clearance = 1000.0 * curve.parameter_resolution(), gapless = curve.gapless_parameter(t);
        // The walks start a little to either side of t, since a zero of `turning` at t itself
        // would end both at once.
        const double above = curve.raw_parameter(gapless + clearance),
                     below = curve.raw_parameter(gapless - clearance);
        double upper = edge(above > range.upper ? range.upper - clearance : above, 1);
        const double lower = edge(below < range.lower ? range.lower + clearance : below, -1);
        // The window may run across the seam: with a period of 2 pi, 6.0 to 0.5 becomes 6.0 to
        // about 6.78.
        if (curve.is_ellipse() && lower > upper) upper += curve.parametric_period();
        // A window narrower than three clearances is flagged false; one still inverted is among
        // these, and its upper end is reset to just above the lower.
        return {upper - lower >= 3 * clearance, lower, upper < lower ? lower + res_epsilon : upper};
    }

    const internal_geometry& curve;
    curve_problem_1d& turning;
    curve_problem_1d& relation;
};

parameter_window window_of_held(const internal_geometry& curve, double t) {
    const curve_range range = curve.parameter_range();
    const double lower = t - curve.parameter_resolution(), upper = t + curve.parameter_resolution();
    if (!range.bounded) return {true, lower, upper};
    return {true, std::max(lower, range.lower), std::min(upper, range.upper)};
}

} // namespace

parameter_window parameter_window_on_curve(const internal_geometry& curve, const position_record& on_curve,
                                           const internal_geometry& other, const position_record* on_other) {
    const double t = on_curve.parameter();
    if (on_curve.is_held()) return window_of_held(curve, t);
    if (other.is_line()) {
        tangent_turning_problem turning(curve, other.line_direction());
        parallel_tangent_problem relation(curve, other.line_direction());
        return window_search{curve, turning, relation}.around(t);
    }
    // Another curve is represented by its point at `on_other`, so without that position there is
    // no window.
    if (other.is_curve() ? !on_other : !is_point_or_circle(other.kind())) return {};
    const vec2 point = other.is_curve() ? other.point_at(on_other->parameter()) : other.generic_point();
    foot_turning_problem turning(curve, point);
    foot_problem relation(curve, point);
    return window_search{curve, turning, relation}.around(t);
}

} // namespace rkn
