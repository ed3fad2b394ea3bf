// What a contact does at the corners and on the straight pieces of a curve, where no step can guide it.
#include "curves/solve/corner.h"
#include "geometry/curved/parametric.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/curve_contact.h"

namespace rkn {
namespace {

// Whether the corner that holds a contact is where the constraint should act and, if not, which way to go.
corner::projection test_corner(parameter_unknown& place, parameter_unknown& other,
                               const dimension_data& sides, bool is_first) {
    const corner here(*place.owner(), place.curve);
    const bool is_distance = sides.type() == d_type::distance;
    // The code of the side is cast to corner_side below, so the numbering of the two has to stay
    // in step.
    const unsigned side = sides.current_sign().value;
    if (other.curve.is_line()) return here.takes_direction(other.curve.line_direction());
    if (!other.curve.is_curve())
        return here.takes_point(other.curve.generic_point(),
                                is_distance ? static_cast<corner_side>(side) : corner_side::outside);

    const curve_frame there = other.frame();
    // An other end that is owned by a corner is compared by its point further down, as a corner
    // has no single direction to offer.
    if (sides.type() == d_type::tangent && !(other.owner() && other.owner()->is_corner()))
        return here.takes_direction(there.first);
    if (!is_distance) return here.takes_point(there.point, corner_side::outside);
    // Only the first end tells left from right, code 1 being left and any other right; seen from
    // the second end either side will do.
    return here.takes_point(there.point, !is_first   ? corner_side::either
                                         : side == 1 ? corner_side::left
                                                     : corner_side::right);
}

// For a contact that keeps to one side of its corner.
bool contact_condition_holds(parameter_unknown& place, parameter_unknown& other,
                             const dimension_data& sides) {
    const curve_frame here = place.frame();
    const vec2 tangent = unit(here.first);
    const double value = std::abs(sides.current_value()), tolerance = length_tolerance();
    if (other.curve.is_line())
        return std::abs(cross(other.curve.line_point() - here.point, tangent)) - value < tolerance &&
               std::abs(cross(other.curve.line_direction(), tangent)) <= res_epsilon;
    if (other.curve.is_curve()) {
        const curve_frame there = other.frame();
        return distance(here.point, there.point) < tolerance &&
               std::abs(cross(tangent, unit(there.first))) <= res_epsilon;
    }
    const vec2 gap = other.curve.generic_point() - here.point;
    const double radius = other.curve.is_circle() ? other.curve.circle_radius() : 0;
    const bool square = (other.curve.is_point() && sides.type() == d_type::coincident) ||
                        std::abs(dot(gap, tangent)) < tolerance;
    // The radius and the value add up: a circle of radius 5 at a value of 2 passes when its centre
    // is 7 from the contact.
    return square && std::abs(length(gap) - (radius + value)) <= tolerance;
}

std::optional<double> parameter_beside(const internal_geometry& curve, double t, double step) {
    const curve_range range = curve.parameter_range();
    const double beside = curve.raw_parameter(curve.gapless_parameter(t) + step);
    if (!range.bounded) return range.wrap(beside);
    return range.clamp(beside) == beside ? std::optional(beside) : std::nullopt;
}

// The second derivative is tested, not the curvature. An inflection can therefore pass as well,
// which is why step_off_straight_part looks at both sides of a place.
bool is_straight_at(const internal_geometry& curve, double t) {
    return length(curve.second_derivative_at(t)) <= res_epsilon;
}

// Moves a contact at the very end of a straight piece onto the bend that follows.
bool step_off_straight_part(parameter_unknown& place, double start, double step) {
    // The place must have the bend on one side and the straight on the other. In the middle of a
    // straight piece so small a step gains nothing, and the contact stays.
    const std::optional<double> ahead = parameter_beside(place.curve, start, step),
                                behind = parameter_beside(place.curve, start, -step);
    if (!place.is_free() || !ahead || !behind || is_straight_at(place.curve, *ahead) ||
        !is_straight_at(place.curve, *behind))
        return false;
    place.t = *ahead;
    return true;
}

} // namespace

bool curve_contact_equation::parameters_hold() {
    for (int i = 0; i < 2; ++i) {
        // A contact without an owner is not judged here; its place is left to the rows of the
        // equation.
        if (!at(i).owner()) continue;
        if (at(i).is_held() ? !test_corner(at(i), at(1 - i), sides(), i == 0)
                            : !contact_condition_holds(at(i), at(1 - i), sides()))
            return false;
    }
    return true;
}

void curve_contact_equation::attach_parameter_owners() {
    for (const auto& unknown : own_unknowns()) {
        if (!unknown->owner()) unknown->attach_to_nearby_bound();
        // With a limit of 0, retry_parameters steps the contact off at the first refusal by a
        // corner, should one come to hold it later in the solve.
        if (!unknown->owner() && !sub.after_parameter_limit) unknown->attempt_limit = 0;
    }
}

void curve_contact_equation::retry_parameters() {
    for (int i = 0; i < 2; ++i) {
        parameter_unknown& place = at(i);
        if (!place.is_held()) continue;
        const corner::projection verdict = test_corner(place, at(1 - i), sides(), i == 0);
        // Only refusals are counted, and the old count is compared: with a limit of 2 the contact
        // stays for two refusals and leaves at the third. It goes the way it was drifting, or the
        // way the corner points out when there is no drift.
        if (!verdict && place.attempts++ >= place.attempt_limit)
            place.step_off(place.drift == 0 ? verdict.beyond : place.drift > 0);
    }
}

bool curve_contact_equation::reload_parameters() {
    bool reloaded = false;
    for (const auto& unknown : own_unknowns()) {
        const position_record* help = sides().help_position_on(unknown->curve);
        // Only a free contact with a column of its own can be put back, and only onto a help
        // position that lies at a corner. The result tells the caller that an unknown has changed.
        if (!unknown->has_column() || !unknown->contact_free || !help) continue;
        const auto hit = discontinuity_at_parameter(unknown->curve, help->parameter(coords::base));
        if (!hit || !hit->corner) continue;
        sides().commit_position_on(unknown->curve, true);
        unknown->t = help->parameter();
        reloaded = true;
    }
    return reloaded;
}

// While both contacts lie on straight pieces, moving either along its curve does not turn its
// tangent, so the direction row cannot guide the parameters. An end of another kind, or one
// already on a bend, ends the attempt.
void curve_contact_equation::resolve_degenerate_tangency() {
    if (!edge.is(d_type::tangent)) return;
    for (const auto& unknown : own_unknowns())
        if (!unknown->node.is_parametric_or_spline() ||
            !is_straight_at(unknown->curve, unknown->curve.normalise_parameter(unknown->t)))
            return;
    for (const auto& unknown : own_unknowns()) {
        std::optional<double> start;
        {
            // The help parameter is read in the mode of the running solve. The scope closes before
            // the curve is probed, so the mode does not reach further than this read.
            const position_mode_scope solved(in_incremental_mode() ? position_mode::incremental
                                                                   : position_mode::solved);
            start = sides().help_parameter_on(unknown->curve);
        }
        const double step = 10 * unknown->curve.parameter_resolution();
        // Both ways are tried, since the bend may lie before or after the straight piece. The
        // first contact that moves ends the search, and the other keeps its place.
        if (start && (step_off_straight_part(*unknown, *start, step) ||
                      step_off_straight_part(*unknown, *start, -step)))
            return;
    }
}

} // namespace rkn
