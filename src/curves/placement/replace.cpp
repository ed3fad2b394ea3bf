/*
 * Finds the motion that puts a geometry back in place under one, two or three constraints, and
 * appends it to the caller's `motion`. The entries at the end choose by mode or by a flag whether
 * a radius is sought too. The general replacements read each edge into a record, which may be
 * shifted to a mirrored or patterned image or moved along with the known geometry, and then
 * dispatch on the roles of the edges. The stepped entries pass an image and default options, so
 * they do not follow. Combinations with no construction end as `not_placed`.
 */
#include "curves/placement/replace.h"

#include "curves/pairs/axis.h"
#include "curves/pairs/curve_distance.h"
#include "curves/pairs/distance_angle.h"
#include "curves/pairs/match.h"
#include "curves/pairs/mirror.h"
#include "curves/pairs/shape_pair.h"
#include "curves/pairs/two_distances.h"
#include "curves/placement/edge_record.h"
#include "curves/placement/follow_motion.h"
#include "curves/placement/midpoint.h"
#include "curves/placement/pattern_geometry.h"
#include "curves/placement/pattern_member.h"
#include "curves/placement/symmetry_replace.h"
#include "kinds/patterns/pattern_node.h"

namespace rkn {
namespace {

constexpr readiness not_placed = readiness::not_placed;

bool is_equal_radius(const half_edge& edge) { return edge.constraint().is(d_type::equal_radius); }

bool follows(replace_options options) { return options.follow_motion && !options.translate_only; }

// ---- One constraint

// The way in which the two members of a structure place its axis or pattern.
enum class member_form { points, lines, curves, none };

// An ellipse acts by its centre while the structure relates positions, else by its direction.
member_form form_of(const edge_record& pair) {
    // The form is read from `given`, the member, because the axis or pattern is what is being
    // placed.
    const internal_geometry& member = *pair.given;
    if (is_point_or_circle(member.kind())) return member_form::points;
    if (member.is_line()) return member_form::lines;
    // An offset curve has no form, so neither an axis nor a linear pattern is placed from it.
    if (!member.is_ellipse())
        return member.is_curve() && !member.is_offset() ? member_form::curves : member_form::none;
    if (pair.constraint.relates_positions()) return member_form::points;
    return pair.constraint.relates_directions() ? member_form::lines : member_form::none;
}

// Curves are picked by asking the node rather than the geometry's kind; what is neither parametric
// nor a spline stays unplaced.
readiness replace_symmetry_member(const edge_record& member, transform& motion) {
    const internal_geometry& axis = *member.auxiliary;
    if (is_point_or_circle(member.placed->kind())) return placement_mirror_point(member, axis, motion);
    if (member.placed->is_line()) return placement_mirror_line(member, axis, motion);
    if (member.placed->is_ellipse()) return placement_mirror_ellipse(member, axis, motion);
    return member.edge.node().is_parametric_or_spline() ? placement_mirror_curve(member, axis, motion)
                                                        : not_placed;
}

readiness replace_symmetry_axis(const edge_record& axis, transform& motion) {
    switch (form_of(axis)) {
    case member_form::points: return place_axis_between_points(axis, motion);
    case member_form::lines: return place_axis_between_lines(axis, motion);
    case member_form::curves: return place_axis_between_curves(axis, motion);
    default: return not_placed;
    }
}

readiness replace_pattern(const edge_record& pair, transform& motion) {
    const member_form form = form_of(pair);
    if (pair.placed->is(geometry_kind::linear_pattern)) {
        if (form == member_form::points) return replace_linear_step_from_points(pair, motion);
        return form == member_form::lines ? replace_linear_step_from_lines(pair, motion) : not_placed;
    }
    if (pattern_step_known(pair.constraint.pattern_node())) {
        // Moving the centre of a circular pattern changes where a step puts a member but not which
        // way the member then points, so a related direction cannot be met by it once the step is
        // settled.
        if (!is_point_or_circle(pair.given->kind()) && pair.constraint.relates_directions())
            return not_placed;
        return pair.given->is_line() ? replace_circular_centre_settled_lines(pair, motion)
                                     : replace_circular_centre_settled(pair, motion);
    }
    // While the step is open the member's form decides, and general curves are accepted too,
    // unlike for a linear pattern.
    switch (form) {
    case member_form::points: return replace_circular_centre_from_points(pair, motion);
    case member_form::lines: return replace_circular_centre_from_lines(pair, motion);
    case member_form::curves: return replace_circular_centre_from_curves(pair, motion);
    default: return not_placed;
    }
}

readiness construct_one(const edge_record& pair, bool translate_only, transform& motion) {
    if (pair.constraint.measure_kind() == d_type::angle) {
        // An ellipse at an angle to a line has a construction of its own; `translate_only` matters
        // just to the distance branch below.
        const bool ellipse_to_line = pair.placed->is_ellipse() && is_line_shape(*pair.given);
        return ellipse_to_line ? place_curve_angle_step(pair, motion) : pair_problem_angle(pair, motion);
    }
    return place_at_distance(pair, translate_only, motion);
}

readiness replace_plain(edge_record& pair, replace_options options, transform& motion,
                        configuration_image* image) {
    // A constraint that removes more than one freedom is met by a translation to its relation
    // point. This returns before a target is read, and takes no part in images or following.
    if (pair.constraint.freedoms_removed > 1)
        return placement_translate_to_offset(pair, pair.constraint.relation_point(pair.first_end), motion);
    // The target is read first, because the image step below adjusts its value. A failure here
    // leaves `motion` untouched.
    if (!pair.read_target()) return not_placed;
    if (image) {
        pair.take_given_image_and_value(*image);
        pair.take_placed_image(*image);
    }
    // Following moves the record's geometry and `motion` alike, so the construction starts from
    // the moved place and its result appends to the same motion. Updating one without the other
    // would count the move twice or not at all.
    if (const auto followed = follows(options) ? motion_to_follow(pair.edge) : std::nullopt) {
        pair.move_placed(*followed);
        motion.then(*followed);
    }
    const readiness result = construct_one(pair, options.translate_only, motion);
    // The sign is refreshed even when the construction fails.
    refresh_sign_after_replace(pair.constraint);
    return pair.capped(result);
}

// ---- Two constraints

// `role` is that of `other`.
readiness construct_with_distance(const edge_record& distance, const edge_record& other, edge_role role,
                                  int code, bool translate_only, transform& motion) {
    const d_node& constraint = other.constraint;
    switch (role) {
    case edge_role::distance: return pair_problem_distance(distance, other, code, motion, translate_only);
    case edge_role::minimising_distance: return distance_placement_nearest(distance, other, motion);
    case edge_role::angle: return place_by_distance_and_angle(distance, other, motion);
    case edge_role::symmetry_member:
        // Only a constraint that relates positions and is not angular takes the positional
        // construction; the others share the general one.
        if (!constraint.is_angular() && constraint.relates_positions())
            return replace_member_at_distance_positional(other, distance, code, motion);
        return replace_member_at_distance(other, distance, code, motion);
    case edge_role::symmetry_axis:
        return constraint.is_angular() ? replace_axis_at_distance(other, distance, motion) : not_placed;
    case edge_role::pattern_member: return replace_pattern_member_at_distance(other, distance, motion);
    case edge_role::pattern_geometry: return replace_pattern_step_at_distance(other, distance, code, motion);
    default: return not_placed;
    }
}

readiness construct_with_angle(const edge_record& angle, const edge_record& other, edge_role role,
                               transform& motion) {
    // An angular pattern constraint beside an angle would set the direction twice and leave the
    // position open, so both pattern cases refuse it.
    const bool angular = other.constraint.is_angular();
    // A second angle falls to the default, as two angles cannot settle a position.
    switch (role) {
    case edge_role::symmetry_member: return replace_member_at_angle(other, angle, motion);
    case edge_role::symmetry_axis: return replace_axis_at_angle(other, angle, motion);
    case edge_role::pattern_member:
        return angular ? not_placed : replace_pattern_member_with_angle(other, angle, motion);
    case edge_role::pattern_geometry:
        return angular ? not_placed : replace_pattern_step_with_angle(other, angle, motion);
    default: return not_placed;
    }
}

readiness construct_with_structures(const edge_record& a, const edge_record& b, edge_role role_a,
                                    edge_role role_b, int code, transform& motion) {
    using enum edge_role;
    const d_node &first = a.constraint, &second = b.constraint;
    // The combined role keeps the order of its two parts, so a pair of different roles needs a
    // case for either order.
    switch (role_pair(role_a, role_b)) {
    case role_pair(symmetry_member, symmetry_member):
        // Where just one of the two is angular, that one is passed first.
        if (first.is_angular() != second.is_angular())
            return first.is_angular() ? replace_member_pair_mixed(a, b, motion)
                                      : replace_member_pair_mixed(b, a, motion);
        return is_point_shape(*a.placed) && !first.relates_positions()
                   ? replace_member_pair_points(a, b, code, motion)
                   : not_placed;
    case role_pair(pattern_member, pattern_member):
        // One constraint gives the direction and the other the position. If both relate both, `a`
        // gives the direction, as that case is tested first.
        if (first.relates_directions() && second.relates_positions())
            return replace_pattern_member_direction_position(a, b, motion);
        if (second.relates_directions() && first.relates_positions())
            return replace_pattern_member_direction_position(b, a, motion);
        return not_placed;
    case role_pair(concentric, pattern_geometry): return replace_pattern_step_concentric(b, a, motion);
    case role_pair(pattern_geometry, concentric): return replace_pattern_step_concentric(a, b, motion);
    case role_pair(pattern_geometry, pattern_geometry):
        // Both records place the same pattern, so the kind read from `a` holds for `b` too.
        return a.placed->is(geometry_kind::linear_pattern)
                   ? replace_linear_step_from_two_pairs(a, b, motion)
                   : replace_circular_step_from_two_pairs(a, b, motion);
    default: return not_placed;
    }
}

readiness construct_two(const edge_record& a, const edge_record& b, int code, bool translate_only,
                        transform& motion) {
    const edge_role role_a = role_of(a.edge), role_b = role_of(b.edge);
    // The commonest pair of all goes straight to its placement.
    if (role_a == edge_role::distance && role_b == edge_role::distance)
        return pair_problem_distance(a, b, code, motion, translate_only);
    // A distance is passed first, and failing a distance an angle is, so the helper need only
    // switch on the role of the other record. With an angle in `a` and a distance in `b`,
    // construct_with_distance receives (b, a).
    if (role_a == edge_role::distance)
        return construct_with_distance(a, b, role_b, code, translate_only, motion);
    if (role_b == edge_role::distance)
        return construct_with_distance(b, a, role_a, code, translate_only, motion);
    if (role_a == edge_role::angle) return construct_with_angle(a, b, role_b, motion);
    if (role_b == edge_role::angle) return construct_with_angle(b, a, role_a, motion);
    return construct_with_structures(a, b, role_a, role_b, code, motion);
}

// The commonest placements of all, points of one body at distances from points or lines, read where the
// points would follow to and move no copies of them there. Nothing where it is some other placement.
std::optional<readiness> place_points_following(const edge_record& a, const edge_record& b,
                                                const transform& followed, int code, transform& motion) {
    // An empty result lets the caller try another route, whereas `not_placed` is a final answer.
    if (role_of(a.edge) != edge_role::distance || role_of(b.edge) != edge_role::distance) return std::nullopt;
    if (places_point_from_points(a, b)) return point_from_points_after(a, b, followed, code, motion);
    return body_points_after(a, b, followed, code, motion);
}

// A line at a distance from one line and at an angle to another, the distance first as construct_two takes
// it: read where the line would follow to, with no copy of it moved there. Nothing where it is some other
// placement. Out of line, so that the placements of points keep a lean frame.
[[gnu::noinline]] std::optional<readiness> place_turned_following(const edge_record& a, const edge_record& b,
                                                                  const transform& followed,
                                                                  transform& motion) {
    const edge_role role_a = role_of(a.edge), role_b = role_of(b.edge);
    if (role_a == edge_role::distance && role_b == edge_role::angle)
        return place_by_distance_and_angle_after(a, b, followed, motion);
    if (role_b == edge_role::distance && role_a == edge_role::angle)
        return place_by_distance_and_angle_after(b, a, followed, motion);
    return std::nullopt;
}

// The circle takes its partner's radius, and then meets the other constraint.
readiness replace_equal_circle(half_edge& equal, half_edge& other, bool follow_motion, transform& motion) {
    internal_geometry& circle = other.node().geometry();
    transform resize;
    transform_match_radius(equal.node().geometry(), equal.far_node().geometry(), resize);
    motion.then(resize);

    // The other constraint's value depends on the radius, so the circle wears the new one meanwhile.
    const transform saved = circle.mode_record();
    if (circle.is_circle()) circle.compose_mode_transform(resize);
    const readiness result = replace_geometry_one(other, {follow_motion}, motion);
    // The old record goes back because `motion` already holds the resize; left in place, it would
    // count twice once `motion` is applied.
    circle.mode_record() = saved;
    return result;
}

} // namespace

readiness replace_geometry_one(half_edge& edge, replace_options options, transform& motion,
                               configuration_image* image) {
    // Midpoint edges have their own replacement and are taken out before a record is built.
    if (is_midpoint_edge(edge)) return replace_midpoint_one(edge, options, motion);
    edge_record record(edge);
    // Distances, angles and concentric edges fall to the default, the only route here that is
    // handed the image.
    switch (role_of(edge)) {
    case edge_role::symmetry_member: return replace_symmetry_member(record, motion);
    case edge_role::symmetry_axis: return replace_symmetry_axis(record, motion);
    case edge_role::pattern_member: return replace_pattern_member(record, motion);
    case edge_role::pattern_geometry: return replace_pattern(record, motion);
    default: return replace_plain(record, options, motion, image);
    }
}

readiness replace_geometry_two(half_edge& edge_a, half_edge& edge_b, int code, replace_options options,
                               transform& motion, configuration_image* image) {
    if (is_midpoint_edge(edge_a) || is_midpoint_edge(edge_b))
        return replace_midpoint_two(edge_a, edge_b, code, options, motion);
    edge_record a(edge_a), b(edge_b);
    // Both targets must be readable before anything is moved, so a failure leaves `motion` as it
    // was.
    if (!a.read_target() || !b.read_target()) return not_placed;
    if (image) {
        for (edge_record* record : {&a, &b}) {
            record->take_given_image_and_value(*image);
            record->take_placed_image(*image);
        }
    }
    const std::optional<transform> followed = follows(options) ? known_geometry_motion(a, b) : std::nullopt;
    // Routes are tried in order: points, then a line between a distance and an angle, then the
    // general one. The first two take the records unmoved, with the motion to follow beside them.
    // The general route moves the records themselves, so it must come last, or the others would
    // add the same move again.
    std::optional<readiness> result =
        followed ? place_points_following(a, b, *followed, code, motion) : std::nullopt;
    if (!result && followed) result = place_turned_following(a, b, *followed, motion);
    if (!result) {
        if (followed) follow_known_geometry(a, b, *followed, motion);
        result = construct_two(a, b, code, options.translate_only, motion);
    }
    refresh_sign_after_replace(a.constraint);
    refresh_sign_after_replace(b.constraint);
    // Each record may limit the result, so the nested caps apply both limits.
    return a.capped(b.capped(*result));
}

readiness replace_entry_one(placement_mode mode, half_edge& edge, replace_options options,
                            transform& motion) {
    return mode == placement_mode::none ? not_placed : replace_geometry_one(edge, options, motion);
}

readiness replace_entry_two(placement_mode mode, g_node& node, half_edge& a, half_edge& b, int code,
                            replace_options options, transform& motion) {
    if (mode == placement_mode::none) return not_placed;
    // A geometry that may only translate cannot change its radius, so it is placed by position
    // even when the mode seeks a radius.
    if (mode == placement_mode::position || options.translate_only)
        return replace_geometry_two(a, b, code, options, motion);
    // An equal radius settles the size and leaves the other constraint for the position; without
    // one, the two constraints have to serve centre and radius together.
    if (is_equal_radius(a)) return replace_equal_circle(a, b, options.follow_motion, motion);
    if (is_equal_radius(b)) return replace_equal_circle(b, a, options.follow_motion, motion);
    return replace_circle_by_two(node, a, b, code, options.follow_motion, motion);
}

readiness replace_entry_three(placement_mode mode, g_node& node, half_edge& a, half_edge& b, half_edge& c,
                              int code, bool follow_motion, transform& motion) {
    // Three constraints are taken only while the radius is open, which gives a circle three
    // unknowns: two for the centre and one for the size.
    if (mode != placement_mode::position_and_radius) return not_placed;
    return replace_geometry_three(node, a, b, c, code, follow_motion, motion);
}

readiness replace_entry_one_stepped(configuration_image& image, half_edge& edge, transform& motion) {
    return replace_geometry_one(edge, {}, motion, &image);
}

readiness replace_entry_two_stepped(configuration_image& image, g_node& node, half_edge& a, half_edge& b,
                                    int code, bool free_radius, transform& motion) {
    if (!free_radius) return replace_geometry_two(a, b, code, {}, motion, &image);
    if (!is_equal_radius(a) && !is_equal_radius(b))
        return replace_circle_by_two(node, a, b, code, false, motion, &image);
    // The radius is taken over before the other edge is placed, since that edge's value can depend
    // on it. One constraint then remains to be met.
    image.image_of_radius((is_equal_radius(a) ? a : b).far_node());
    return replace_geometry_one(is_equal_radius(a) ? b : a, {}, motion, &image);
}

readiness replace_entry_three_stepped(configuration_image& image, g_node& node, half_edge& a, half_edge& b,
                                      half_edge& c, int code, transform& motion) {
    // An equal-radius edge uses up one of the three constraints, which leaves a problem of two
    // constraints with the radius known. The remaining edges keep their order: when `b` is the
    // equal one, the pair is (a, c).
    const auto with_radius_of = [&](half_edge& equal, half_edge& first, half_edge& second) {
        image.image_of_radius(equal.far_node());
        return replace_geometry_two(first, second, code, {}, motion, &image);
    };
    if (is_equal_radius(a)) return with_radius_of(a, b, c);
    if (is_equal_radius(b)) return with_radius_of(b, a, c);
    if (is_equal_radius(c)) return with_radius_of(c, a, b);
    return replace_geometry_three(node, a, b, c, code, false, motion, &image);
}

} // namespace rkn
