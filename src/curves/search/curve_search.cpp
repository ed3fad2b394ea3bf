/*
 * Finds the parameters at which a curve meets another geometry, lies at an extreme distance from
 * it, or is joined to it by a normal of one that touches the other. The kind of the other geometry
 * picks the problem: one unknown where the other side follows from the curve's parameter, two
 * otherwise. The distance and normal searches work on a local record, which goes back to the
 * caller whether or not anything was found. They can also write positions on failure, so the
 * returned flag decides, while the intersection search writes positions only on success.
 */
#include "curves/search/curve_search.h"

#include "curves/search/ellipse_search.h"
#include "curves/solve/problems_2d.h"
#include "geometry/curved/ellipse.h"
#include "geometry/relations/pairs.h"

namespace rkn {
namespace {

bool is_whole_ellipse(const internal_geometry& g) { return g.is_ellipse() && !g.is_bounded(); }

// Both parameters are written even when the solve failed, so a caller that must keep the old
// positions has to test the result first.
bool store(search_end first, search_end second, const solve_result_2d& result) {
    first.result.set_parameter(result.t1);
    second.result.set_parameter(result.t2);
    return result.solved;
}

bool foot_of_point(search_end curve, search_end point, curve_solution& record) {
    const vec2 q = point.geometry.point_point();
    const curve_point foot = point_curve_parameter(q, curve.start.parameter(), curve.geometry, &record);
    point.result.set_point(q);
    curve.result.set_parameter(foot.t);
    return foot.found;
}

// The curve's parameter has to be set first, because the foot on the line is taken from the point
// it leads to.
bool store_with_foot(search_end curve, double t, search_end line) {
    curve.result.set_parameter(t);
    line.result.set_point(point_foot_on_line(curve.result.point(), line.geometry));
    return true;
}

bool tangent_against_line(search_end curve, search_end line, vec2 direction, curve_solution& record) {
    const curve_point touch = tangent_direction_parameter(line.geometry.line_point(), direction,
                                                          curve.start.parameter(), curve.geometry, &record);
    // Nothing is written when no tangent is found. Only the direction steers the search; the
    // line's position enters afterwards, through the foot.
    return touch && store_with_foot(curve, touch.t, line);
}

// Where the curve stands still, as at the tip of a spline whose control points run out and back, it leaves
// the tip along its second derivative, and the tip is the nearest place of the curve to any point that it
// leaves away from. A foot search that starts there cannot tell so: the way along the curve turns at the tip,
// and the condition it solves is the rounding of terms that cancel.
bool tip_is_foot(const internal_geometry& curve, double t, vec2 point) {
    const curve_frame frame = curve.evaluate_curve(t, whole_frame, coords::current, eval_side::none);
    if (!stands_still_within_sliver(curve, t, frame.first)) return false;
    const vec2 way = point - frame.point;
    // Both ways from the tip the curve runs like tip + h * h / 2 * second. With the tip at (0, 0),
    // a second derivative of (2, 0) and the point (-3, 0), the product is -6 and h = 0.1 leads to
    // (0.01, 0), farther away, so the tip is a foot. For the point (3, 0) the product is 6 and the
    // curve comes closer. A point within res_linear of the tip is turned down.
    return length(way) >= res_linear() && dot(way, frame.second) <= 0;
}

bool distance_to_circle(search_end curve, search_end circle, curve_solution& record) {
    const vec2 centre = circle.geometry.circle_center(), start = circle.start.point();
    curve_point foot = point_curve_parameter(centre, curve.start.parameter(), curve.geometry, &record);
    // A failed search returns its normalised start as t, so it is the start that is tested as a
    // tip. The record still holds the failure and has to be set to converged to agree with the
    // result.
    if (!foot && tip_is_foot(curve.geometry, foot.t, centre)) {
        foot = {true, foot.t, curve.geometry.point_at(foot.t)};
        record.code = solve_outcome::converged;
    }
    if (!foot) return false;
    vec2 normal = centre - foot.point;
    // With the centre on the curve there is no direction from foot to centre, so the curve's own
    // normal stands in.
    if (length(normal) < res_linear()) normal = perp(curve.geometry.derivative_at(foot.t));
    const vec2 radial = circle.geometry.circle_radius() * unit(normal);
    curve.result.set_parameter(foot.t);
    // The line through foot and centre cuts the circle twice, and the cut nearer to the circle's
    // start is kept. With centre (0, 0), radius 2 and foot (5, 0) the cuts are (-2, 0) and (2, 0);
    // a start at (1, 1) picks (2, 0). A tie goes to the cut beyond the centre.
    circle.result.set_point(distance(centre + radial, start) <= distance(centre - radial, start)
                                ? centre + radial
                                : centre - radial);
    return true;
}

vec2 normal_at(search_end curve) { return perp(unit(curve.geometry.derivative_at(curve.start.parameter()))); }

// Where the curve's normal touches a whole ellipse.
solve_result_2d normal_to_ellipse(search_end curve, const internal_geometry& ellipse, double angle,
                                  curve_solution& record) {
    const double t = curve.start.parameter();
    // A held curve keeps its parameter, so only the ellipse is searched, for a tangent along the
    // curve's normal. The record is not touched on this path.
    if (curve.start.is_held())
        return {true, t, ellipse_parallel_tangent_parameter(normal_at(curve), angle, ellipse), {}};
    curve_ellipse_problem problem(curve.geometry, ellipse, pair_condition::touching_normal);
    return reported(solve_parameters(problem, t, angle), &record);
}

bool normal_to_circle(search_end curve, search_end circle, curve_solution& record) {
    // Taken as an ellipse, the circle can use the same two-parameter solve; its start point
    // becomes an angle, and the angle found becomes a point again.
    const auto round = internal_ellipse::of_circle(circle.geometry);
    const double angle = ellipse_parameter_of_point(round, circle.start.point() - round.ellipse_center());
    const solve_result_2d result = normal_to_ellipse(curve, round, angle, record);
    curve.result.set_parameter(result.t1);
    circle.result.set_point(round.point_at(result.t2));
    return result.solved;
}

bool normal_to_held_curve(search_end moving, search_end held, curve_solution& record) {
    const double t = held.start.parameter();
    const curve_point touch = tangent_direction_parameter(held.geometry.point_at(t), normal_at(held),
                                                          moving.start.parameter(), moving.geometry, &record);
    return store(moving, held, {touch.found, touch.t, t, {}});
}

bool normal_between_curves(search_end first, search_end second, curve_solution& record) {
    const double t1 = first.start.parameter(), t2 = second.start.parameter();
    // This test has to come before the next two: with both ends held, either of them would move an
    // end that must stay.
    if (first.start.is_held() && second.start.is_held()) return store(first, second, {true, t1, t2, {}});
    if (second.start.is_held()) return normal_to_held_curve(first, second, record);
    if (first.start.is_held()) return normal_to_held_curve(second, first, record);
    touching_normal_problem problem(first.geometry, second.geometry);
    return store(first, second, reported(solve_parameters(problem, t1, t2), &record));
}

// Runs a search on a record of its own, which ends up in the caller's if there is one.
template <class Search>
bool with_record(curve_solution record, curve_solution* callers, Search search) {
    // The searches can write to their record without asking whether the caller passed one. The
    // caller's is overwritten on failure too, so that it shows why the search stopped.
    const bool found = search(record);
    if (callers) *callers = record;
    return found;
}

std::optional<double> limit_reached_on(const internal_geometry& curve, const curve_solution& solution) {
    if (solution.at_lower_limit(curve)) return curve.parameter_range().lower;
    if (solution.at_upper_limit(curve)) return curve.parameter_range().upper;
    return std::nullopt;
}

// The code of a pair solve after its free parameter has run into a limit too.
solve_outcome with_further_stop(solve_outcome code, bool first_moved, bool upper) {
    using enum solve_outcome;
    if (first_moved) {
        // The words around `and` stand for the first and the second curve in that order. If the
        // second had stopped at its lower limit and the first now runs to its upper one, the
        // answer is upper_and_lower. A code that names no stop of the other curve yields the free
        // parameter's stop alone.
        if (code == second_at_lower) return upper ? upper_and_lower : lower_and_lower;
        if (code == second_at_upper) return upper ? upper_and_upper : lower_and_upper;
        return upper ? first_at_upper : first_at_lower;
    }
    if (code == first_at_lower) return upper ? lower_and_upper : lower_and_lower;
    if (code == first_at_upper) return upper ? upper_and_upper : upper_and_lower;
    return upper ? second_at_upper : second_at_lower;
}

// The foot of the end of one curve on the other, or the end of that other where it runs out too.
double foot_of_end(vec2 end, const internal_geometry& curve, double start, bool is_first,
                   curve_solution& solution) {
    foot_problem problem(curve, end, corner_side::outside);
    const solve_result_1d foot = solve_parameter(problem, start);
    // This search knows one curve only, so its outcome speaks of a first parameter whichever curve
    // it ran on; is_first says where that belongs in the pair's solution.
    const solve_outcome stop = foot.solution.code;
    (is_first ? solution.first_parameter : solution.second_parameter) = foot.solution.first_parameter;
    if (stop != solve_outcome::first_at_lower && stop != solve_outcome::first_at_upper) {
        solution.set(solution.code);
        return foot ? foot.t : start;
    }
    const bool upper = stop == solve_outcome::first_at_upper;
    solution.set(with_further_stop(solution.code, is_first, upper));
    return upper ? curve.parameter_range().upper : curve.parameter_range().lower;
}

} // namespace

bool stands_still_within_sliver(const internal_geometry& curve, double t, vec2 derivative) {
    constexpr double sliver = 1e-7;
    const vec2 second = curve.evaluate_curve(t, second_only, coords::current, eval_side::none).second;
    // Near a tip at t0 the derivative is about (t - t0) times the second derivative, so the
    // quotient of their lengths is the parameter distance to the tip. With a range of width 2 and
    // a second derivative of length 10, a derivative shorter than 2e-6 counts as standing still.
    // Where both vanish, the strict comparison gives false.
    return length(derivative) < sliver * curve.parameter_range().width() * length(second);
}

curve_point point_curve_parameter(vec2 point, double start, const internal_geometry& curve,
                                  curve_solution* record) {
    foot_problem problem(curve, point, record ? record->wanted_side() : corner_side::either);
    // The outcome is reported before success is tested, so the record also tells of a failure.
    // Without a record the solve is plain and either side of a corner will do.
    const auto result =
        reported(solve_parameter(problem, start, record ? record->mode : solve_mode::plain), record);
    if (!result) return {false, curve.normalise_parameter(start), point};
    const interval_bound* at_corner = result.solution.bound_on(curve);
    return {true, result.t, at_corner ? at_corner->frame(curve).point : curve.point_at(result.t)};
}

curve_point tangent_direction_parameter(vec2 point, vec2 direction, double start,
                                        const internal_geometry& curve, curve_solution* record) {
    parallel_tangent_problem problem(curve, direction);
    const auto result =
        reported(solve_parameter(problem, start, record ? record->mode : solve_mode::restart), record);
    // The given point takes no part in the search and serves only as the answer when nothing is
    // found.
    if (!result) return {false, curve.normalise_parameter(start), point};
    return {true, result.t, curve.point_at(result.t)};
}

bool curve_intersection_near(search_end curve, search_end other) {
    const internal_geometry &c = curve.geometry, &g = other.geometry;
    const double start = curve.start.parameter();
    const auto meet_analytic = [&](curve_problem_1d&& problem) {
        const solve_result_1d result = solve_parameter(problem, start);
        if (!result) return false;
        curve.result.set_parameter(result.t);
        other.result.set_point(c.point_at(result.t));
        return true;
    };
    const auto meet_curve = [&](curve_problem_2d&& problem) {
        const solve_result_2d result = solve_parameters(problem, start, other.start.parameter());
        // The solve is tested before storing, so a failed search leaves both results as they were.
        return result && store(curve, other, result);
    };
    if (g.is_line()) return meet_analytic(on_line_problem(c, g.line_point(), g.line_direction()));
    if (g.is_circle()) return meet_analytic(on_circle_problem(c, g.circle_center(), g.circle_radius()));
    if (is_whole_ellipse(g)) return meet_curve(curve_ellipse_problem(c, g, pair_condition::common_point));
    return g.is_curve() && meet_curve(common_point_problem(c, g));
}

bool curve_normal_positions(search_end curve, search_end other, curve_solution* callers) {
    return with_record({}, callers, [&](curve_solution& record) {
        const internal_geometry& g = other.geometry;
        if (g.is_point()) return foot_of_point(curve, other, record);
        // A normal along the line needs a tangent square to it: for a line along (1, 0) the curve
        // is searched for a vertical tangent. A held curve keeps its place and only the foot on
        // the line is set.
        if (g.is_line())
            return curve.start.is_held()
                       ? store_with_foot(curve, curve.start.parameter(), other)
                       : tangent_against_line(curve, other, perp(g.line_direction()), record);
        if (g.is_circle()) return normal_to_circle(curve, other, record);
        if (is_whole_ellipse(g))
            return store(curve, other, normal_to_ellipse(curve, g, other.start.parameter(), record));
        return g.is_curve() && normal_between_curves(curve, other, record);
    });
}

namespace {

// Where the first curve stands still, as at an end whose first two control points coincide, it has no
// tangent: the common normal's conditions are met there wherever the other curve is. The distance from that
// point is extreme only at the feet of its normals on the other curve.
bool has_no_tangent(const internal_geometry& curve, double t) {
    return length(curve.derivative_at(t)) < res_epsilon;
}

bool foot_on_other(search_end other, vec2 point, double start, curve_solution& record) {
    const internal_geometry& g = other.geometry;
    if (is_whole_ellipse(g)) {
        const ellipse_foot foot = ellipse_foot_from_start(point, start, g);
        other.result.set_parameter(foot.t);
        return foot.found;
    }
    const curve_point foot = point_curve_parameter(point, start, g, &record);
    other.result.set_parameter(foot.t);
    return foot.found;
}

bool store_normal_pair(search_end curve, search_end other, const solve_result_2d& result,
                       curve_solution& record) {
    const bool solved = store(curve, other, result);
    // A pair found where the first curve has no tangent meets the conditions for whatever t2 the
    // solver stopped at. The first parameter is kept, the second is searched again as a foot from
    // t2, and the answer is then whether that foot was found.
    if (!solved || !has_no_tangent(curve.geometry, result.t1)) return solved;
    return foot_on_other(other, curve.geometry.point_at(result.t1), result.t2, record);
}

} // namespace

bool curve_distance_pair(search_end curve, search_end other, curve_solution* callers) {
    // Unlike the normal search, this one starts from a copy of the caller's record, so its mode
    // and side take effect.
    return with_record(callers ? *callers : curve_solution{}, callers, [&](curve_solution& record) {
        const internal_geometry& g = other.geometry;
        if (g.is_point()) return foot_of_point(curve, other, record);
        if (g.is_line()) return tangent_against_line(curve, other, g.line_direction(), record);
        if (g.is_circle()) return distance_to_circle(curve, other, record);
        if (!g.is_curve()) return false;
        const double t1 = curve.start.parameter(), t2 = other.start.parameter();
        if (is_whole_ellipse(g)) {
            curve_ellipse_problem problem(curve.geometry, g, pair_condition::common_normal);
            return store_normal_pair(curve, other, reported(solve_parameters(problem, t1, t2), &record),
                                     record);
        }
        const curve_parameter_pair result = curve_pair_extreme_distance(curve.geometry, g, t1, t2, &record);
        return store_normal_pair(curve, other, {result.found, result.t1, result.t2, {}}, record);
    });
}

curve_parameter_pair curve_pair_extreme_distance(const internal_geometry& first,
                                                 const internal_geometry& second, double start1,
                                                 double start2, curve_solution* record) {
    common_normal_problem problem(first, second, record ? record->wanted_side() : corner_side::either,
                                  !record || record->in_order);
    solve_result_2d result = solve_parameters(problem, start1, start2);
    if (!result) {
        // A search that ran into a limit still hands back a pair: the limit, and the foot of that
        // end on the other curve. If the first curve has the range 0 to 1 and stops at the top, t1
        // becomes 1 and t2 is searched from start2. The first curve is asked first, and
        // result.solved stays false throughout.
        if (const auto end = limit_reached_on(first, result.solution)) {
            result.t1 = *end;
            result.t2 = foot_of_end(first.point_at(*end), second, start2, false, result.solution);
        } else if (const auto other_end = limit_reached_on(second, result.solution)) {
            result.t2 = *other_end;
            result.t1 = foot_of_end(second.point_at(*other_end), first, start1, true, result.solution);
        }
    }
    if (record) *record = result.solution;
    return {result.solved, result.t1, result.t2};
}

bool nearest_extreme_distance_pair(const internal_geometry& first, const internal_geometry& second,
                                   position_record& on_first, position_record& on_second) {
    std::optional<double> least;
    for (const position_pair& pair : extreme_distance_pairs(first, second, pair_search::normal)) {
        const double apart = distance(pair.first.point(), pair.second.point());
        // Of equally distant pairs the earliest stays. With no pairs at all neither position is
        // written and the function returns false.
        if (least && apart >= *least) continue;
        least = apart;
        on_first.assign_from(pair.first);
        on_second.assign_from(pair.second);
    }
    return least.has_value();
}

} // namespace rkn
