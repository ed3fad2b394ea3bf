// A line, or two parallel lines of one body, at two distances of which one or both are from curves.
#include "curves/pairs/curved/offset_problems.h"
#include "curves/pairs/match.h"
#include "curves/pairs/two_distances_curves.h"
#include "curves/search/curve_search.h"
#include "geometry/relations/identity_tests.h"

#include <algorithm>

namespace rkn {
namespace {

// Parallel within res_epsilon counts as placed; passing just the default tolerance of
// directions_parallel makes the result degenerate.
readiness how_parallel(const pair_problem& a, const pair_problem& b) {
    if (directions_parallel(*a.placed, *b.placed, res_epsilon)) return readiness::placed;
    return directions_parallel(*a.placed, *b.placed) ? readiness::degenerate : readiness::not_placed;
}

// How far to the right of a's line b's reference has to lie, given how far to the right of b's own.
double referred_to_first(const pair_problem& a, const pair_problem& b, double reach) {
    if (geometries_identical(*a.placed, *b.placed)) return reach;
    const vec2 along = a.placed->line_direction();
    // Right of a line running against a's is left of a's, hence the sign change; the cross product
    // adds how far b's line lies to the right. With a along (1, 0) through the origin, b along
    // (-1, 0) through (0, -3) and reach 1, this gives -1 + 3 = 2.
    return (dot(along, b.placed->line_direction()) < 0 ? -reach : reach) +
           cross(b.placed->line_point() - a.placed->line_point(), along);
}

// Turns a's line about its own point, and moves it onto the target.
void move_line_onto(const pair_problem& a, corner_line target, transform& motion) {
    // The turn leaves this point where it is, so the shift can be measured from it afterwards. The
    // shift is purely across the target, without sliding the line along itself.
    const vec2 through = a.placed->line_point();
    turn_onto(a.placed->line_direction(), target.direction, through, motion);
    motion.translate(cross(target.point - through, target.direction) * perp(target.direction));
}

struct tangent_root {
    readiness result = readiness::not_placed;
    double t = 0.0;
    bool at_corner = false;
};

// The tangent of a curve that has a point at a given distance to its left.
class tangent_search {
public:
    tangent_search(const pair_problem& to_curve, vec2 point, double reach)
        : to_curve_(to_curve), curve_(*to_curve.given), point_(point), reach_(reach),
          problem_(curve_, point, reach) {}

    // Solves from one start, or from a second if the first fails, and then treats a double root
    // separately: the tangent equation has no slope there, so the point's foot on the curve
    // settles the place better.
    tangent_root find() {
        const found_parameter start =
            curve_.is_ellipse() ? towards_line()
                                : measure_distance_entry(curve_, to_curve_.dimension, *to_curve_.placed);
        if (!start.found) return {};
        solve_result_1d solved = solve_parameter(problem_, start.t);
        if (!solved && !problem_.tangency) solved = solve_parameter(problem_, towards_line().t);
        tangent_root found{solved ? readiness::placed : readiness::not_placed, solved.t,
                           ended_at_corner(solved.solution)};

        // A point on the curve itself has the tangent at its foot, as a double root.
        if (!problem_.tangency && std::abs(reach_) < length_tolerance()) {
            const curve_point foot = point_curve_parameter(point_, solved.t, curve_);
            // After a successful solve the wider res_linear() is enough for the point to count as
            // on the curve; without one the foot must be within length_tolerance().
            const bool on_curve =
                foot && distance(foot.point, point_) < (solved ? res_linear() : length_tolerance());
            // The foot replaces a solved root just when the equation also holds between the two,
            // so that they are one flat root and not two separate tangents.
            if (on_curve && (!solved || solves_all_between(solved.t, foot.t))) {
                found = {readiness::placed, foot.t};
                problem_.tangency = foot.t;
            }
        }
        if (problem_.tangency) return at_double_root(found);
        // A root that solve_parameter accepts but converged_at does not is passed on as
        // degenerate.
        if (solved && !problem_.converged_at(found.t)) found.result = readiness::degenerate;
        return found;
    }

    vec2 direction(const tangent_root& found) const {
        // The curve has no single tangent at a corner, so the direction is the one the problem
        // stored when it accepted the corner.
        return found.at_corner ? problem_.corner_direction : unit(curve_.derivative_at(found.t));
    }

private:
    found_parameter towards_line() const {
        return curve_parameter_of_point(curve_, to_curve_.dimension, *to_curve_.placed);
    }

    bool solves_all_between(double from, double to) {
        constexpr double uneven[] = {0.1794529564253, 0.4535479843895, 0.7697123512145, 0.8913124436132};
        return std::all_of(std::begin(uneven), std::end(uneven), [&](double share) {
            // A parameter at which the problem cannot be evaluated counts against a shared root.
            const auto here = problem_.evaluate(from + (to - from) * share);
            return here && std::abs(here->value) < res_linear();
        });
    }

    // Moves to the perpendicular foot near the tangency and compares the point's distance there
    // with the reach; if that fails, the caller's result stands.
    tangent_root at_double_root(tangent_root otherwise) const {
        const solve_result_1d foot = smooth_foot(curve_, point_, *problem_.tangency);
        if (!foot) return otherwise;
        const curve_place place(curve_, foot.t, eval_side::none);
        const readiness result = readiness_for(dot(place.point - point_, place.normal()) - reach_);
        return is_placed(result) ? tangent_root{result, foot.t} : otherwise;
    }

    const pair_problem& to_curve_;
    const internal_geometry& curve_;
    vec2 point_;
    double reach_;
    point_tangent_problem problem_;
};

// Where the search on a curve starts, with the offset as seen along the curve there.
struct tangent_start {
    tangent_start(const pair_problem& on, vec2 along, double offset_along_line) : pair(on) {
        curve_solution record(pair.dimension);
        measured = curve_parameter_of_point(*pair.given, pair.dimension, *pair.placed, &record);
        const eval_side side = help_side(pair);
        const curve_place place(*pair.given, measured.t, side,
                                side == eval_side::none ? record.bound_on(*pair.given) : nullptr);
        // Right of the line is left of a curve that runs against it, so an offset of 2 becomes -2
        // there.
        offset = dot(along, place.derivative) < 0 ? -offset_along_line : offset_along_line;
    }

    // Whether a start that was not found can be found with more care.
    bool measure_again() {
        // The offset keeps the sign from the first start; just the parameter is renewed.
        if (measured.found) return false;
        curve_solution record(pair.dimension);
        record.mode = solve_mode::nearest;
        measured = curve_parameter_of_point(*pair.given, pair.dimension, *pair.placed, &record);
        return measured.found;
    }

    offset_point at(double t) const { return {pair.given->frame_at(t), offset}; }

    const pair_problem& pair;
    found_parameter measured;
    double offset;
};

} // namespace

readiness two_distance_line_curve_point(const pair_problem& to_point, const pair_problem& to_curve, int code,
                                        transform& motion) {
    const readiness parallel = how_parallel(to_point, to_curve);
    if (!is_placed(parallel)) return parallel;
    // A code above 1 mirrors both distances; further down it also sets an undirected line against
    // the curve's tangent.
    const double sense = code > 1 ? -1 : 1;
    const double point_left =
        sense * (to_point.side() == 0 ? std::abs(to_point.value) : -to_point.value_by_side());
    const double curve_right = sense * referred_to_first(to_point, to_curve, -to_curve.value_by_side());

    // The point lies point_left to the left of the line and the curve curve_right to its right, so
    // with 3 and 2 the curve must pass 5 to the right of the point.
    tangent_search search(to_curve, to_point.given->generic_point(), point_left + curve_right);
    const tangent_root found = search.find();
    if (!is_placed(found.result)) return found.result;
    const vec2 tangent = search.direction(found);
    const bool reversed = to_curve.is_directed() ? !to_curve.same_sense() : code > 1;
    move_line_onto(
        to_point,
        {to_curve.given->point_at(found.t) - curve_right * perp(tangent), reversed ? -tangent : tangent},
        motion);
    store_parameter(to_curve, found.t);
    return std::min(parallel, found.result);
}

readiness two_distance_line_curve_curve(const pair_problem& a, const pair_problem& b, transform& motion) {
    readiness result = how_parallel(a, b);
    if (!is_placed(result)) return result;
    const vec2 along = a.placed->line_direction();
    tangent_start first(a, along, a.side_factor() * a.value);
    tangent_start second(b, along, -referred_to_first(a, b, -b.side_factor() * b.value));

    common_tangent_problem problem(*a.given, first.offset, *b.given, second.offset);
    solve_result_2d solved = solve_parameters(problem, first.measured.t, second.measured.t);
    if (!solved && !problem.tangency) {
        // Both are called before the test, so that success with one does not keep the other start
        // from being renewed.
        const bool first_better = first.measure_again(), second_better = second.measure_again();
        if (first_better || second_better)
            solved = solve_parameters(problem, first.measured.t, second.measured.t);
    }
    // At a touch both derivatives of the first equation vanish, so the place is taken from the
    // curves' common normal instead, and accepted if the offsets agree there.
    if (problem.tangency) {
        const solve_result_2d touch = smooth_common_normal(*a.given, *b.given, {}, *problem.tangency);
        const offset_point p = first.at(touch.t1), q = second.at(touch.t2);
        const readiness touching = readiness_for(cross(p.point - q.point, q.tangent));
        if (touch && is_placed(touching)) {
            solved = touch;
            result = std::min(result, touching);
        }
    } else if (solved && !problem.converged_at(solved.t1, solved.t2)) {
        result = readiness::degenerate;
    }
    if (!solved) return readiness::not_placed;

    const offset_point touch = second.at(solved.t2);
    corner_line line =
        ended_at_corner(solved.solution) ? problem.line_at_corner : corner_line{touch.point, touch.tangent};
    // An undirected line keeps the sense nearer its present direction; a directed one follows
    // b.same_sense().
    if (b.is_directed() ? !b.same_sense() : dot(line.direction, along) < 0) line.direction = -line.direction;
    move_line_onto(a, line, motion);
    store_parameter(a, solved.t1);
    store_parameter(b, solved.t2);
    return result;
}

} // namespace rkn
