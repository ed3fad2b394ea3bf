// Analysis and re-placement of an ellipse whose direction, centre and size come from different constraints.
#include "curves/pairs/curve_distance.h"
#include "curves/pairs/distance_angle.h"
#include "curves/pairs/ellipse_resize.h"
#include "curves/pairs/match.h"
#include "curves/pairs/mirror.h"
#include "curves/placement/analyse.h"
#include "curves/placement/edge_record.h"
#include "curves/placement/pattern_member.h"
#include "curves/placement/replace.h"
#include "graph/class_ids.h"
#include "graph/node_predicates.h"
#include "graph/walks/marking_walks.h"

namespace rkn {
namespace {

using enum edge_role;

// Each pair of roles is handled in one order only.
bool out_of_order(const half_edge& a, const half_edge& b) { return role_of(a) > role_of(b); }

// One constraint of each of these roles.
struct ellipse_edges {
    // A role that occurs twice overwrites its pointer and leaves another one null. Distance,
    // distance and angle, for example, leave `centre` null, so complete() holds only when each
    // role occurs exactly once.
    ellipse_edges(half_edge& a, half_edge& b, half_edge& c) {
        for (half_edge* edge : {&a, &b, &c}) {
            if (role_of(*edge) == edge_role::distance) size = edge;
            if (role_of(*edge) == angle) direction = edge;
            if (role_of(*edge) == concentric) centre = edge;
        }
    }

    bool complete() const { return size && direction && centre; }

    half_edge* size = nullptr;
    half_edge* direction = nullptr;
    half_edge* centre = nullptr;
};

// Relies on the direction ids that the graph already holds, not on measured angles.
bool is_line_along_an_axis(const g_node& ellipse, const g_node& other) {
    return other.is_line() && same_or_opposite_direction_id(ellipse, other);
}

// A null b answers false, so the result of a walk can be passed without a test.
bool made_coincident(g_node& a, g_node* b) {
    const d_node* link = b ? component_link(a, *b, true) : nullptr;
    return link && link->is(d_type::coincident);
}

// The distance is measured along an axis of the ellipse, so that one radius alone can meet it.
bool measured_along_axis(const g_node& ellipse, const ellipse_edges& edges) {
    // A line target needs only the direction test. For a point or a circle the guide must be a
    // line along an axis that is coincident with both the ellipse's centre geometry and the
    // target, since only then does the distance run along that axis. For a circle, the node found
    // by walk_linked_nodes stands in as the target.
    g_node &target = edges.size->far_node(), &guide = edges.direction->far_node();
    if (is_point_like(target) && !is_line_along_an_axis(ellipse, guide)) return false;
    if (target.is_line()) return opposite_direction_id(ellipse, target);
    if (!target.is_point() && !target.is_circle()) return false;
    return made_coincident(guide, &edges.centre->far_node()) &&
           made_coincident(guide, target.is_point() ? &target : walk_linked_nodes(target));
}

// The labels list each pair in one order, so the caller must have put the records in order of
// role; a pair the wrong way round would fall to the default and be refused.
readiness construct_by_two(const g_node& ellipse, const edge_record& a, const edge_record& b,
                           transform& motion) {
    switch (role_pair(role_of(a.edge), role_of(b.edge))) {
    case role_pair(edge_role::distance, angle): return place_by_distance_and_angle(a, b, motion);
    case role_pair(edge_role::distance, concentric):
        // When the distance is to a line along an axis, the ellipse is moved and only an axis is
        // resized; otherwise the general resize is used.
        return is_line_along_an_axis(ellipse, a.edge.far_node()) ? ellipse_move_and_axis_resize(b, a, motion)
                                                                 : ellipse_move_and_resize(b, a, motion);
    case role_pair(angle, concentric):
        // The turn comes first and the translation second, since the translation is worked out
        // with the motion so far. The other way round, the turn could carry the centre off its
        // target again.
        place_curve_angle_step(a, motion);
        return placement_translate_to_offset(b, {}, motion);
    case role_pair(angle, symmetry_member):
        place_curve_angle_step(a, motion);
        mirror_translation(*b.placed, *b.given, *b.auxiliary, motion);
        return readiness::placed;
    case role_pair(symmetry_member, concentric):
        // Here the symmetry supplies the direction, while next to an angle it supplies the
        // position. ellipse_two_code admits it in each case only with the matching kind of
        // constraint.
        mirror_direction_rotation(*a.placed, *a.given, *a.auxiliary, a.side(), motion);
        return placement_translate_to_offset(b, {}, motion);
    case role_pair(angle, pattern_member): return replace_pattern_member_with_angle(b, a, motion);
    case role_pair(concentric, pattern_member):
        // Without a rotation from the pattern the direction stays unknown, so no translation is
        // attempted.
        return circular_pattern_rotation(b, motion) ? placement_translate_to_offset(a, {}, motion)
                                                    : readiness::not_placed;
    default: return readiness::not_placed;
    }
}

} // namespace

configuration_result ellipse_two_code(half_edge& a, half_edge& b) {
    // Tested on the edges as given, before any swap, so a concentric edge in front of a distance
    // gets the false flag whatever the distance leads to.
    if (role_of(a) == concentric && role_of(b) == edge_role::distance) return {0, false};
    // The comparison is strict, so after one swap the pair is in order and the call cannot recurse
    // again.
    if (out_of_order(a, b)) return ellipse_two_code(b, a);
    switch (role_pair(role_of(a), role_of(b))) {
    case role_pair(edge_role::distance, angle):
    // After the swap a is the distance edge; the flag is false when it leads to a curve.
    case role_pair(edge_role::distance, concentric): return {0, !is_curve_node(a.far_node())};
    case role_pair(angle, symmetry_member):
        // The angle already gives the direction, so an angular symmetry would add no position.
        return b.constraint().is_angular() ? configuration_result::none : 0;
    case role_pair(symmetry_member, concentric):
        // The reverse case: the centre is known, so only an angular symmetry supplies what is
        // still open.
        return a.constraint().is_angular() ? 0 : configuration_result::none;
    case role_pair(angle, concentric):
    case role_pair(angle, pattern_member):
    case role_pair(concentric, pattern_member): return 0;
    default: return {};
    }
}

configuration_result ellipse_three_code(half_edge& a, half_edge& b, half_edge& c) {
    const ellipse_edges edges(a, b, c);
    if (!edges.complete()) return {};
    return {0, !is_curve_node(edges.size->far_node())};
}

// Follows the known geometry first, if asked, and then adds the construction as a separate step.
// The step is composed whatever the result, so the caller must look at the result before using the
// motion.
readiness replace_ellipse_by_two(g_node& node, half_edge& edge_a, half_edge& edge_b, bool follow_motion,
                                 transform& motion) {
    if (out_of_order(edge_a, edge_b))
        return replace_ellipse_by_two(node, edge_b, edge_a, follow_motion, motion);
    edge_record a(edge_a), b(edge_b);
    if (!a.read_target() || !b.read_target()) return readiness::not_placed;
    if (follow_motion) follow_known_geometry(a, b, motion);
    transform step;
    const readiness result = construct_by_two(node, a, b, step);
    motion.then(step);
    return a.capped(b.capped(result));
}

readiness replace_ellipse_by_three(g_node& node, half_edge& a, half_edge& b, half_edge& c,
                                   transform& motion) {
    const ellipse_edges edges(a, b, c);
    if (!edges.complete()) return readiness::not_placed;
    // All three targets are read before anything is composed, so an unreadable one leaves the
    // motion untouched.
    edge_record size(*edges.size), direction(*edges.direction), centre(*edges.centre);
    if (!size.read_target() || !direction.read_target() || !centre.read_target())
        return readiness::not_placed;
    const readiness result = measured_along_axis(node, edges)
                                 ? ellipse_turn_move_and_axis_resize(centre, size, direction, motion)
                                 : ellipse_turn_move_and_resize(centre, size, direction, motion);
    // Each constraint may lower the result, and none can be left out of the cap.
    return size.capped(direction.capped(centre.capped(result)));
}

} // namespace rkn
