#include "curves/pairs/curve_distance.h"

#include "curves/measure/dimension_values.h"
#include "curves/pairs/curved/help_place.h"
#include "curves/pairs/distance_angle.h"
#include "curves/pairs/match.h"
#include "curves/pairs/moved_copy.h"
#include "curves/search/curve_search.h"
#include "geometry/basic_geometry.h"
#include "geometry/relations/carry.h"
#include "graph/dimensions/dimension_data.h"

#include <cmath>
#include <optional>

namespace rkn {
namespace {

vec2 on_side_of(vec2 v, vec2 side) { return dot(v, side) < 0 ? -v : v; }

bool has_help_on(const pair_problem& pair, const internal_geometry& g) {
    return pair.dimension && pair.dimension->has_help_position_on(g);
}

readiness placed_at(const pair_problem& pair, double t, vec2 shift, transform& motion) {
    if (!is_finite(shift)) return readiness::not_placed;
    motion.translate(shift);
    store_parameter(pair, t);
    return readiness::placed;
}

// The unit direction, to the curve's right, along which a point's distance from the place is measured. At a
// corner that is the way to the point itself, or else the normal of the piece that the point lies beside.
vec2 normal_towards(const curve_place& place, const internal_geometry& curve, vec2 point, corner_side side) {
    if (!place.bound) return place.normal();
    const corner::projection projection = corner(*place.bound, curve).takes_point(point, side);
    const auto beside = projection.beyond ? discontinuity_side::upper : discontinuity_side::lower;
    const vec2 normal = projection ? point - place.point : perp(place.bound->side_frame(beside, curve).first);
    return on_side_of(unit(normal), place.normal());
}

// The direction in which a line along `along` can touch the curve at the place.
vec2 touching_direction(const curve_place& place, const internal_geometry& curve, vec2 along) {
    if (!place.bound) return place.derivative;
    const corner::projection fit = corner(*place.bound, curve).takes_direction(along);
    if (fit) return dot(along, place.derivative) <= -res_linear() ? -along : along;
    return place.bound->side_frame(fit.beyond ? discontinuity_side::upper : discontinuity_side::lower, curve)
        .first;
}

// Where the curve stands still, as at the tip of a spline whose control points run out and back, it leaves
// the place along its second derivative. Where it leaves away from the point, the place is the point's
// nearest, and the distance is measured along the way to the point itself, as at a corner: the point keeps
// its side of the tip. Elsewhere the place is no foot of the point: none.
std::optional<vec2> way_from_tip(const curve_place& place, const pair_problem& pair, vec2 point) {
    const vec2 way = point - place.point;
    const vec2 leaving =
        pair.given->evaluate_curve(place.t, second_only, coords::current, help_side(pair)).second;
    if (length(way) < res_linear() || dot(way, leaving) > 0) return std::nullopt;
    return unit(way);
}

// Positive where the point stands on the side of the place that the pair's value asks for.
double on_wanted_side(const curve_place& place, const pair_problem& pair, vec2 point) {
    return cross(point - place.point, place.derivative) * pair.signed_value();
}

// Of two feet, the nearer; of two equally near, the one on whose wanted side the point stands.
bool better_foot(const curve_place& candidate, const curve_place& rival, const pair_problem& pair,
                 vec2 point) {
    const double gain = distance(point, rival.point) - distance(point, candidate.point);
    if (gain > res_linear()) return true;
    if (gain < -res_linear()) return false;
    return on_wanted_side(candidate, pair, point) > 0 && on_wanted_side(rival, pair, point) <= 0;
}

// A curve that turns back meets itself at the tip, and a point beside the tip has a foot on each branch, the
// one as near as the other, with the curve's right on opposite sides. Of two such feet the point is measured
// from the one on whose wanted side it stands, so that it keeps its side. The other foot is the one found
// last: a search that starts from it may cross the tip, where the curve stands still and any foot near it is
// as good as the next.
curve_place foot_keeping_side(const curve_place& found, const pair_problem& pair, vec2 point) {
    if (found.bound || !found.has_tangent() || on_wanted_side(found, pair, point) >= 0) return found;
    if (!pair.dimension || help_side(pair) != eval_side::none) return found;
    const std::optional<double> last = pair.dimension->help_parameter_on(*pair.given);
    if (!last) return found;
    const curve_place before(*pair.given, pair.given->normalise_parameter(*last), eval_side::none);
    const bool as_near = distance(point, before.point) <= distance(point, found.point) + res_linear();
    return as_near && before.has_tangent() && on_wanted_side(before, pair, point) > 0 ? before : found;
}

// A search for the foot can stop at a tip where the curve stands still, since the way along the curve to the
// point turns there too, although the curve leaves the tip towards the point and the point's feet lie on the
// branches on either side. Near the tip the curve is the parabola tip + a s^2 / 2, whose feet lie at
// s^2 = 2 (point - tip).a / |a|^2: a search starts there on each branch, and the better foot is taken. An end
// where the curve stands still has one branch, and is left as it is.
std::optional<curve_place> foot_beside_tip(const curve_place& tip, const pair_problem& pair, vec2 point) {
    if (help_side(pair) != eval_side::none) return std::nullopt;
    const internal_geometry& curve = *pair.given;
    const curve_range range = curve.parameter_range();
    const double end_reach = 1e-9 * range.width();
    const bool at_end = tip.t < range.lower + end_reach || tip.t > range.upper - end_reach;
    if (range.bounded && at_end) return std::nullopt;
    const vec2 leaving = curve.evaluate_curve(tip.t, second_only, coords::current, eval_side::none).second;
    // A point on the tip stands beside neither branch: which one it seems to stand beside is the rounding of
    // where the tip is read, which differs from one call to the next. It is measured from the tip along the
    // normal of the branch on which the parameter rises, whose way out of the tip is the second derivative.
    // A circle whose centre lies there is left to the search, as its radius may take up the distance.
    if (pair.placed->is_point() && distance(point, tip.point) < res_linear()) {
        curve_place beside = tip;
        beside.derivative = leaving;
        return beside.has_tangent() ? std::optional<curve_place>(beside) : std::nullopt;
    }
    const double along = dot(point - tip.point, leaving);
    if (!(along > 0)) return std::nullopt;
    const double off = std::sqrt(2 * along) / length(leaving);
    std::optional<curve_place> best;
    for (const double start : {tip.t - off, tip.t + off}) {
        curve_solution record(pair.dimension);
        record.mode = solve_mode::restart;
        const curve_point foot = point_curve_parameter(point, range.confine(start), curve, &record);
        if (!foot || record.bound_on(curve)) continue;
        const curve_place place(curve, foot.t, eval_side::none);
        if (!place.has_tangent()) continue;
        if (!best || better_foot(place, *best, pair, point)) best = place;
    }
    return best;
}

// Whether the curve stands still at the place or within a sliver of its parameter range of it.
bool stands_still_near(const curve_place& place, const internal_geometry& curve) {
    return !place.has_tangent() || stands_still_within_sliver(curve, place.t, place.derivative);
}

// Whether a place that has a tangent lies within a sliver of a tip, with the point far enough out to be
// measured from the tip. Within the sliver the tangent is the rounding of terms that cancel, and its normal
// points anywhere. The tip itself is read about the partition's length tolerance apart from one call to the
// next, and the way from it to the point turns by that over the point's distance: only so far out does it
// turn by less than the angular resolution. Nearer, the point is placed along the tangent's normal, as
// anywhere else on the curve.
bool steady_beside_tip(const curve_place& place, const internal_geometry& curve, vec2 point) {
    return stands_still_near(place, curve) &&
           length_tolerance() < res_angular() * distance(point, place.point);
}

// The point's nearest place beside a tip, and where the point stands at the pair's distance from it.
struct tip_reach {
    curve_place foot;
    vec2 reached;
};

// Beside a tip, from where a point's foot is searched for again and again as the point is dragged, the search
// may stop at the tip, fail there, or end on either branch: the two feet there are as near, with the curve's
// right on opposite sides. The point is measured from the tip where the curve leaves it away from the point,
// and otherwise from the nearer foot on the branches, of two as near the one that keeps the point's side.
// None where the search found a foot that keeps it, or where it neither started nor stopped at a tip.
std::optional<tip_reach> reach_beside_tip(const curve_place* found, const curve_place& start,
                                          const pair_problem& pair, vec2 point) {
    if (pair.value == 0 || (found && found->bound)) return std::nullopt;
    const bool on_branch = found && found->has_tangent();
    if (on_branch && on_wanted_side(*found, pair, point) >= 0) return std::nullopt;
    const curve_place& tip = found && !on_branch ? *found : start;
    if (tip.bound || !stands_still_near(tip, *pair.given)) return std::nullopt;
    if (const std::optional<vec2> way = way_from_tip(tip, pair, point)) {
        // The way to the point keeps its side.
        if (on_branch && distance(point, tip.point) > distance(point, found->point) + res_linear())
            return std::nullopt;
        return tip_reach{tip, tip.point + std::abs(pair.value) * *way};
    }
    const std::optional<curve_place> foot = foot_beside_tip(tip, pair, point);
    if (!foot || (on_branch && !better_foot(*foot, *found, pair, point))) return std::nullopt;
    return tip_reach{*foot, foot->offset_by(pair.signed_value())};
}

readiness place_point_at_curve(const pair_problem& pair, transform& motion) {
    const vec2 point = pair.placed->generic_point();
    const curve_place place = foot_keeping_side(help_place(pair, curve_parameter_of_point), pair, point);
    const bool no_tangent = !place.has_tangent();
    if (!place.bound && pair.value != 0 && (no_tangent || steady_beside_tip(place, *pair.given, point))) {
        if (const std::optional<vec2> way = way_from_tip(place, pair, point))
            return placed_at(pair, place.t, place.point + std::abs(pair.value) * *way - point, motion);
        if (const std::optional<curve_place> foot = foot_beside_tip(place, pair, point))
            return placed_at(pair, foot->t, foot->offset_by(pair.signed_value()) - point, motion);
        if (no_tangent) return readiness::not_placed;
    }
    const vec2 normal =
        normal_towards(place, *pair.given, point, curve_solution(pair.dimension).wanted_side());
    return placed_at(pair, place.t, place.point + pair.signed_value() * normal - point, motion);
}

// Moving a circle changes the point of the curve that it is measured to, so the step is repeated.
readiness place_by_curve_iteration(const pair_problem& pair, transform& motion) {
    constexpr int most_passes = 40;
    geometry_copy moved(*pair.placed);
    vec2 shift;
    for (int pass = 0; pass < most_passes; ++pass) {
        curve_place place(*pair.given, curve_parameter_of_point(*pair.given, pair.dimension, moved).t,
                          help_side(pair));
        vec2 to;
        if (place.has_tangent()) {
            to = place.offset_by(pair.signed_value());
        } else if (const std::optional<vec2> way = way_from_tip(place, pair, moved.generic_point())) {
            to = place.point + std::abs(pair.value) * *way;
        } else if (const std::optional<curve_place> foot =
                       foot_beside_tip(place, pair, moved.generic_point())) {
            place = *foot;
            to = place.offset_by(pair.signed_value());
        } else {
            break;
        }
        const vec2 step = to - moved.generic_point();
        moved.translate_mode_transform(step);
        shift += step;
        if (!pair.signs.is_table() || !pair.dimension || distance_holds(pair.on(moved)))
            return placed_at(pair, place.t, shift, motion);
    }
    return readiness::not_placed;
}

// Where the search for a foot ran off an end, the parameter just inside that end.
std::optional<double> just_inside_end(const internal_geometry& curve, const curve_solution& record) {
    const bool upper = record.code == solve_outcome::first_at_upper;
    if (!upper && record.code != solve_outcome::first_at_lower) return std::nullopt;
    return curve.normalise_parameter(record.first_parameter +
                                     (upper ? -1e-5 : 1e-5) * curve.parameter_range().width());
}

} // namespace

readiness place_line_translate_curve(const pair_problem& pair, transform& motion) {
    curve_solution record(pair.dimension);
    record.mode = solve_mode::restart;
    const found_parameter measured = measure_fallback(*pair.given, pair.dimension, *pair.placed, &record);
    if (!measured.found) return readiness::not_placed;
    const curve_place place(*pair.given, measured.t, help_side(pair));
    if (!place.has_tangent()) return readiness::not_placed;
    const vec2 along = pair.placed->line_direction();
    const double shortfall = cross(place.point - pair.placed->line_point(), along) + pair.value_by_side();
    return placed_at(pair, place.t, shortfall * perp(along), motion);
}

readiness place_line_angle_curve(const pair_problem& angle, const pair_problem& distance, transform& motion) {
    const double t = curve_parameter_of_point(*distance.given, distance.dimension, *distance.placed).t;
    transform turn;
    pair_problem_angle(angle, turn, distance.given->point_at(t, help_side(distance)));
    motion.then(turn);
    return place_line_translate_curve(distance.on(moved_copy(*distance.placed, turn)), motion);
}

readiness place_line_at_curve(const pair_problem& pair, transform& motion) {
    const internal_geometry& curve = *pair.given;
    const vec2 through = pair.placed->line_point(), along = pair.placed->line_direction();
    curve_solution record(pair.dimension);
    const position_mode mode = current_position_mode();
    if (mode == position_mode::trial || mode == position_mode::incremental_trial)
        record.mode = solve_mode::restart;
    const double t = curve_parameter_of_point(curve, pair.dimension, *pair.placed, &record).t;
    const curve_place place(curve, t, help_side(pair),
                            help_side(pair) == eval_side::none ? record.bound_on(curve) : nullptr);

    vec2 direction = touching_direction(place, curve, along);
    if (length(direction) < res_epsilon) return readiness::not_placed;
    const bool held = has_help_on(pair, curve) && pair.dimension->help_position_on(curve)->is_held();
    const bool reversed = pair.is_directed() || held ? !pair.same_sense() : dot(direction, along) < 0;
    direction = unit(reversed ? -direction : direction);
    turn_onto(along, direction, through, motion);
    return placed_at(
        pair, t, (cross(place.point - through, direction) + pair.value_by_side()) * perp(direction), motion);
}

readiness place_curve_pair_dispatch(const pair_problem& pair, transform& motion) {
    const bool fixed_reach = pair.placed->is_point() || has_help_on(pair, *pair.placed);
    return fixed_reach ? place_point_at_curve(pair, motion) : place_by_curve_iteration(pair, motion);
}

readiness place_point_at_curve_nearest(const pair_problem& distance, const pair_problem& target,
                                       transform& motion) {
    const internal_geometry& curve = *distance.given;
    const vec2 own = distance.placed->generic_point();
    const vec2 wished = own + target.given->generic_point() - target.placed->generic_point();
    const auto afresh = [&] { return measure_fallback(curve, nullptr, internal_point(wished)); };
    const bool helped = has_help_on(distance, curve);
    found_parameter start = helped ? found_parameter{} : afresh();
    if (!start.found) start = curve_parameter_of_point(curve, distance.dimension, *distance.placed);

    curve_solution record(distance.dimension);
    const curve_point foot = point_curve_parameter(wished, start.t, curve, &record);
    std::optional<double> t = foot ? foot.t : just_inside_end(curve, record);
    if (!t && curve.is_ellipse() && helped) t = afresh().t;

    const eval_side side = help_side(distance);
    const std::optional<curve_place> place =
        t ? std::optional<curve_place>(std::in_place, curve, *t, side,
                                       side == eval_side::none ? record.bound_on(curve) : nullptr)
          : std::nullopt;
    if (const std::optional<tip_reach> beside =
            reach_beside_tip(place ? &*place : nullptr, curve_place(curve, start.t, side), distance, wished))
        return placed_at(distance, beside->foot.t, beside->reached - own, motion);
    if (!place) return readiness::not_placed;
    // A foot where the curve stands still, with no way from it to the point, says nowhere to go.
    if (!place->bound && distance.value != 0 && !place->has_tangent()) return readiness::not_placed;
    const vec2 reached = place->bound
                             ? place->point + distance.value_by_side() *
                                                  on_side_of(unit(wished - place->point), place->normal())
                             : place->offset_by(distance.value_by_side());
    return placed_at(distance, *t, reached - own, motion);
}

readiness place_curve_at_point(const pair_problem& pair, transform& motion) {
    const curve_place place = help_place(pair.reversed(), curve_parameter_of_point);
    const vec2 point = pair.given->generic_point();
    const vec2 normal = normal_towards(place, *pair.placed, point, corner_side::either);
    return placed_at(pair.reversed(), place.t,
                     point - (place.point + pair.side_factor() * pair.value * normal), motion);
}

readiness place_curve_at_line(const pair_problem& pair, transform& motion, bool translate_only) {
    const curve_place place = help_place(pair.reversed(), curve_parameter_of_point);
    if (translate_only && !place.found) return readiness::not_placed;
    const vec2 along = pair.given->line_direction();
    if (!place.bound) {
        const bool reversed = pair.is_directed() ? !pair.same_sense() : dot(place.derivative, along) < 0;
        transform turn;
        turn_onto(unit(reversed ? -place.derivative : place.derivative), along, place.point, turn);
        if (translate_only && !turn.is_identity(precision::rounding)) return readiness::not_placed;
        motion.then(turn);
    }
    const double shortfall =
        cross(pair.given->line_point() - place.point, along) - pair.side_factor() * pair.value;
    return placed_at(pair.reversed(), place.t, shortfall * perp(along), motion);
}

readiness place_curve_at_curve(const pair_problem& pair, transform& motion, bool translate_only) {
    const auto [own, other] = help_places(pair, measure_distance);
    const bool same =
        pair.is_directed() ? pair.same_sense() : dot(own.normal(), other.normal()) >= -res_angular();
    vec2 normal = same ? other.normal() : -other.normal();
    if (own.bound || other.bound) {
        const vec2 side = own.bound ? on_side_of(normal, own.normal()) : own.normal();
        normal = on_side_of(unit(other.point - own.point), side);
    } else {
        transform turn;
        turn_onto(own.normal(), normal, own.point, turn);
        if (translate_only && !turn.is_identity(precision::rounding)) return readiness::not_placed;
        motion.then(turn);
    }
    // The side was read on the constraint's first curve.
    const double reach = (!pair.first_end && same ? -1 : 1) * pair.side_factor() * pair.value;
    store_parameter(pair.reversed(), own.t);
    return placed_at(pair, other.t, other.point - own.point + reach * normal, motion);
}

readiness place_curve_angle_step(const pair_problem& angle, transform& motion) {
    if (!angle.placed->is_ellipse()) return pair_problem_angle(angle, motion);
    return pair_problem_angle(angle, motion, angle.placed->generic_point());
}

readiness place_identical_curve(internal_geometry& curve, const internal_geometry& target) {
    match_direction(curve, target);
    match_point(curve, target);
    return curves_coincide(curve, target) ? readiness::placed : readiness::not_placed;
}

bool curves_coincide(const internal_geometry& a, const internal_geometry& b) {
    return agrees_at_samples(a,
                             [&](double t) { return distance(a.point_at(t), b.point_at(t)) < res_linear(); });
}

} // namespace rkn
