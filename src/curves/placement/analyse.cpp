/*
 * Finds a code for the solution in which one, two or three constraints hold a geometry now. The
 * entries look at the mode or at a free radius and hand over to configuration_of_shape_pair or
 * configuration_of_constraint_pair, which sort the edges by role and pick the analysis for that
 * role or pair of roles. Those answer 0 for a case with nothing to choose, a code from a helper,
 * or `none` for a combination they do not handle. Several also capture a side on the way, so
 * calling them can change what is stored as well as return a code.
 */
#include "curves/placement/analyse.h"

#include "curves/pairs/axis.h"
#include "curves/pairs/curve_sides.h"
#include "curves/pairs/mirror.h"
#include "curves/pairs/shape_pair.h"
#include "curves/pairs/two_distances.h"
#include "curves/placement/edge_record.h"
#include "curves/placement/midpoint.h"
#include "curves/placement/structure_codes.h"
#include "kinds/patterns/pattern_node.h"

namespace rkn {
namespace {

constexpr int none = configuration_result::none;

// Separates the two empty answers: 0 says the case is handled and has a single choice, `none` says
// that no code exists for it. Callers must not treat them alike.
int nothing_to_choose_if(bool handled) { return handled ? 0 : none; }

bool is_equal_radius(const half_edge& edge) { return edge.constraint().is(d_type::equal_radius); }

// ---- One constraint

int analyse_symmetry_member(const edge_record& member) {
    // The kinds are tested in order: an ellipse captures its alignment before the general curve
    // test could give it side 1. A point or circle stores nothing and still counts as handled.
    if (member.placed->is_line())
        capture_mirror_alignment_line(member, *member.auxiliary);
    else if (member.placed->is_ellipse())
        capture_mirror_alignment(member, *member.auxiliary);
    else if (member.placed->is_curve())
        member.store_side(1);
    else if (!is_point_or_circle(member.placed->kind()))
        return none;
    return 0;
}

int analyse_symmetry_axis(const edge_record& axis) {
    // Leaves before any capture, so for a parametric or spline node nothing is stored.
    if (axis.edge.node().is_parametric_or_spline()) return none;
    if (is_point_or_circle(axis.given->kind())) capture_axis_normal_code(axis);
    if (axis.given->is_line()) capture_axis_direction_code(axis);
    return 0;
}

// The side may be stored even where the answer is `none`: an ellipse in a linear pattern gets side
// 1 but no code, and one in a circular pattern of unknown step is captured and then answered the
// same way. The return value therefore does not tell whether something was written.
int analyse_pattern(const edge_record& pair) {
    const internal_geometry& member = *pair.given;
    const bool point_like = is_point_or_circle(member.kind());
    const bool curve = member.is_curve() && !member.is_offset();
    if (pair.placed->is(geometry_kind::linear_pattern)) {
        if (point_like || member.is_line() || member.is_ellipse()) pair.store_side(1);
        return nothing_to_choose_if(point_like || member.is_line());
    }
    if (point_like) return 0;
    // With a known step a line still has a side to find, so its code comes from
    // circular_pattern_line_side. A curve that is not an offset has nothing to choose unless the
    // constraint relates directions. Only an unknown step goes on to the captures below.
    if (pattern_step_known(pair.constraint.pattern_node())) {
        if (member.is_line()) return circular_pattern_line_side(pair);
        return nothing_to_choose_if(curve && !pair.constraint.relates_directions());
    }
    if (member.is_line() || member.is_ellipse()) {
        capture_circular_pattern_lines(pair);
        return nothing_to_choose_if(member.is_line());
    }
    if (curve) pair.store_side(1);
    return nothing_to_choose_if(curve);
}

configuration_result analyse_plain(const edge_record& pair) {
    const bool angular = pair.constraint.is_angular();
    // Linear patterns are settled before the shapes are classified, on whichever end they stand.
    // As the placed geometry the pattern accepts a given line or curve shape, angular or not; as
    // the given one it accepts only an angle to a placed line.
    if (pair.placed->is(geometry_kind::linear_pattern))
        return nothing_to_choose_if(is_line_shape(*pair.given) || is_curve_shape(*pair.given));
    if (pair.given->is(geometry_kind::linear_pattern))
        return nothing_to_choose_if(angular && pair.placed->is_line());

    const shape_pair shapes = shapes_of(*pair.placed, *pair.given);
    // An angle never reaches the switch, so no side or help point is captured for it; all it needs
    // is a recognised pair of shapes.
    if (angular) return nothing_to_choose_if(shapes != shape_pair::other);
    switch (shapes) {
    case shape_pair::point_point: capture_side_two_circles(pair); return 0;
    case shape_pair::point_line: capture_side_point_line(pair); return 0;
    case shape_pair::line_point: capture_side_line_point(pair); return 0;
    // Two lines have their side captured like the other pairs, yet yield no code. The capture is
    // the whole effect of this case.
    case shape_pair::line_line: capture_side_two_lines(pair); return none;
    case shape_pair::line_curve: help_point_line_curve(pair); return 0;
    // The curve cases from here on clear the second member of the result explicitly, unlike line
    // against curve above, so they cannot simply be merged with it.
    case shape_pair::point_curve: help_point_point_curve(pair); return {0, false};
    case shape_pair::curve_point: help_point_curve_point(pair); return {0, false};
    case shape_pair::curve_line: help_point_curve_line(pair); return {0, false};
    case shape_pair::curve_curve: help_point_curve_curve(pair); return {0, false};
    default: return none;
    }
}

// ---- Two constraints

configuration_result analyse_distance_with(const edge_record& distance, const edge_record& other) {
    const d_node& constraint = other.constraint;
    switch (role_of(other.edge)) {
    case edge_role::angle:
        // The code is 0 in either case; the flag holds only while none of the three geometries
        // looked at has a curve shape.
        return {0, !is_curve_shape(*distance.placed) && !is_curve_shape(*distance.given) &&
                       !is_curve_shape(*other.given)};
    case edge_role::symmetry_member:
        if (!constraint.is_angular() && constraint.relates_positions())
            return member_distance_code_positional(other, distance);
        // Only the code is taken over here, so the rest of what member_distance_code returns is
        // dropped.
        return member_distance_code(other, distance).code;
    case edge_role::symmetry_axis: return nothing_to_choose_if(constraint.is_angular());
    case edge_role::pattern_member:
        return constraint.is_angular() ? pattern_member_distance_code(other) : none;
    case edge_role::pattern_geometry: return pattern_centre_distance_code(other, distance);
    default: return none;
    }
}

int analyse_angle_with(const edge_record& other) {
    if (!other.is_structure_edge() || other.constraint.is_angular()) return none;
    // Besides pattern members, a structure constraint passes only if it removes exactly one
    // freedom. One that removes two, for instance, gives `none`.
    return nothing_to_choose_if(other.is(d_type::pattern_member) || other.constraint.freedoms_removed == 1);
}

int analyse_structures(const edge_record& a, const edge_record& b) {
    using enum edge_role;
    const d_node &first = a.constraint, &second = b.constraint;
    // role_pair depends on the order of its arguments, so a mixed pair needs a label for each
    // order, as concentric with pattern_geometry has below. A mixed pair listed in one order only
    // would fall to `none` in the other.
    switch (role_pair(role_of(a.edge), role_of(b.edge))) {
    case role_pair(symmetry_member, symmetry_member):
        // Two memberships fit together when exactly one is angular, or when a point is placed and
        // the first does not relate positions.
        return nothing_to_choose_if(first.is_angular() != second.is_angular() ||
                                    (is_point_shape(*a.placed) && !first.relates_positions()));
    case role_pair(concentric, pattern_geometry):
    case role_pair(pattern_geometry, concentric): return 0;
    case role_pair(pattern_member, pattern_member):
        // Both memberships must share their auxiliary geometry, and one must relate directions
        // while the other relates positions, in either order.
        return nothing_to_choose_if(a.auxiliary == b.auxiliary &&
                                    ((first.relates_directions() && second.relates_positions()) ||
                                     (second.relates_directions() && first.relates_positions())));
    case role_pair(pattern_geometry, pattern_geometry):
        return a.placed->is(geometry_kind::linear_pattern) ? linear_pattern_pair_code(a, b)
                                                           : circular_pattern_pair_code(a, b);
    default: return none;
    }
}

// Two constraints on a circle whose radius is sought, of which an equal radius leaves only the other.
configuration_result analyse_sized_circle(g_node& node, half_edge& a, half_edge& b,
                                          configuration_image* image) {
    if (is_equal_radius(a)) return configuration_of_shape_pair(b, image);
    if (is_equal_radius(b)) return configuration_of_shape_pair(a, image);
    return configuration_of_circle_by_two(node, a, b, image);
}

} // namespace

configuration_result configuration_of_shape_pair(half_edge& edge, configuration_image* image) {
    // Midpoint edges are answered before a record is built, and the image plays no part in their
    // code.
    if (is_midpoint_edge(edge)) return midpoint_single_code(edge);
    const edge_record record(edge);
    switch (role_of(edge)) {
    case edge_role::symmetry_member: return analyse_symmetry_member(record);
    case edge_role::symmetry_axis: return analyse_symmetry_axis(record);
    case edge_role::pattern_member: return 0;
    case edge_role::pattern_geometry: return analyse_pattern(record);
    // With an image, roles not listed above get 0 without analyse_plain, so no side or help point
    // is captured for them. The listed roles run the same analysis with or without one.
    default: return image ? 0 : analyse_plain(record);
    }
}

configuration_result configuration_of_constraint_pair(half_edge& edge_a, half_edge& edge_b,
                                                      bool translate_only, configuration_image* image) {
    using enum edge_role;
    if (is_midpoint_edge(edge_a) || is_midpoint_edge(edge_b))
        return midpoint_pair_code(edge_a, edge_b, translate_only);
    edge_record a(edge_a), b(edge_b);
    if (image) {
        // Both ends of both records must take their images before the switch, since every analysis
        // below reads the geometry through these records.
        for (edge_record* record : {&a, &b}) {
            record->take_given_image(*image);
            record->take_placed_image(*image);
        }
    }

    const edge_role role_a = role_of(edge_a), role_b = role_of(edge_b);
    switch (role_pair(role_a, role_b)) {
    case role_pair(distance, distance):
    case role_pair(minimising_distance, distance): return pair_problem_compare(a, b, translate_only);
    case role_pair(distance, minimising_distance):
        // Same code as with the minimising distance first, but the flag is cleared whatever the
        // comparison found.
        return {pair_problem_compare(a, b, translate_only).code, false};
    default: break;
    }
    // Distance is tested before angle, so a distance and an angle reach analyse_distance_with in
    // that order whichever edge came first. Pairs without either end in analyse_structures.
    if (role_a == distance) return analyse_distance_with(a, b);
    if (role_b == distance) return analyse_distance_with(b, a);
    if (role_a == angle) return analyse_angle_with(b);
    if (role_b == angle) return analyse_angle_with(a);
    return analyse_structures(a, b);
}

configuration_result configuration_entry_one(placement_mode mode, half_edge& edge) {
    return mode == placement_mode::none ? none : configuration_of_shape_pair(edge);
}

configuration_result configuration_entry_two(placement_mode mode, g_node& node, half_edge& a, half_edge& b,
                                             bool translate_only) {
    if (mode == placement_mode::none) return none;
    // translate_only wins over the mode: even when the radius is sought, the two constraints are
    // then treated as placing position alone.
    if (mode == placement_mode::position || translate_only)
        return configuration_of_constraint_pair(a, b, translate_only);
    return analyse_sized_circle(node, a, b, nullptr);
}

configuration_result configuration_entry_three(placement_mode mode, g_node& node, half_edge& a, half_edge& b,
                                               half_edge& c) {
    if (mode != placement_mode::position_and_radius) return none;
    return configuration_of_three_geometries(node, a, b, c, nullptr, true);
}

configuration_result configuration_entry_one_stepped(configuration_image& image, half_edge& edge) {
    return configuration_of_shape_pair(edge, &image);
}

configuration_result configuration_entry_two_stepped(configuration_image& image, g_node& node, half_edge& a,
                                                     half_edge& b, bool free_radius) {
    return free_radius ? analyse_sized_circle(node, a, b, &image)
                       : configuration_of_constraint_pair(a, b, false, &image);
}

configuration_result configuration_entry_three_stepped(configuration_image& image, g_node& node, half_edge& a,
                                                       half_edge& b, half_edge& c) {
    // Once the equal radius is dropped, the other two constraints are left to place the circle by
    // position: if `b` is the equal radius, `a` and `c` are analysed. Only the first one found is
    // dropped. Without any, all three go to the search for centre and radius.
    if (is_equal_radius(a)) return configuration_of_constraint_pair(b, c, false, &image);
    if (is_equal_radius(b)) return configuration_of_constraint_pair(a, c, false, &image);
    if (is_equal_radius(c)) return configuration_of_constraint_pair(a, b, false, &image);
    return configuration_of_three_geometries(node, a, b, c, &image, true);
}

} // namespace rkn
