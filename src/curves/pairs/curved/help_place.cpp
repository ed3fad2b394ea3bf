/*
 * Finds where on a pair's curves a constraint is measured. If the dimension has a side on a curve,
 * the place is its help parameter there; otherwise the search function passed in supplies the
 * parameter, and the record handed to it supplies the corner where the search ended. place_on
 * brings both cases together as a curve_place with point and derivative.
 */
#include "curves/pairs/curved/help_place.h"

#include "curves/measure/help_positions.h"
#include "graph/dimensions/dimension_data.h"

namespace rkn {
namespace {

curve_place place_on(const internal_geometry& curve, const dimension_data* dimension,
                     found_parameter measured, const curve_solution& record) {
    const eval_side side = help_side(dimension, curve);
    // The measured values are ignored here: found stays true, and a dimension without a help
    // parameter on the curve gives t = 0.
    if (side != eval_side::none) return {curve, dimension->help_parameter_on(curve).value_or(0.0), side};
    curve_place place(curve, measured.t, side, record.bound_on(curve));
    place.found = measured.found;
    return place;
}

} // namespace

curve_place::curve_place(const internal_geometry& curve, double parameter, eval_side side,
                         const interval_bound* corner_bound)
    : t(parameter), bound(corner_bound) {
    // A corner has no single derivative to evaluate, so the bound decides point and derivative,
    // and side is not used.
    if (bound) {
        const corner at(*bound, curve);
        point = at.point();
        derivative = at.tangent_sum();
        return;
    }
    const curve_frame frame = curve.evaluate_curve(t, point_and_first, coords::current, side);
    point = frame.point;
    derivative = frame.first;
}

eval_side help_side(const dimension_data* dimension, const internal_geometry& curve) {
    return dimension ? dimension->side_on(curve) : eval_side::none;
}

curve_place help_place(const pair_problem& pair, place_search search, corners at_corners) {
    curve_solution record(pair.dimension);
    found_parameter measured;
    if (help_side(pair) == eval_side::none)
        measured = search(*pair.given, pair.dimension, *pair.placed,
                          at_corners == corners::noted ? &record : nullptr);
    return place_on(*pair.given, pair.dimension, measured, record);
}

curve_places help_places(const pair_problem& pair, places_search search, corners at_corners) {
    curve_solution record(pair.dimension);
    record.in_order = pair.first_end;
    found_parameters measured;
    // The search yields both parameters at once, so it runs as soon as one curve has no side;
    // place_on then drops the result for a curve that has one.
    if (help_side(pair) == eval_side::none || help_side(pair.reversed()) == eval_side::none)
        measured = search(*pair.placed, *pair.given, pair.dimension,
                          at_corners == corners::noted ? &record : nullptr);
    return {place_on(*pair.placed, pair.dimension, {measured.first, measured.found}, record),
            place_on(*pair.given, pair.dimension, {measured.second, measured.found}, record)};
}

void store_parameter(const pair_problem& pair, double t) {
    store_found_parameter(*pair.given, pair.dimension, t);
}

readiness readiness_for(double error) {
    if (std::abs(error) <= length_tolerance()) return readiness::placed;
    return std::abs(error) < res_linear() ? readiness::degenerate : readiness::not_placed;
}

} // namespace rkn
