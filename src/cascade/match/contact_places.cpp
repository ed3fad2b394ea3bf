/*
 * Decides whether two constraints, each given as an `end_record`, make contact at the same place.
 * A start is measured on both geometries of an end, a search moves it to the contact unless held
 * positions settle the matter, and the two contacts are then compared by point, by parameter or by
 * the parameter windows around them. `turned` swaps the sides of an end, so what is written for
 * the own side serves the other side too.
 */
#include "cascade/match/contact_places.h"

#include "curves/measure/help_positions.h"
#include "curves/search/windows.h"
#include "curves/solve/curve_solution.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/pair_positions.h"
#include "graph/dimensions/dimension_data.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// A window this many parameter resolutions wide stands for a single place.
constexpr double least_window = 10;

struct contact {
    position_record own;
    position_record other;
};

// When the search fails, `distance` gives up while `distance_or_limit` may settle for the end of a
// curve. `normal` keeps what it finds even where one start position was held.
enum class contact_search { distance, distance_or_limit, normal };

position_record measured(const internal_geometry& geometry, const dimension_data* data) {
    position_record position(geometry);
    if (data) measure_pair_core(geometry, *data, position);
    return position;
}

contact measured(const end_record& end) {
    return {measured(*end.own, end.data), measured(*end.other, end.data)};
}

void hold_like(position_record& position, const position_record& source) {
    position.assign_from(source);
    position.held = true;
}

// Results come back through `found`, which counts only when the search reports success. `outcome`
// is handed to the distance search alone.
std::optional<contact> search(const end_record& end, const contact& start, contact_search how,
                              curve_solution* outcome = nullptr) {
    contact found{position_record(*end.own), position_record(*end.other)};
    const search_end own(*end.own, start.own, found.own), other(*end.other, start.other, found.other);
    const bool ok = how == contact_search::normal ? g_normal_positions_near(own, other)
                                                  : g_distance_positions_near(own, other, outcome);
    return ok ? std::optional(found) : std::nullopt;
}

// A search that ran off the end of a curve leaves the contact at that end.
std::optional<contact> at_parameter_limit(const end_record& end, solve_outcome outcome) {
    if (outcome != solve_outcome::first_at_lower && outcome != solve_outcome::first_at_upper)
        return std::nullopt;
    // An ellipse or its offset has an end to stop at only if it has an extension; other kinds
    // qualify by being curves.
    const auto has_limits = [](const internal_geometry& g) {
        return is_ellipse_or_its_offset(g.kind()) ? g.has_extension() : g.is_curve();
    };
    // The own curve is taken when both qualify. The partner is then given the point at that limit,
    // so both positions describe one place.
    const bool on_own = has_limits(*end.own);
    if (!on_own && !has_limits(*end.other)) return std::nullopt;
    const internal_geometry& curve = on_own ? *end.own : *end.other;
    const curve_range range = curve.parameter_range();
    const double limit = outcome == solve_outcome::first_at_lower ? range.lower : range.upper;
    contact found{position_record(*end.own), position_record(*end.other)};
    (on_own ? found.own : found.other).set_parameter(limit);
    (on_own ? found.other : found.own).set_point(curve.point_at(limit));
    return found;
}

std::optional<contact> find_contact(const end_record& end, contact_search how) {
    const contact start = measured(end);
    // With both sides held there is nothing left to search for, whichever search was asked for.
    if (start.own.is_held() && start.other.is_held()) return start;
    curve_solution outcome;
    std::optional<contact> found = search(end, start, how, &outcome);
    if (!found)
        return how == contact_search::distance_or_limit ? at_parameter_limit(end, outcome.code) : found;
    // The search may have moved a held side, so the measured position is put back over its result.
    if (how != contact_search::normal && start.own.is_held()) hold_like(found->own, start.own);
    if (how != contact_search::normal && start.other.is_held()) hold_like(found->other, start.other);
    return found;
}

bool is_line_or_circle(const internal_geometry& g) { return g.is_line() || g.is_circle(); }
bool can_touch(const internal_geometry& g) { return is_line_or_circle(g) || g.is_curve(); }

bool at_one_point(const position_record& a, const position_record& b) {
    return distance(a.point(), b.point()) < res_linear();
}

bool positions_coincide(const internal_geometry& g, const position_record& on_g, const internal_geometry& h,
                        const position_record& on_h) {
    // A line or circle is compared by point, and the geometries must be identical as well. For the
    // other kinds only the parameters count.
    if (is_line_or_circle(g)) return at_one_point(on_g, on_h) && geometries_identical(g, h);
    const double apart = std::abs(on_g.parameter() - on_h.parameter());
    if (!is_ellipse_or_its_offset(g.kind())) return apart < g.parameter_resolution();
    // The second test covers the seam: parameters just above 0 and just below `two_pi` are nearly
    // `two_pi` apart, yet mark the same place.
    return apart < res_epsilon * two_pi || std::abs(apart - two_pi) < res_epsilon * two_pi;
}

// Both constraints hold already, between geometry that is in the same place.
bool both_realised(const end_record& a, const contact& at_a, const end_record& b, const contact& at_b) {
    return at_one_point(at_a.own, at_a.other) && at_one_point(at_b.own, at_b.other) &&
           geometries_identical(*a.own, *b.own) && geometries_identical(*a.other, *b.other);
}

std::optional<parameter_range> window_on_own(const end_record& end, const contact& at) {
    const parameter_window window = parameter_window_on_curve(*end.own, at.own, *end.other, &at.other);
    return window.usable ? std::optional(parameter_range{window.lower, window.upper}) : std::nullopt;
}

// The end and its contact must be turned together, or positions would be read against the wrong
// geometry. Turning twice restores the end.
end_record turned(end_record end) {
    std::swap(end.own, end.other);
    end.primary = !end.primary;
    return end;
}

contact turned(const contact& at) { return {at.other, at.own}; }

// One ellipse may be the other turned by half a turn.
parameter_range seen_from(const internal_geometry& other, const internal_geometry& curve,
                          parameter_range window) {
    // Opposed directions put the same point half a turn apart, so a window of 0.2 to 0.4 becomes
    // about 3.34 to 3.54. It may run past a full turn; `parameter_windows_overlap` allows for that
    // by shifting whole periods.
    if (!curve.is_ellipse() || dot(curve.generic_direction(), other.generic_direction()) >= 0) return window;
    return {window.lower + pi, window.upper + pi};
}

bool own_windows_overlap(const end_record& a, const contact& at_a, const end_record& b, const contact& at_b) {
    // Geometry that is not a curve has no window to compare and raises no objection, which leaves
    // the answer to the call for the other side. On a curve, a window that cannot be used means
    // no.
    if (!a.own->is_curve()) return true;
    const auto first = window_on_own(a, at_a), second = window_on_own(b, at_b);
    return first && second && parameter_windows_overlap(*a.own, seen_from(*b.own, *a.own, *first), *second);
}

// A held position stands as it is; another is searched for.
std::optional<contact> settle_own(const end_record& end, const contact& start) {
    return start.own.is_held() ? start : search(end, start, contact_search::distance);
}

contact far_start(const end_record& end) {
    contact start = measured(end);
    if (end.data && end.data->has_help_position_on(*end.other)) return start;
    if (const point_pair nearest = g_nearest_points(*end.other, *end.own); nearest.found)
        start.other.set_point(nearest.second);
    return start;
}

// Compares the directions from the centre to the two contact points: the same side gives a cosine
// near 1, the opposite side near -1, and a right angle still counts as near. Without a help
// position on the other geometry the answer is yes, and a failed search falls back on the measured
// start.
bool touches_near_side(const end_record& end) {
    if (!end.data || !end.data->has_help_position_on(*end.other)) return true;
    const contact start = measured(end), at = search(end, start, contact_search::distance).value_or(start);
    const vec2 centre = end.other->generic_point();
    return dot(unit(at.own.point() - centre), unit(at.other.point() - centre)) > -res_angular();
}

bool overlap(parameter_range a, parameter_range b) {
    const auto inside = [](double t, parameter_range window) { return window.lower < t && t < window.upper; };
    // Ends are tested strictly, so windows that merely meet do not overlap. The midpoints catch
    // what the ends miss: two equal windows from 1 to 3 have no end inside each other, but 2 lies
    // inside both.
    return inside(b.lower, a) || inside(b.upper, a) || inside((b.lower + b.upper) / 2, a) ||
           inside((a.lower + a.upper) / 2, b);
}

} // namespace

bool parameter_windows_overlap(const internal_geometry& curve, parameter_range a, parameter_range b) {
    // A window narrower than the resolution, or one with its ends reversed, overlaps nothing.
    if (std::min(a.upper - a.lower, b.upper - b.lower) < curve.parameter_resolution()) return false;
    if (overlap(a, b)) return true;
    if (curve.parameter_range().bounded) return false;
    const double period = curve.parametric_period();
    if (!std::isfinite(period) || period <= 0) return false;
    // Moves b by whole periods so that it starts at or just below the start of a, and tries one
    // period higher as well. With period 6, a from 5 to 7 and b from 0 to 1, the shifts are 0 and
    // 6, and the second puts b at 6 to 7, inside a.
    const double below = period * std::floor((a.lower - b.lower) / period), above = below + period;
    return overlap(a, {b.lower + below, b.upper + below}) || overlap(a, {b.lower + above, b.upper + above});
}

bool contacts_at_same_place(const end_record& a, const end_record& b) {
    if (!can_touch(*a.own) || !can_touch(*a.other)) return false;
    const auto at_a = find_contact(a, contact_search::distance_or_limit);
    const auto at_b = find_contact(b, contact_search::distance_or_limit);
    if (!at_a || !at_b) return false;
    if (positions_coincide(*a.own, at_a->own, *b.own, at_b->own) &&
        positions_coincide(*a.other, at_a->other, *b.other, at_b->other))
        return true;
    // Once both constraints hold on identical geometry the contact points are final, so they
    // decide and the windows are not consulted.
    if (both_realised(a, *at_a, b, *at_b)) return at_one_point(at_a->own, at_b->own);
    // Neither side has a window here, so the kinds decide: a line with a circle passes, two lines
    // or two circles do not.
    if (!a.own->is_curve() && !a.other->is_curve()) return a.own->is_line() != a.other->is_line();
    // Overlap on one side is not enough; the turned call asks the same of the other geometry.
    return own_windows_overlap(a, *at_a, b, *at_b) &&
           own_windows_overlap(turned(a), turned(*at_a), turned(b), turned(*at_b));
}

bool contacts_meet_at_same_place(const end_record& a, const end_record& b) {
    if (!can_touch(*a.own) || !can_touch(*a.other)) return false;
    const auto at_a = find_contact(a, contact_search::normal), at_b = find_contact(b, contact_search::normal);
    if (!at_a || !at_b) return false;
    // Where along a line the contact falls is not compared, so a line against a curve is judged by
    // the curve alone.
    if ((a.own->is_line() || positions_coincide(*a.own, at_a->own, *b.own, at_b->own)) &&
        (a.other->is_line() || positions_coincide(*a.other, at_a->other, *b.other, at_b->other)))
        return true;
    return both_realised(a, *at_a, b, *at_b) && at_one_point(at_a->own, at_b->own);
}

bool far_contacts_overlap(const end_record& a, const end_record& b) {
    const contact start_a = far_start(a), start_b = far_start(b);
    // Two held positions are compared directly, to the finer of the two resolutions, with no
    // search.
    if (start_a.other.is_held() && start_b.other.is_held())
        return std::abs(start_a.other.parameter() - start_b.other.parameter()) <
               std::min(a.other->parameter_resolution(), b.other->parameter_resolution());
    if (a.other->is_ellipse() || b.other->is_ellipse()) return true;
    const auto window = [](const end_record& end, const contact& start) {
        // Both arguments are turned, so the held test in `settle_own` and the window apply to the
        // far geometry.
        const auto at = settle_own(turned(end), turned(start));
        return at ? window_on_own(turned(end), *at) : std::nullopt;
    };
    const auto first = window(a, start_a), second = window(b, start_b);
    return first && second && parameter_windows_overlap(*a.other, *first, *second);
}

bool contacts_same_place_on_own_curves(const end_record& a, const end_record& b) {
    const auto at_a = settle_own(a, {measured(*a.own, a.data), measured(*a.other, a.data)});
    const auto at_b = find_contact(b, contact_search::distance);
    if (!at_a || !at_b) return false;
    if (at_one_point(at_a->own, at_b->own)) return true;
    const auto first = window_on_own(a, *at_a);
    const double place = at_b->own.parameter();
    // Gives the single place some width, because a window below one resolution would be refused.
    // At a resolution of 0.001, a contact at 0.5 becomes 0.5 to 0.51.
    std::optional second = parameter_range{place, place + least_window * b.own->parameter_resolution()};
    // When only the first contact is held, the second gets its real window, stretched to take in
    // where it was drawn: 2 to 3 with a drawn parameter of 3.5 becomes 2 to 3.5. The assignment
    // also empties `second` if there is no usable window, and the answer is then no.
    if (at_a->own.is_held() && !at_b->own.is_held() && (second = window_on_own(b, *at_b))) {
        const double drawn = measured(*b.own, b.data).parameter();
        second = {std::min(second->lower, drawn), std::max(second->upper, drawn)};
    }
    return first && second && parameter_windows_overlap(*a.own, seen_from(*b.own, *a.own, *first), *second);
}

// Two contacts on the far side agree just as two on the near side do.
bool tangent_sides_agree(const end_record& a, const end_record& b) {
    return touches_near_side(a) == touches_near_side(b);
}

} // namespace rkn
