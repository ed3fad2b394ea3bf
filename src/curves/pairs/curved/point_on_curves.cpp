// A point at two distances, of which one or both are from curves.
#include "curves/pairs/curved/offset_problems.h"
#include "curves/pairs/two_distances_curves.h"
#include "geometry/curved/extension.h"
#include "graph/dimensions/dimension_data.h"

#include <algorithm>

namespace rkn {
namespace {

double offset_of(const pair_problem& pair) { return pair.side_factor() * pair.value; }

// The order matters: b's point plus this vector is a's point. The pair passed second is the one
// whose point the problems put on its offset.
vec2 shift_between(const pair_problem& a, const pair_problem& b) {
    return a.placed->generic_point() - b.placed->generic_point();
}

// A parameter, or two, and how good it is.
struct root {
    // An empty root thus means failure, and `return {}` relies on that. `corner_point` is set when
    // the root lies on the arc round a corner, where one parameter stands for many points and
    // cannot tell which.
    readiness result = readiness::not_placed;
    double t = 0.0;
    double second = 0.0;
    std::optional<vec2> corner_point = {};
};

template <class Problem>
root root_of(const solve_result_1d& solved, Problem& problem, eval_side side) {
    if (!solved) return {};
    const bool exact = problem.tangency || problem.converged_at(solved.t);
    // With a side given, the curve has a definite tangent at the corner and move_onto can work the
    // point out from the parameter. Only a free side needs the point that the problem found on the
    // arc.
    const bool at_corner = side == eval_side::none && ended_at_corner(solved.solution);
    return {exact ? readiness::placed : readiness::degenerate, solved.t, 0.0,
            at_corner ? std::optional(problem.corner_point) : std::nullopt};
}

// Moves the pair's point onto the offset of its curve, at the root.
readiness move_onto(const pair_problem& pair, double offset, const root& found, transform& motion) {
    // A failed root leaves both the motion and the stored parameter as they were. The corner's
    // point goes before the one computed from the parameter, and without it a tangent is needed to
    // know where the offset lies.
    if (!is_placed(found.result)) return found.result;
    const curve_place place(*pair.given, found.t, help_side(pair));
    if (!found.corner_point && !place.has_tangent()) return readiness::not_placed;
    motion.translate(found.corner_point.value_or(place.offset_by(offset)) - pair.placed->generic_point());
    store_parameter(pair, found.t);
    return found.result;
}

// ---- From a point and a curve

// Just beside the parameter at which the curve passes through the reference point.
double start_beside(const internal_geometry& curve, double through, double towards) {
    const curve_range range = curve.parameter_range();
    const double speed = length(curve.derivative_at(through)), resolution = curve.parameter_resolution();
    // Dividing by the speed makes the step about res_linear long on the curve, whatever its
    // parametrization: at speed 50 it is res_linear / 50. Where the curve nearly stands still the
    // quotient would blow up, so a few parameter resolutions serve instead.
    const double step = speed >= res_linear() ? res_linear() / speed : 10 * resolution;
    const auto at = [&](double end) { return range.bounded && std::abs(through - end) < resolution; };
    // At an end of the range the step goes inwards. Elsewhere it goes to the side where `towards`
    // lies, and downwards if that equals `through`.
    const double start =
        at(range.lower) || (!at(range.upper) && towards > through) ? through + step : through - step;
    return range.bounded ? range.clamp(start) : start;
}

// Looks for the parameter at which the curve's offset meets the circle about the reference point,
// moved back by the shift between the two placed points. A caller runs find() first and may then
// hand the root to with_turn().
class point_and_curve {
public:
    point_and_curve(const pair_problem& to_point, const pair_problem& to_curve)
        : to_curve_(to_curve), curve_(*to_curve.given), side_(help_side(to_curve)),
          shift_(shift_between(to_point, to_curve)), centre_(to_point.given->generic_point()),
          radius_(to_point.value) {}

    // The search starts at the curve parameter of the placed point, to find the root near where it
    // is now. What the problem noted on the way is looked at before the solver's own verdict,
    // because a touch or a pass through the centre makes that verdict unreliable.
    root find() const {
        const double start = curve_parameter_of_point(curve_, to_curve_.dimension, *to_curve_.placed).t;
        offset_circle_problem problem = pose();
        const solve_result_1d solved = solve_parameter(problem, start);
        if (problem.tangency) {
            // A touching point lies on the normal through the circle's centre, and that foot is
            // well determined where the double root is not. If its offset point misses the circle,
            // control falls through to root_of.
            const solve_result_1d foot = smooth_foot(curve_, centre_ - shift_, *problem.tangency);
            const readiness touch = foot ? problem.check(foot.t, side_) : readiness::not_placed;
            if (is_placed(touch)) return {touch, foot.t};
        } else if (problem.through_centre) {
            // At the centre the squared distance has no slope, so Newton's method cannot leave it.
            // A fresh problem is posed because the first still holds what it noted, and the search
            // begins a small step away.
            offset_circle_problem again = pose();
            const solve_result_1d beside =
                solve_parameter(again, start_beside(curve_, *problem.through_centre, start));
            if (!beside) return {};
            return {again.tangency ? readiness::degenerate : readiness::placed, beside.t};
        } else if (!solved) {
            // A root at the very end of the curve leaves the solver stopped at its bound.
            const double t = solved.solution.first_parameter;
            // Two things limit the grade: how well the offset point lies on the circle, and
            // whether the parameter is as exact as rounding allows.
            return {std::min(problem.check(t, side_),
                             problem.converged_at(t) ? readiness::placed : readiness::degenerate),
                    t};
        }
        return root_of(solved, problem, side_);
    }

    // When the root turns the wrong way about the point, the one that the help position leads to.
    root with_turn(root found, int code) const {
        // Only codes 1 and 2 stand for a turn. A point on a corner's arc is left alone.
        if (!is_placed(found.result) || found.corner_point || (code != 1 && code != 2) ||
            !to_curve_.dimension)
            return found;
        const curve_place place(curve_, found.t, side_);
        const vec2 point = place.offset_by(offset_of(to_curve_)) + shift_;
        // Seen from the placed point, a curve point to the left of the direction to the centre
        // counts as code 2, one to the right as code 1. For a point at the origin, centre (1, 0)
        // and curve point (0, 1), the cross product is 1, hence 2. When the three are nearly in
        // line the sign is rounding, so the root is kept.
        const double turn = cross(unit(centre_ - point), unit(place.point - point));
        const auto help = to_curve_.dimension->help_parameter_on(curve_);
        if (std::abs(turn) < res_angular() || (turn > 0 ? 2 : 1) == code || !help) return found;
        offset_circle_problem problem = pose();
        const solve_result_1d solved = solve_parameter(problem, *help);
        // The first root stays unless the search from the help position ends in a plain crossing.
        // Only the parameter is exchanged; the grade remains the first root's.
        if (solved && !problem.tangency && !ended_at_corner(solved.solution)) found.t = solved.t;
        return found;
    }

private:
    offset_circle_problem pose() const { return {curve_, offset_of(to_curve_), shift_, centre_, radius_}; }

    const pair_problem& to_curve_;
    const internal_geometry& curve_;
    eval_side side_;
    vec2 shift_, centre_;
    double radius_;
};

// ---- From a line and a curve

// A curve that does not cross the line may still end on it.
root end_on_line(const offset_line_problem& problem, eval_side side, double start) {
    const internal_geometry& curve = *problem.curve();
    const curve_range range = curve.parameter_range();
    // The ends of the curve itself are tested here, not those of its offset, so callers must make
    // sure that both distances are zero within tolerance. An unbounded curve has no ends to offer.
    if (!range.bounded) return {};
    const auto at = [&](double t) { return root{readiness_for(problem.miss(curve.point_at(t, side))), t}; };
    const root upper = at(range.upper), lower = at(range.lower);
    const bool upper_nearer = std::abs(start - range.lower) > std::abs(start - range.upper);
    // With both ends on the line, the one nearer the start wins: on a range from 0 to 1 a start of
    // 0.8 gives the upper, and a tie gives the lower. With neither on it, the lower end is
    // returned with its failing grade.
    return is_placed(upper.result) && (!is_placed(lower.result) || upper_nearer) ? upper : lower;
}

// ---- From two curves

double directed_offset_of(const pair_problem& pair) {
    return pair.is_directed() ? pair.signed_value() : offset_of(pair);
}

// Gives back the end's exact value when t denotes the same point, so that a meeting at shared ends
// is judged at the ends and not a rounding error away from them.
double snapped_to_end(const internal_geometry& curve, double t) {
    const curve_range range = curve.parameter_range();
    for (const double end : {range.lower, range.upper})
        if (curve.same_parameter_point(t, end)) return end;
    return t;
}

// Finds the pair of parameters at which the offsets of two curves meet, the second displaced by
// the shift between the placed points.
class two_curves {
public:
    two_curves(const pair_problem& a, const pair_problem& b)
        : a_(a), b_(b), first_(*a.given), second_(*b.given), shift_(shift_between(a, b)),
          problem_(first_, directed_offset_of(a), second_, directed_offset_of(b), shift_) {}

    root find() {
        const double start1 = curve_parameter_of_point(first_, a_.dimension, *a_.placed).t;
        solve_result_2d solved =
            solve_parameters(problem_, start1, curve_parameter_of_point(second_, b_.dimension, *b_.placed).t);
        // The help positions give a second pair of starts when the first leads nowhere. After a
        // touch this is skipped, since the noted parameters are then a better lead.
        if (!solved && !problem_.tangency)
            solved = solve_parameters(problem_, help_start(a_).t, help_start(b_).t);
        if (!problem_.tangency) return solved ? root_at(solved, readiness::placed) : meeting_ends();

        // Curves that touch where both end are tried at the exact ends first, and accepted only if
        // they meet there fully. Next comes the common normal, which pins the touch down, and last
        // the solver's inexact root, graded degenerate.
        if (solved && first_.parameter_range().bounded && second_.parameter_range().bounded) {
            const root ends = checked(snapped_to_end(first_, solved.t1), snapped_to_end(second_, solved.t2));
            if (ends.result == readiness::placed) return ends;
        }
        if (const solve_result_2d touch = smooth_common_normal(first_, second_, shift_, *problem_.tangency))
            if (const root found = checked(touch.t1, touch.t2); is_placed(found.result)) return found;
        return solved ? root_at(solved, readiness::degenerate) : meeting_ends();
    }

private:
    static found_parameter help_start(const pair_problem& pair) {
        return measure_distance_entry(*pair.given, pair.dimension, *pair.placed);
    }

    root root_at(const solve_result_2d& solved, readiness result) const {
        const bool free_side = help_side(a_) == eval_side::none || help_side(b_) == eval_side::none;
        const bool at_corner = free_side && ended_at_corner(solved.solution);
        // The corner may belong to either curve, but the point kept is that of the first pair,
        // which is the one move_onto moves.
        return {result, solved.t1, solved.t2,
                at_corner ? std::optional(problem_.corner_point) : std::nullopt};
    }

    root checked(double t1, double t2) const {
        const vec2 p = curve_place(first_, t1, help_side(a_)).offset_by(directed_offset_of(a_));
        const vec2 q = curve_place(second_, t2, help_side(b_)).offset_by(directed_offset_of(b_));
        // The shift carries the second point to where the first must be. With p = (3, 1), q = (1,
        // 1) and a shift of (2, 0) the gap is 0.
        return {readiness_for(distance(p, q + shift_)), t1, t2};
    }

    // Two curves that do not cross may still share an end. Of several, the one nearest the help positions.
    root meeting_ends() const {
        // Ends of the curves can stand for ends of the offsets only when both offsets vanish and
        // the two placed points coincide.
        if (std::max({std::abs(a_.value), std::abs(b_.value), length(shift_)}) >= length_tolerance())
            return {};
        const found_parameter near_first = help_start(a_), near_second = help_start(b_);
        if (!first_.is_bounded() || !second_.is_bounded() || !near_first.found || !near_second.found)
            return {};
        // These come before the ranges are read, so that the ends are those of the curves without
        // their extensions.
        const extensions_off first_hidden(first_), second_hidden(second_);
        const curve_range first = first_.parameter_range(), second = second_.parameter_range();
        const auto score = [&](const root& r) {
            return length_squared({r.t - near_first.t, r.second - near_second.t});
        };
        root best;
        for (const double t1 : {first.upper, first.lower}) {
            for (const double t2 : {second.upper, second.lower}) {
                const root ends = checked(t1, t2);
                // Only ends that really meet compete, by squared distance in the two parameters
                // from the help positions. For help at (0.1, 0.9), ends (0, 1) score 0.02 and ends
                // (1, 1) score 0.82. On equal scores the later pair wins, and without a meeting
                // `best` stays a failure.
                if (is_placed(ends.result) && (!is_placed(best.result) || score(ends) <= score(best)))
                    best = ends;
            }
        }
        return best;
    }

    const pair_problem &a_, &b_;
    const internal_geometry &first_, &second_;
    vec2 shift_;
    // Declared last because it is initialised from first_, second_ and shift_. Both solves in
    // find() use this one object, and its tangency and corner point are read after them.
    offset_pair_problem problem_;
};

} // namespace

readiness two_distance_curve_point(const pair_problem& to_point, const pair_problem& to_curve, int code,
                                   transform& motion) {
    const point_and_curve search(to_point, to_curve);
    return move_onto(to_curve, offset_of(to_curve), search.with_turn(search.find(), code), motion);
}

readiness two_distance_curve_line(const pair_problem& to_line, const pair_problem& to_curve,
                                  transform& motion) {
    const internal_geometry& curve = *to_curve.given;
    const found_parameter start = measure_distance_entry(curve, to_curve.dimension, *to_curve.placed);
    if (!start.found) return readiness::not_placed;
    const corner_line line{to_line.given->line_point(), to_line.given->line_direction()};
    const double offset = offset_of(to_curve);
    const eval_side side = help_side(to_curve);

    offset_line_problem problem(curve, offset, shift_between(to_line, to_curve), line, offset_of(to_line));
    root found = root_of(solve_parameter(problem, start.t), problem, side);
    if (problem.tangency) {
        // Where the offset touches the wanted parallel, the curve's tangent is parallel to the
        // line, which fixes the parameter better than the double root. It replaces the solver's
        // root only if its offset point lies on that parallel.
        const solve_result_1d touch = smooth_parallel_tangent(curve, line.direction, *problem.tangency);
        const readiness result =
            readiness_for(problem.miss(curve_place(curve, touch.t, side).offset_by(offset)));
        if (touch && is_placed(result)) found = {result, touch.t};
    }
    // The last resort, open only when the point has to lie on both the curve and the line
    // themselves.
    if (!is_placed(found.result) && std::max(std::abs(offset), std::abs(to_line.value)) < length_tolerance())
        found = end_on_line(problem, side, start.t);
    return move_onto(to_curve, offset, found, motion);
}

readiness two_distance_curve_curve(const pair_problem& a, const pair_problem& b, transform& motion) {
    const root found = two_curves(a, b).find();
    const readiness result = move_onto(a, directed_offset_of(a), found, motion);
    // One translation serves both points, as they keep their shift: once the first is on its
    // offset, the second is on its own. Only its parameter remains to be stored, and not when the
    // move failed.
    if (is_placed(result)) store_parameter(b, found.second);
    return result;
}

} // namespace rkn
