/*
 * Measures how a pair of geometries stands with respect to a constraint: as a length, a signed
 * difference of radii or an angle, and as yes-or-no tests of side, touching and tangent direction.
 * `relation_value_applies` is the gate for `relation_value`, which returns 0.0 for types it does
 * not know, so the gate has to be asked first to tell that from a true zero. The tangent test
 * finds the contact on both geometries, takes the direction of each there and compares the two,
 * with extra care at corners.
 */
#include "curves/measure/relation_values.h"

#include "curves/measure/curve_parameters.h"
#include "curves/measure/dimension_positions.h"
#include "curves/measure/start_position.h"
#include "curves/pairs/shape_pair.h"
#include "geometry/curved/extension.h"
#include "geometry/curved/parametric.h"
#include "geometry/relations/pair_positions.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// Offset distances carry a sign for the side, so offsets of 3 and -2 lie 5 apart, not 1.
double offset_gap(const internal_geometry& a, const internal_geometry& b) {
    return std::abs(a.offset_distance() - b.offset_distance());
}

// The direction should have unit length for the result to be a length. A difference of (3, 4)
// gives 3 along (1, 0) and 5 without a direction.
double separation(point_pair pair, std::optional<vec2> direction) {
    return direction ? std::abs(dot(pair.first - pair.second, *direction))
                     : distance(pair.first, pair.second);
}

bool coincident_circles(const internal_geometry& a, const internal_geometry& b, d_type type) {
    return type == d_type::coincident && a.kind() == b.kind() && a.is_circle();
}

// An extended ellipse has to be searched like any curve.
geometry_kind searched_kind(const internal_geometry& g) {
    return g.is_ellipse() && g.has_extension() ? geometry_kind::parametric : g.kind();
}

// The direction in which a geometry runs at a contact. At a corner it arrives and leaves differently.
struct contact_tangent {
    vec2 arriving;
    vec2 leaving;
    bool corner = false;

    vec2 sum() const { return arriving + leaving; }
    // A direction fits a corner if it lies between the two tangents, where its cross products with
    // them differ in sign. For arriving (1, 0) and leaving (0, 1), both (0.7, 0.7) and its
    // opposite give a product of -0.49; the dot product with the sum, 1.4 against -1.4, then
    // rejects the opposite.
    bool admits(vec2 d) const {
        return cross(d, leaving) * cross(d, arriving) <= res_linear() && dot(d, sum()) > 0;
    }
};

// Nothing when the geometry has no direction there.
std::optional<contact_tangent> tangent_at_contact(const internal_geometry& g, const dimension_data& dimension,
                                                  const position_record& contact, double least_radius) {
    const auto smooth = [](vec2 d) { return contact_tangent{unit(d), unit(d)}; };
    if (g.is_line()) return smooth(g.line_direction());
    if (g.is_circle()) {
        // The tangent is as long as the contact is far from the centre. Below `least_radius` its
        // direction would be mostly rounding, so none is reported.
        const vec2 tangent = perp(g.circle_center() - contact.point());
        return length(tangent) < least_radius ? std::nullopt : std::optional(smooth(tangent));
    }
    if (!g.is_curve()) return std::nullopt;
    const double t = contact.parameter();
    // A side kept by the dimension picks one of the two directions at a break, so the contact is
    // then treated as smooth.
    const eval_side side = dimension.side_on(g);
    if (side != eval_side::none || !discontinuity_at_parameter(g, t)) return smooth(g.derivative_at(t, side));
    return contact_tangent{unit(g.derivative_at(t, eval_side::below)),
                           unit(g.derivative_at(t, eval_side::above)), true};
}

void find_contact(const internal_geometry& first, const internal_geometry& second,
                  const dimension_data& dimension, sign_code signs, position_record& a, position_record& b) {
    const position_record* help_a = dimension.help_position_on(first);
    const position_record* help_b = dimension.help_position_on(second);
    const bool offset_first =
        first.is(geometry_kind::ellipse_offset) && is_ellipse_or_its_offset(second.kind());
    // These pairings of ellipses and their offsets get their parameters from a distance search,
    // and the sign code plays no part.
    if ((offset_first && !help_a && !help_b) ||
        (first.is_ellipse() && second.is(geometry_kind::ellipse_offset))) {
        const found_parameters found = measure_distance(first, second, &dimension);
        a.store_parameter(found.first);
        b.store_parameter(found.second);
        return;
    }
    // A given distance of zero asks for the positions at which the two touch.
    match_given_distance(first, second, dimension, signs, 0.0, a, b);
    // Parametric help positions replace what the matching found, so they must be assigned after
    // it; earlier, they would be overwritten.
    if (help_a && help_a->is_parametric()) a.assign_from(*help_a);
    if (help_b && help_b->is_parametric()) b.assign_from(*help_b);
}

} // namespace

bool relation_value_applies(const internal_geometry& a, const internal_geometry& b, d_type type) {
    switch (type) {
    case d_type::distance:
    case d_type::coincident:
    case d_type::tangent: return offsets_of_one_curve(a, b) || !is_free_form(b);
    case d_type::concentric:
    case d_type::equal_radius:
    case d_type::normal:
    case d_type::equal_major_radius:
    case d_type::equal_minor_radius: return true;
    default: return is_angular_d_type(type);
    }
}

double relation_value(const internal_geometry& a, const internal_geometry& b, d_type type,
                      std::optional<vec2> direction) {
    switch (type) {
    case d_type::distance:
    case d_type::coincident:
    case d_type::tangent:
        // Two offsets of one curve keep a constant gap, so this comes first and spares them a
        // nearest-point search.
        if (offsets_of_one_curve(a, b)) return offset_gap(a, b);
        // Coincident circles must agree in centre and size, so both errors are added: centres 3
        // apart with radii 5 and 4 give 4. The nearest distance would already be zero where the
        // circles merely cross.
        if (coincident_circles(a, b, type))
            return length(generic_point_difference(a, b)) + std::abs(a.circle_radius() - b.circle_radius());
        return separation(g_nearest_points(a, b), direction);
    case d_type::concentric: return length(generic_point_difference(a, b));
    // The radius differences keep their sign, unlike the lengths above, and swapping the
    // geometries negates them.
    case d_type::equal_radius: return a.circle_radius() - b.circle_radius();
    case d_type::normal: return separation(g_normal_points(a, b), direction);
    case d_type::equal_major_radius: return a.ellipse_major_radius() - b.ellipse_major_radius();
    case d_type::equal_minor_radius: return a.ellipse_minor_radius() - b.ellipse_minor_radius();
    default: return is_angular_d_type(type) ? direction_angle(a, b) : 0.0;
    }
}

std::optional<double> current_relation_value(d_type kind, const internal_geometry& a,
                                             const internal_geometry& b) {
    const shape_pair shapes = shapes_of(a, b);
    // Pairs of points, and of a point with a line, are answered with a distance whatever `kind`
    // says, even for an angle.
    if (shapes == shape_pair::point_point) return length(generic_point_difference(a, b));
    if (shapes == shape_pair::point_line) return point_distance_to_g(a.generic_point(), b);
    if (shapes == shape_pair::line_point) return point_distance_to_g(b.generic_point(), a);
    for (const internal_geometry* g : {&a, &b})
        if (is_set(g->kind()) || is_pattern(g->kind())) return std::nullopt;
    if (kind == d_type::angle) return direction_angle(a, b);
    if (offsets_of_one_curve(a, b)) return offset_gap(a, b);
    if (is_parametric_kind(a.kind()) || is_parametric_kind(b.kind())) {
        // Both guards last until the return value has been worked out, so they cover the reading
        // of the generic points. The result is the distance between those points, not the nearest
        // approach of the curves.
        const extensions_off bare_a(a), bare_b(b);
        return length(generic_point_difference(a, b));
    }
    if (shapes == shape_pair::line_line) return parallel_lines_distance(a, b);
    // What is left involves circles or ellipses, for which only a plain distance has a value here.
    if (kind != d_type::distance) return std::nullopt;
    const point_pair nearest = g_nearest_points(a, b);
    return nearest.found ? std::optional(distance(nearest.first, nearest.second)) : std::nullopt;
}

vec2 generic_point_difference(const internal_geometry& a, const internal_geometry& b) {
    return b.generic_point() - a.generic_point();
}

double direction_angle(const internal_geometry& a, const internal_geometry& b) {
    const vec2 u = a.generic_direction(), v = b.generic_direction();
    // Dot and cross product serve as the x and y of the turn from `a` to `b`. Directions (1, 0)
    // and (0, 1) give (0, 1), a quarter turn; swapped, they give (0, -1), so the order matters.
    return positive_angle_of({dot(u, v), cross(u, v)});
}

unsigned chirality_of_pair(const internal_geometry& a, const internal_geometry& b) {
    return chirality_of_directions(a.generic_direction(), b.generic_direction());
}

bool help_points_opposed(const internal_geometry& a, const internal_geometry& b,
                         const dimension_data& dimension) {
    const auto on_a = dimension.help_point_if_defined(a), on_b = dimension.help_point_if_defined(b);
    // Opposed means more than a right angle apart as seen from the generic points. If either help
    // point is undefined the answer is false.
    return on_a && on_b && dot(*on_a - a.generic_point(), *on_b - b.generic_point()) < 0;
}

bool help_points_same_side(const internal_geometry& circle, const internal_geometry& a,
                           const internal_geometry& b, const dimension_data& to_a,
                           const dimension_data& to_b) {
    // Each arm runs from the circle's centre to its help point, or to the point nearest the other
    // geometry if the dimension has none.
    const auto arm = [&](const internal_geometry& other, const dimension_data& dimension) {
        const auto help = dimension.help_point_if_defined(circle);
        return (help ? *help : g_nearest_points(circle, other).first) - circle.generic_point();
    };
    return dot(arm(a, to_a), arm(b, to_b)) > 0;
}

bool touch_agrees_with_sign_code(const internal_geometry& first, const internal_geometry& second,
                                 sign_code signs, const dimension_data& dimension) {
    if (signs.is_table() && (first.is_circle() || second.is_circle())) return true;
    const geometry_kind lower = std::min(searched_kind(first), searched_kind(second));
    const geometry_kind higher = std::max(searched_kind(first), searched_kind(second));
    const bool with_point_or_line = lower <= geometry_kind::line;
    if (higher == geometry_kind::circle && with_point_or_line) {
        const sign_triple s = signs.signs();
        // A point or line against a circle is judged from the signs alone, with no positions
        // worked out. Which signs are compared depends on the end that holds the circle: with the
        // circle first, a first sign of 1 and a third of -1 agree.
        return first.is_circle() ? s.first == -s.third : s.second == s.third;
    }

    const bool free_form = higher == geometry_kind::parametric || higher == geometry_kind::spline;
    const bool conics = higher == geometry_kind::ellipse || higher == geometry_kind::circle;
    if (!conics && !(free_form && with_point_or_line)) return false;
    position_record a = start_position(first, &dimension).position,
                    b = start_position(second, &dimension).position;
    // This test comes before the nearest-point search, so pairs that are plainly apart are
    // dismissed without it.
    if (!g_distance_positions_near({first, a}, {second, b})) return false;
    if (free_form) return distance(a.point(), b.point()) < res_linear();
    // Conics can approach each other in more than one place, so both positions must also match the
    // nearest points found, not merely lie close together.
    const point_pair nearest = g_nearest_points(first, second);
    return nearest.found && distance(a.point(), nearest.first) < res_linear() &&
           distance(b.point(), nearest.second) < res_linear();
}

bool tangent_alignment_holds(const dimension_data& dimension, const internal_geometry& first,
                             const internal_geometry& second, sign_code signs, double tolerance) {
    if (!dimension.tangent_kept) return true;
    // Concentric circles have no single contact at which to compare directions, so they pass.
    if (first.is_circle() && second.is_circle() &&
        length(generic_point_difference(first, second)) < res_linear())
        return true;

    position_record on_first(first), on_second(second);
    find_contact(first, second, dimension, signs, on_first, on_second);
    const auto a = tangent_at_contact(first, dimension, on_first, tolerance);
    const auto b = tangent_at_contact(second, dimension, on_second, res_linear());
    // Without a direction on one side there is nothing to contradict the alignment, so the test
    // holds.
    if (!a || !b) return true;

    // For an unaligned tangency one direction is reversed before comparing: (1, 0) against (-1, 0)
    // gives -1, and the sense of -1 turns it into a pass.
    const double sense = dimension.aligned ? 1 : -1;
    // Two corners are compared by their mean directions, with a little slack so that a right angle
    // passes; two smooth contacts need a strictly positive result.
    if (a->corner && b->corner) return sense * dot(unit(a->sum()), unit(b->sum())) > -res_angular();
    if (a->corner) return a->admits(sense * b->leaving);
    if (b->corner) return b->admits(sense * a->leaving);
    return sense * dot(a->leaving, b->leaving) > 0;
}

} // namespace rkn
