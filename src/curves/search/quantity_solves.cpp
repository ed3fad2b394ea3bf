/*
 * Solves for the parameters at which curves meet a condition on direction, curvature, derivative
 * or length. The solving goes through solve_end for one unknown and solve_ends for two, which
 * start from the given positions, pass the outcome to the optional record and write the result
 * positions. Matching one end to another first turns the other end's quantity into a fixed target,
 * and so becomes an interpolation.
 */
#include "curves/search/quantity_solves.h"

#include "curves/solve/problems_2d.h"
#include "geometry/curved/curvature.h"

namespace rkn {
namespace {

bool solve_end(curve_problem_1d&& problem, search_end end, eval_side side, curve_solution* record) {
    const double start = end.start.parameter();
    // A held end succeeds without a solve: the problem is not evaluated and the record is not
    // written, so true does not say that the quantity matches.
    if (side != eval_side::none) {
        end.result.set_parameter(start);
        return true;
    }
    const solve_result_1d result = reported(solve_parameter(problem, start), record);
    end.result.set_parameter(result ? result.t : start);
    return result.solved;
}

bool solve_ends(curve_problem_2d&& problem, search_end first, search_end second, curve_solution* record) {
    const double start1 = first.start.parameter(), start2 = second.start.parameter();
    const solve_result_2d result = reported(solve_parameters(problem, start1, start2), record);
    first.result.set_parameter(result ? result.t1 : start1);
    second.result.set_parameter(result ? result.t2 : start2);
    return result.solved;
}

void keep(search_end end) {
    if (end.geometry.is_curve()) return end.result.set_parameter(end.start.parameter());
    end.result.set_point(end.start.point());
}

// Derivatives need a parametrisation, so only curves have them here. A circle has one curvature
// everywhere but no single direction.
bool has_quantity(const internal_geometry& g, curve_quantity quantity) {
    if (g.is_curve()) return true;
    if (quantity == curve_quantity::curvature || quantity == curve_quantity::radius)
        return g.is_line() || g.is(geometry_kind::circle);
    return quantity == curve_quantity::direction && g.is_line();
}

} // namespace

bool solve_equal_quantity_one_end(curve_quantity quantity, bool same_orientation, search_end solved,
                                  eval_side solved_side, search_end other, eval_side other_side,
                                  curve_solution* record) {
    const internal_geometry& g = other.geometry;
    const double t = other.start.parameter();
    keep(other);
    if (!has_quantity(g, quantity)) {
        keep(solved);
        return false;
    }
    // The type of the target picks the overload: an angle, curvature or radius goes in as a
    // double, a derivative as a vec2. The target is the other end's own value; solve_interpolation
    // reverses it for opposite orientation, so it must not be reversed here too.
    const auto reach = [&](auto target) {
        return solve_interpolation(quantity, same_orientation, solved, solved_side, target, record);
    };
    switch (quantity) {
    case curve_quantity::direction:
        return reach(angle_of(g.is_line() ? g.line_direction() : g.derivative_at(t, other_side)));
    case curve_quantity::curvature: return reach(curvature_at(g, t, other_side));
    case curve_quantity::radius: return reach(radius_of_curvature_at(g, t, other_side));
    case curve_quantity::first_derivative: return reach(g.derivative_at(t, other_side));
    case curve_quantity::second_derivative: return reach(g.second_derivative_at(t, other_side));
    }
    return false;
}

bool solve_equal_quantity_pair(curve_quantity quantity, bool same_orientation, search_end first,
                               search_end second, curve_solution* record) {
    return solve_ends(equal_quantity_problem(first.geometry, second.geometry, quantity, same_orientation),
                      first, second, record);
}

bool solve_interpolation(curve_quantity quantity, bool same_orientation, search_end solved, eval_side side,
                         double target, curve_solution* record) {
    // Opposite directions differ by half a turn, opposite curvatures and radii by their sign: 0.5
    // becomes 0.5 + pi as an angle but -0.5 as a curvature.
    if (!same_orientation)
        target = quantity == curve_quantity::direction ? principal_angle(target + pi) : -target;
    return solve_end(scalar_target_problem(solved.geometry, quantity, target), solved, side, record);
}

bool solve_interpolation(curve_quantity quantity, bool same_orientation, search_end solved, eval_side side,
                         vec2 target, curve_solution* record) {
    return solve_end(vector_target_problem(solved.geometry, quantity, same_orientation ? target : -target),
                     solved, side, record);
}

bool solve_curve_length_parameter(search_end solved, bool solved_is_start, double fixed, double length,
                                  curve_solution* record) {
    // With any side but none, solve_end would leave the end at its start.
    return solve_end(length_problem(solved.geometry, solved_is_start, fixed, length), solved, eval_side::none,
                     record);
}

bool solve_curve_length_pair(search_end start, search_end end, double length, curve_solution* record) {
    // Both parameters are taken on the curve of `start`; the geometry of `end` is not consulted.
    return solve_ends(length_pair_problem(start.geometry, length), start, end, record);
}

} // namespace rkn
