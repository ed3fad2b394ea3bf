/*
 * Finds the parameters at which curves meet a dimension or an interpolation condition, mostly by
 * searches that run from start positions. The calls choose a search by the kind of curve and by
 * which help positions exist or are held, and some held positions are taken with no search.
 * search_record stands between the solver and the caller's record, and decides what a failed
 * search leaves: a limit, or the start. solve_one and solve_both carry the steps shared by
 * searches with one and two unknowns, with the solver passed in as a lambda.
 */
#include "curves/measure/curve_parameters.h"

#include "curves/measure/start_position.h"
#include "curves/search/curve_search.h"
#include "curves/search/ellipse_pairs.h"
#include "curves/search/quantity_solves.h"
#include "curves/solve/curve_solution.h"
#include "geometry/basic_geometry.h"
#include "geometry/curved/parameter_interval.h"
#include "geometry/relations/pair_positions.h"

#include <cmath>

namespace rkn {
namespace {

// In the jigged pass a search that runs into an end or a corner is not to leave the parameter there.
bool in_jigged_pass() {
    const position_mode mode = current_position_mode();
    return mode == position_mode::trial || mode == position_mode::incremental_trial;
}

// The record of one search: it starts as the caller's, and goes back only when a curve solver has run.
class search_record {
public:
    // The caller's record is copied only if there is one and the search is to start from it;
    // otherwise a new record is made for the dimension. The pointer is kept in both cases, so
    // `report` can write back even after a fresh start.
    search_record(const dimension_data* dimension, curve_solution* callers, bool start_from_callers = true)
        : own_(callers && start_from_callers ? *callers : curve_solution(dimension)), callers_(callers) {}

    // The solver works on the private copy, so the caller's record keeps its old contents until
    // `report` runs.
    curve_solution* get() { return &own_; }
    // A record whose curve count is zero counts as not run, and its code is then ignored.
    bool ended(solve_outcome outcome) const { return ran() && own_.code == outcome; }
    bool stopped_at_corner_in_jig() const {
        return in_jigged_pass() && ended(solve_outcome::at_discontinuity);
    }

    void report() const {
        if (callers_ && ran()) *callers_ = own_;
    }

    // The parameter that a one-unknown search leaves: its result, the limit it ran into, or its start.
    double outcome(bool found, double start, double result) const {
        // Take a start of 0.2 and a failed search that ends at the upper limit with
        // first_parameter 1.0. Normally the answer is 1.0 and the record is reported. In the
        // jigged pass `at_limit` is false, so the answer is 0.2 and the caller's record stays as
        // it was.
        const bool at_limit = !in_jigged_pass() &&
                              (ended(solve_outcome::first_at_lower) || ended(solve_outcome::first_at_upper));
        if (!found && !at_limit) return start;
        report();
        return found ? result : own_.first_parameter;
    }

    // The same for one curve of a failed two-unknown search.
    double limit_or(double start, const internal_geometry& curve) const {
        if (!ran() || in_jigged_pass()) return start;
        // The upper limit is tested first and wins if the record reports both. With usable limits
        // 0 and 1 and a start of 0.3, a curve at its lower limit gives 0, and one at neither limit
        // keeps 0.3.
        if (own_.at_upper_limit(curve)) return curve.usable_parameter_limits().upper;
        return own_.at_lower_limit(curve) ? curve.usable_parameter_limits().lower : start;
    }

private:
    bool ran() const { return own_.curve_count > 0; }

    curve_solution own_;
    // Not owned, and null when the caller wants no record back.
    curve_solution* callers_;
};

// Notes in the record the discontinuity, if any, on which a held parameter lies.
void locate_held_parameter(const internal_geometry& curve, double t, const dimension_data* dimension,
                           curve_solution& solution) {
    parameter_interval* interval = curve.curve_parameter_interval();
    interval_piece piece;
    // A curve without an interval, or a parameter that no piece holds, leaves the caller's record
    // untouched.
    if (!interval || !interval->locate(t, piece, false)) return;
    // From here the old record is replaced as a whole, even if neither bound turns out to be a
    // corner.
    solution = curve_solution(dimension, 1);
    const double tolerance = curve.parameter_resolution();
    // The lower bound is looked at last, so it wins if both match. The range runs from the bound's
    // upper_end_value to its lower_end_value, widened by the tolerance at both sides: with both
    // values 2.0 and a tolerance of 0.001, t = 2.0005 matches and t = 2.002 does not.
    for (const interval_bound* bound : {piece.upper, piece.lower})
        if (bound->is_corner() && bound->upper_end_value() - tolerance < t &&
            t < bound->lower_end_value() + tolerance)
            solution.first_bound = bound;
}

// The curve runs straight, so that it touches a line along a whole stretch.
bool straight_at(const internal_geometry& curve, const position_record& start) {
    // The scope must come before the parameter is read, so that the parameter, the gap test and
    // the frame all belong to the same position mode.
    const position_mode_scope as_drawn(position_mode::original);
    const double t = start.parameter();
    // No frame is taken inside a gap; such a place counts as not straight.
    if (curve.parameter_in_gap(t)) return false;
    const curve_frame frame = curve.frame_at(t);
    // The cross product vanishes when the two vectors are parallel or one of them is zero. The
    // test covers this one parameter only and is not scaled by the vectors' lengths.
    return std::abs(cross(frame.first, frame.second)) < res_epsilon;
}

// Without a help position only an ellipse can be searched, and its offset shares its parameter.
found_parameter search_ellipse(const internal_geometry& curve, const internal_geometry& other, bool normal) {
    // A curve that is not an ellipse is replaced by the geometry beneath it. If that is no ellipse
    // either, the answer is not found, with t at 0.
    const internal_geometry& ellipse = curve.is_ellipse() ? curve : curve.underlying_geometry();
    if (!ellipse.is_ellipse()) return {};
    position_record on_ellipse(ellipse), on_other(other), on_curve(curve);
    const bool found = normal ? ellipse_normal_positions(ellipse, other, on_ellipse, on_other)
                              : ellipse_pair_solve(ellipse, other, on_ellipse, on_other);
    if (!found) return {};
    // The search ran on the ellipse, so its parameter is moved to a position on the curve asked
    // about and normalised by that curve's own rule.
    on_curve.set_parameter(on_ellipse.parameter());
    return {curve.normalise_parameter(on_curve.parameter()), true};
}

found_parameters search_ellipses(const internal_geometry& first, const internal_geometry& second) {
    const internal_geometry &a = first.underlying_geometry(), &b = second.underlying_geometry();
    position_record on_a(a), on_b(b);
    // The solver takes the ellipse first, so the arguments are swapped when only the second
    // geometry is one. The positions are swapped with them, and the answer therefore still comes
    // back in the caller's order. With no ellipse on either side nothing is searched.
    const bool found = a.is_ellipse() ? ellipse_pair_solve(a, b, on_a, on_b)
                                      : b.is_ellipse() && ellipse_pair_solve(b, a, on_b, on_a);
    return {on_a.parameter(), on_b.parameter(), found};
}

// An end without a help position starts opposite the other.
void start_opposite(start_position& unhelped, const internal_geometry& geometry,
                    const start_position& helped) {
    // Only an ellipse offset is swapped for what lies beneath it; other geometry is used as given.
    // The move changes the position alone and leaves the `helped` flag as it was.
    const internal_geometry& beneath =
        geometry.is(geometry_kind::ellipse_offset) ? geometry.underlying_geometry() : geometry;
    move_nearest(unhelped.position, beneath, helped.position.point());
}

found_parameters normalised(found_parameters p, const internal_geometry& first,
                            const internal_geometry& second) {
    return {first.normalise_parameter(p.first), second.normalise_parameter(p.second), p.found};
}

// An equal-quantity constraint and the condition that prescribes the same quantity share one
// entry. `as_curvature` matters for the two curvature types only. Other types give no quantity,
// which the callers' lambdas turn into a failed search without calling the solver.
std::optional<curve_quantity> quantity_of(d_type type, bool as_curvature) {
    switch (type) {
    case d_type::equal_direction:
    case d_type::derivative_direction: return curve_quantity::direction;
    case d_type::equal_curvature:
    case d_type::curvature: return as_curvature ? curve_quantity::curvature : curve_quantity::radius;
    case d_type::equal_first_derivative:
    case d_type::first_derivative: return curve_quantity::first_derivative;
    case d_type::equal_second_derivative:
    case d_type::second_derivative: return curve_quantity::second_derivative;
    default: return std::nullopt;
    }
}

// Runs solve(end, record) for the parameter of one end.
template <class Solve>
found_parameter solve_one(const internal_geometry& curve, const dimension_data& dimension, bool first_end,
                          curve_solution* solution, Solve solve) {
    // The start is kept apart from the result, so that it is still there to fall back on when the
    // solve fails.
    const position_record start = start_position(curve, dimension, first_end).position;
    position_record result = blank_position(curve, &dimension);
    search_record record(&dimension, solution);
    const bool found = solve(search_end(curve, start, result), record.get());
    // This test has to precede `outcome`: at a corner in the jigged pass the start is given back
    // even if the solver reports success, and the caller's record is not updated.
    if (record.stopped_at_corner_in_jig()) return {start.parameter(), found};
    return {record.outcome(found, start.parameter(), result.parameter()), found};
}

// Runs solve(first end, second end, record) for the parameters of both.
template <class Solve>
found_parameters solve_both(const internal_geometry& first, const internal_geometry& second,
                            const dimension_data& dimension, curve_solution* solution, Solve solve) {
    position_record a = start_position(first, dimension, true).position;
    position_record b = start_position(second, dimension, false).position;
    // The solver moves both positions in place, so the starts have to be read before it runs.
    const double start_a = a.parameter(), start_b = b.parameter();
    // The search begins from a fresh record, not from the caller's, though the caller still
    // receives the outcome.
    search_record record(&dimension, solution, false);
    const bool found = solve(search_end(first, a), search_end(second, b), record.get());
    // Reported before success is known, so a failed search also reaches the caller, whether or not
    // it hit a limit.
    record.report();
    if (found) return {a.parameter(), b.parameter(), true};
    // Each end is judged alone: one may be left at its limit while the other returns to its start.
    return {record.limit_or(start_a, first), record.limit_or(start_b, second), false};
}

// Serves both the vector and the scalar conditions; the type of the value is all that differs in
// the call to the solver. The search is always for the dimension's first end.
template <class Value>
found_parameter solve_spline_condition(const internal_geometry& curve, const dimension_data& dimension,
                                       Value value, bool as_curvature, curve_solution* solution) {
    const auto quantity = quantity_of(dimension.type(), as_curvature);
    return solve_one(curve, dimension, true, solution, [&](search_end end, curve_solution* record) {
        return quantity && solve_interpolation(*quantity, dimension.aligned, end, dimension.side_on(curve),
                                               value, record);
    });
}

} // namespace

found_parameter curve_parameter_of_point(const internal_geometry& curve, const dimension_data* dimension,
                                         const internal_geometry& other, curve_solution* solution) {
    const position_record* help = dimension ? dimension->help_position_on(curve) : nullptr;
    // Only a held help position is taken without a search. A free or absent one goes on to
    // measure_fallback, which is also where `other` comes into play.
    if (!help || !help->is_held()) return measure_fallback(curve, dimension, other, solution);
    const double t = curve.normalise_parameter(start_position(curve, dimension).position.parameter());
    if (solution) locate_held_parameter(curve, t, dimension, *solution);
    return {t, true};
}

found_parameter measure_fallback(const internal_geometry& curve, const dimension_data* dimension,
                                 const internal_geometry& other, curve_solution* solution) {
    const bool normal = dimension && dimension->type() == d_type::normal;
    // With a dimension but no help position, an ellipse or the ellipse beneath the curve is
    // searched. With no dimension, the curve itself has to be an ellipse, or the answer is not
    // found at 0. Past this point the dimension is known to exist.
    if (!dimension || !dimension->has_help_position_on(curve))
        return dimension || curve.is_ellipse() ? search_ellipse(curve, other, normal) : found_parameter{};

    const position_record from = start_position(curve, dimension).position;
    const position_record other_from = start_position(other, dimension).position;
    position_record to = blank_position(curve, dimension), other_to = blank_position(other, dimension);
    const search_end on_curve(curve, from, to), on_other(other, other_from, other_to);
    const double start = curve.normalise_parameter(from.parameter());
    // These searches take no solution record, so for a curve that is not free-form the caller's
    // record stays unchanged.
    if (!is_free_form(curve)) {
        const bool found = normal ? g_normal_positions_near(on_curve, on_other)
                                  : g_distance_positions_near(on_curve, on_other);
        return {found ? to.parameter() : start, found};
    }

    search_record record(dimension, solution);
    const bool found = normal ? curve_normal_positions(on_curve, on_other, record.get())
                              : curve_distance_pair(on_curve, on_other, record.get());
    // A corner stop in the jigged pass normally gives the start back. A straight curve against a
    // line is exempt, because the two can touch along a whole stretch, and the usual outcome is
    // then used.
    if (record.stopped_at_corner_in_jig() && !(other.is_line() && straight_at(curve, from)))
        return {start, found};
    return {record.outcome(found, start, to.parameter()), found};
}

found_parameter measure_distance_entry(const internal_geometry& curve, const dimension_data* dimension,
                                       const internal_geometry& other) {
    // The order decides: any help parameter wins with no search, then a non-parametric `other`
    // leaves only the ellipse search, and what remains is solved for both curves with the second
    // parameter dropped.
    if (const auto help = dimension ? dimension->help_parameter_on(curve) : std::nullopt)
        return {curve.normalise_parameter(*help), true};
    if (!is_parametric_kind(other.kind())) return search_ellipse(curve, other, false);
    const found_parameters both = measure_distance(curve, other, dimension);
    return {both.first, both.found};
}

found_parameters measure_distance(const internal_geometry& first, const internal_geometry& second,
                                  const dimension_data* dimension, curve_solution* solution) {
    start_position a(first, dimension), b(second, dimension);
    const bool first_held = a.position.is_held(), second_held = b.position.is_held();
    if (!first_held && !second_held) return measure_distance_detail(first, second, dimension, solution);

    // Stays true when both ends are held, since their parameters are then given back without a
    // search.
    bool found = true;
    if (first_held != second_held) {
        start_position& loose = first_held ? b : a;
        const internal_geometry& loose_geometry = first_held ? second : first;
        const vec2 held_point = (first_held ? a : b).position.point();
        // A loose end without a help position has no start of its own, so it begins at the place
        // nearest the held point.
        if (!loose.helped) move_nearest(loose.position, loose_geometry, held_point);

        // The held end goes into the search as a plain point, so only the loose end can move.
        const internal_point anchor(held_point);
        position_record on_anchor(held_point), result = loose.position;
        found = g_distance_positions_near({loose_geometry, loose.position, result}, {anchor, on_anchor},
                                          solution);
        // Copied back on success alone; after a failure the loose end still reports its start.
        if (found) loose.position = result;
    }
    return normalised({a.position.parameter(), b.position.parameter(), found}, first, second);
}

found_parameters measure_distance_detail(const internal_geometry& first, const internal_geometry& second,
                                         const dimension_data* dimension, curve_solution* solution) {
    start_position a(first, dimension), b(second, dimension);
    // At most one of these two lines acts. Since start_opposite does not set `helped`, the test
    // for two unhelped ends below still sees the original flags.
    if (!a.helped && b.helped) start_opposite(a, first, b);
    if (a.helped && !b.helped) start_opposite(b, second, a);
    // Saved now because the search further down moves both positions in place.
    const found_parameters start{a.position.parameter(), b.position.parameter(), false};
    if (!a.helped && !b.helped) {
        const found_parameters result = search_ellipses(first, second);
        return normalised(result.found ? result : start, first, second);
    }

    search_record record(dimension, solution);
    const bool found = g_distance_positions_near({first, a.position}, {second, b.position}, record.get());
    record.report();
    if (found) return normalised({a.position.parameter(), b.position.parameter(), true}, first, second);
    return normalised({record.limit_or(start.first, first), record.limit_or(start.second, second), false},
                      first, second);
}

found_parameter solve_one_curve_dimension(const internal_geometry& curve, const dimension_data& dimension,
                                          bool first_end, curve_solution* solution) {
    // The opposite end stays at its start parameter, and only the end named by `first_end` moves
    // until the length fits the current value.
    const double other_end = start_position(curve, dimension, !first_end).position.parameter();
    return solve_one(curve, dimension, first_end, solution, [&](search_end end, curve_solution* record) {
        return solve_curve_length_parameter(end, first_end, other_end, dimension.current_value(), record);
    });
}

found_parameters solve_one_curve_dimension_pair(const internal_geometry& curve,
                                                const dimension_data& dimension, curve_solution* solution) {
    // The same curve is passed for both ends, each with its own start, and both parameters are
    // free to move.
    return solve_both(curve, curve, dimension, solution,
                      [&](search_end a, search_end b, curve_solution* record) {
                          return solve_curve_length_pair(a, b, dimension.current_value(), record);
                      });
}

found_parameter solve_derivative_condition(const internal_geometry& curve, const dimension_data& dimension,
                                           const internal_geometry& other, bool first_end, bool as_curvature,
                                           curve_solution* solution) {
    const auto quantity = quantity_of(dimension.type(), as_curvature);
    const which_end own = first_end ? which_end::first : which_end::second;
    // A one-sided dimension starts the other curve from its own end's position; otherwise the
    // start is chosen without naming an end. The position goes in as given, since only the
    // parameter on `curve` is solved for.
    position_record on_other = dimension.is_one_sided()
                                   ? start_position(other, dimension, !first_end).position
                                   : start_position(other, &dimension).position;
    return solve_one(curve, dimension, first_end, solution, [&](search_end end, curve_solution* record) {
        return quantity && solve_equal_quantity_one_end(*quantity, dimension.aligned, end,
                                                        dimension.side_for(own, curve), {other, on_other},
                                                        dimension.side_for(opposite(own), other), record);
    });
}

found_parameters solve_derivative_condition_pair(const internal_geometry& first,
                                                 const internal_geometry& second,
                                                 const dimension_data& dimension, bool as_curvature,
                                                 curve_solution* solution) {
    const auto quantity = quantity_of(dimension.type(), as_curvature);
    return solve_both(
        first, second, dimension, solution, [&](search_end a, search_end b, curve_solution* record) {
            return quantity && solve_equal_quantity_pair(*quantity, dimension.aligned, a, b, record);
        });
}

found_parameter solve_spline_vector_condition(const internal_geometry& curve, const dimension_data& dimension,
                                              vec2 value, curve_solution* solution) {
    // The `true` has an effect for curvature types only; directions and derivatives ignore it.
    return solve_spline_condition(curve, dimension, value, true, solution);
}

found_parameter solve_spline_scalar_condition(const internal_geometry& curve, const dimension_data& dimension,
                                              double value, bool as_curvature, curve_solution* solution) {
    return solve_spline_condition(curve, dimension, value, as_curvature, solution);
}

} // namespace rkn
