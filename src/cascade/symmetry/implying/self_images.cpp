// Geometry that a symmetry must map onto itself, and what that says about where it lies.
#include "cascade/match/geometry_sides.h"
#include "cascade/symmetry/implying/rules.h"
#include "cascade/symmetry/implying/side_tests.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "curves/search/ellipse_search.h"
#include "geometry/relations/identity_tests.h"
#include "graph/graph_revision.h"
#include "graph/node_predicates.h"
#include "graph/queries/relation_queries.h"
#include "partition/partition.h"

#include <cmath>

namespace rkn {
namespace {

// The constraint types through which a node can be tied alike to both members of a symmetry.
bool is_contact(const link& edge) {
    return edge.is(d_type::concentric) || edge.is(d_type::coincident) || edge.is(d_type::tangent);
}

// Accepts a null line, so that callers can pass the result of an image lookup straight in.
bool has_angle_to(g_node* line, g_node& axis) {
    return line && find_incident_edge(*line, d_type::angle, axis, false);
}

// The host has given the angle between the axis and the line, or its image.
bool angle_fixes_direction(g_node& line, g_node& axis) {
    if (has_angle_to(&line, axis) || has_angle_to(image_about(line, axis), axis)) return true;
    // The image of the line may exist without any symmetry stating it. A line through the images
    // of two of its points is that image, so an angle given there fixes this line too.
    const link_list points = incidences(line).where([&](link point) { return image_about(point, axis); });
    // The pair p and its own image is left out, because reflecting it gives the same two points
    // and hence the same line.
    for (link p : points)
        for (link q : points.outside(p, image_about(p, axis))) {
            g_node *first = image_about(p, axis), *second = image_about(q, axis);
            g_node* image = identical_to_any(second, p, first) ? nullptr : line_through(first, second);
            if (!identical(image, line) && has_angle_to(image, axis)) return true;
        }
    return false;
}

// Fixed geometry holds the line and the axis in directions that the rule would contradict.
bool anchors_forbid(g_node& line, g_node& axis) {
    // Only two anchored directions can contradict the rule, and a line already perpendicular to
    // the axis agrees with it.
    g_node *own = direction_anchor_of(line), *other = direction_anchor_of(axis);
    if (!own || !other || perpendicular(line, axis)) return false;
    // An anchor may stand at right angles to the line it fixes. Turning it by a quarter gives the
    // direction of the line itself.
    const vec2 u = perpendicular(own, line) ? perp(direction_of(own)) : direction_of(own);
    const vec2 v = perpendicular(other, axis) ? perp(direction_of(other)) : direction_of(other);
    // A parallel line would be made one with the axis, so the sine of the angle must vanish; any
    // other line would be made perpendicular, so the cosine must. With u = (1, 0) and v = (0.6,
    // 0.8) and no parallel known, the dot product is 0.6 and the rule is forbidden.
    return std::abs(parallel(line, axis) ? cross(u, v) : dot(u, v)) > res_angular();
}

// The vector from a position to the nearest point of the target: its length is the distance, and
// its direction tells the side.
vec2 way_to(g_node& target, vec2 from) { return g_closest_point(from, target.geometry()).point - from; }

// A circle can touch two lines from the wedge that the axis does not pass through.
bool centre_between_lines(g_node& circle, const symmetry& pair) {
    // The centre of a circle touching both lines lies on one of their two bisectors, and only one
    // of these is the axis. Take lines at 30 degrees either side of the axis and a centre 1 from
    // the corner. On the axis both distances are 0.5 and off_axis is 0, giving true. On the other
    // bisector the distances are about 0.87 and off_axis is 1, giving false.
    const vec2 centre = position_of(circle), to_first = way_to(pair.first, centre),
               to_second = way_to(pair.second, centre);
    const std::optional<vec2> corner = line_line_intersection(pair.first.geometry(), pair.second.geometry());
    // Parallel lines have no corner. The centre is between them when the ways to the two lines
    // point in opposite directions.
    if (!corner) return dot(to_first, to_second) < 0;
    const double off_axis = std::abs(cross(centre - *corner, direction_of(pair.axis)));
    return length(to_first) > off_axis || length(to_second) > off_axis;
}

// Whether, as things are drawn, a node that is related alike to both members can only be its own image.
bool must_lie_on_axis(g_node& node, const symmetry& pair) {
    g_node &a = pair.first, &b = pair.second;
    // Mirrored lines that are parallel and cross the axis at right angles fall together, and a
    // point on them may slide away from the axis. Every other drawing of two lines holds the point
    // on it.
    if (node.is_point())
        return a.is_circle() ||
               (a.is_line() && (!directions_parallel(a.geometry(), b.geometry()) ||
                                !directions_perpendicular(a.geometry(), pair.axis.geometry())));
    // A line through two mirrored points is its own image. One touching two round members is so
    // only with both centres on the same side of it; a tangent that passes between them has the
    // other crossing tangent as its image.
    if (node.is_line())
        return a.is_point() || ((a.is_circle() || a.is_ellipse()) &&
                                dot(way_to(node, position_of(a)), way_to(node, position_of(b))) > 0);
    if (node.is_circle()) return a.is_line() && centre_between_lines(node, pair);
    return node.is_ellipse() && (a.is_point() || a.is_line());
}

// Positive when both lie inside the circle or ellipse, or both outside.
double level_product(g_node& round, node_ref a, node_ref b) {
    // The level is negative inside and positive outside. For a circle of radius 5, centres at
    // distances 3 and 4 give -2 times -1, which is positive, while 3 and 7 give -2 times 2, which
    // is negative. A centre on the curve gives zero, which the callers treat differently.
    const auto level = [&](vec2 p) {
        return round.is_circle() ? distance(p, position_of(round)) - radius_of(round)
                                 : ellipse_signed_distance(p, round.geometry());
    };
    return level(position_of(a)) * level(position_of(b));
}

// Decides whether the drawing lets two related pairs hold the round node's centre on the axis. The
// further pair may be two nodes or a single node that is its own image, and the two cases have
// separate tests.
bool sides_agree(g_node& round, const symmetry& pair, const like_pair& further) {
    g_node &a = pair.first, &f = further.first;
    if (!identical(further.first, further.second)) {
        // A point in either pair is enough here, with no comparison of sides.
        if (a.is_point() || f.is_point()) return true;
        return !a.is_line() && !f.is_line() && level_product(round, a, pair.second) >= 0 &&
               level_product(round, f, further.second) > 0;
    }
    // With a single self-mirrored node, only circles qualify. Members other than points must not
    // lie one inside and one outside the circle; a product of zero passes.
    if (!round.is_circle() || a.is_line() || (!a.is_point() && level_product(round, a, pair.second) < 0))
        return false;
    if (!f.is_line()) return is_a(f, kinds::point | kinds::circle | kinds::ellipse);
    // The circle's centre and both members must lie strictly on the same side of the line.
    return side_product(position_of(round), position_of(a), f) > 0 &&
           side_product(position_of(round), position_of(pair.second), f) > 0;
}

bool centre_must_lie_on_axis(g_node& round, const symmetry& pair) {
    if (round.is_ellipse()) {
        // An ellipse that already has its centre on the axis needs nothing more, and one not known
        // to be aligned with the axis is not its own image merely by having its centre there.
        if (coincident_with_cluster(round, pair.axis, detached_edges::included) || !aligned(round, pair.axis))
            return false;
        if (must_lie_on_axis(round, pair)) return true;
    }
    // Line members that are not perpendicular to the axis decide the matter alone. Perpendicular
    // ones coincide with their images and say nothing of the centre, so they need a further pair
    // as other members do.
    if (pair.first.is_line() && !perpendicular(pair.first, pair.axis)) return must_lie_on_axis(round, pair);
    const like_pair further = find_mirrored_pair(round, round, pair.axis, [&](link f, link g) {
        // Angular constraints do not place the centre, and the members themselves are excluded, or
        // the pair would be found again as its own confirmation.
        return !f.constraint->is_angular() && !identical_to_any(f, pair.first, pair.second) &&
               !identical_to_any(g, pair.first, pair.second);
    });
    return further && sides_agree(round, pair, further);
}

void related_node_on_axis_rule(g_node& node, const symmetry& pair, rule_context& rule) {
    g_node& axis = pair.axis;
    if (node.is_point()) {
        if (must_lie_on_axis(node, pair)) imply_if_free(rule, d_type::coincident, node, axis);
    } else if (node.is_line()) {
        // A line that is its own image is either the axis or perpendicular to it. Since a line not
        // known to be parallel is made perpendicular, given angles and anchors are consulted
        // first.
        if (!angle_fixes_direction(node, axis) && !anchors_forbid(node, axis) && must_lie_on_axis(node, pair))
            imply_if_free(rule, parallel(node, axis) ? d_type::identical : d_type::perpendicular, node, axis);
    } else if ((node.is_circle() || node.is_ellipse()) && centre_must_lie_on_axis(node, pair)) {
        put_centre_on_axis(rule, node, axis);
    }
}

bool crosses_axis_steeply(const symmetry& pair) {
    const vec2 a = direction_of(pair.first), b = direction_of(pair.second), axis = direction_of(pair.axis);
    // Compares the product of the sines with that of the cosines. Two members at 80 degrees to the
    // axis give about 0.97 against 0.03, so they cross it; at 30 degrees, 0.25 against 0.75, so
    // they run along it. An exact tie counts as running along.
    return std::abs(cross(a, axis) * cross(b, axis)) > std::abs(dot(a, axis) * dot(b, axis));
}

// Follows lines joined by bundled constraints or plain distances from one member to the other.
// Such a chain keeps parallel lines apart, so they must not be made one.
bool lines_rigidly_linked(g_node& a, g_node& b) {
    const auto crosses = [](link step) {
        return step->is_line() && (step.constraint->bundle || is_plain_distance(step));
    };
    return find_path(a, crosses, [&](g_node& line) { return identical(line, b); }).has_value();
}

void merge_members(const symmetry& pair, node_ref a, node_ref b, rule_context& rule) {
    if (!identical(a, b)) rule.imply(d_type::identical, a, b);
    // The symmetry is retired even when the two were identical beforehand, as it has nothing left
    // to state.
    rule.note(pair.parts.retire(node_status::redundant));
}

void degenerate_symmetry_rule(const symmetry& pair, rule_context& rule) {
    g_node &a = pair.first, &b = pair.second, &axis = pair.axis;
    if (a.is_line()) {
        // A line that is its own image and parallel to the axis is the axis. Two parallel members
        // perpendicular to the axis are each their own image, and so are one line.
        if (identical(a, b) ? parallel(a, axis) && may_be_joined(a, axis)
                            : parallel(a, b) && perpendicular(a, axis) && may_be_joined(a, b))
            merge_members(pair, a, identical(a, b) ? axis : b, rule);
    } else if (a.is_circle() && concentric(a, b) && may_be_joined(a, b)) {
        merge_members(pair, a, b, rule);
        // The symmetry has just been retired, so the centre must be put on the axis explicitly or
        // that fact would be lost.
        put_centre_on_axis(rule, a, axis);
    } else if (a.is_ellipse() && concentric(a, b) && !identical(a, b)) {
        // A merge retires the pair, which is why the release below first asks whether it is still
        // attached. The centre goes on the axis whether or not the ellipses merge.
        if (parallel(a, b) && aligned(a, axis) && may_be_joined(a, b)) merge_members(pair, a, b, rule);
        put_centre_on_axis(rule, a, axis);
        // The common centre on the axis is its own image, so the symmetry has nothing left to say of where
        // the two centres lie. A rigid set that holds both places them itself and needs the symmetry whole
        // to turn the axis onto them.
        if (pair.attached() && !in_one_set(a, b) && self_symmetric_about(rule.centre_point(a), axis))
            rule.note(pair.parts.release_position());
    }
}

// Orders the pair so that first is the member on the given edge, whichever edge the caller holds.
symmetry seen_from(d_node& member_edge) {
    const symmetry pair(member_edge);
    return &pair.parts.first_edge() == &member_edge ? pair : pair.swapped();
}

} // namespace

// The centre is as far from one of two mirrored points as from the other.
void circle_centre_on_axis_rule(const symmetry& pair, rule_context& rule) {
    // A point that is its own image gives one distance instead of two equal ones, and so does not
    // place the centre.
    if (!pair.first.is_point() || identical(pair.first, pair.second)) return;
    for (link circle : circles_through(pair.first))
        if (lies_on(pair.second, circle))
            if (g_node& centre = rule.centre_point(circle); !lies_on(centre, pair.axis))
                rule.state(d_type::coincident, pair.axis, centre);
}

// Parallel images lie along the axis or across it. The drawing says which.
void parallel_mirror_configuration(const symmetry& pair, rule_context& rule) {
    g_node &a = pair.first, &b = pair.second;
    if (!shape_has_direction(a, true) || !parallel(a, b) || aligned(a, pair.axis)) return;
    // Members along the axis may lie apart on either side of it, so they are only made parallel
    // and the symmetry stays.
    if (!crosses_axis_steeply(pair)) return void(imply_if_free(rule, d_type::parallel, a, pair.axis));
    // A line across the axis is its own image, so both members are one line, unless a rigid link
    // holds them apart.
    const bool merged = a.is_line() && !identical(a, b) && !lines_rigidly_linked(a, b) &&
                        imply_if_free(rule, d_type::identical, a, b);
    if (imply_if_free(rule, d_type::perpendicular, a, pair.axis) || merged)
        pair.parts.retire(node_status::redundant);
}

void self_mirrored_attachment_rule(const symmetry& pair, rule_context& rule) {
    if (identical(pair.first, pair.second)) return;
    const auto contact_beyond_pair = [&](link contact) {
        return is_contact(contact) && !identical(contact, pair.second);
    };
    // A node qualifies when the same type of contact ties it to both members. The axis and nodes
    // already known to be their own images have nothing to gain.
    for (link node : all_links(pair.first).where(contact_beyond_pair))
        if (link_between(pair.second, node.constraint->type(), node) && !identical(node, pair.axis) &&
            !self_symmetric_about(node, pair.axis))
            related_node_on_axis_rule(node, pair, rule);
}

bool degenerate_symmetry_step(partition& part) {
    if (part.counts.symmetries == 0) return false;
    rule_context rule(part.internal_constraint_list);
    for_each_symmetry(rule.implied(), symmetries::attached,
                      [&](const symmetry& pair) { degenerate_symmetry_rule(pair, rule); });
    return rule.changed();
}

bool self_mirrored_member_rule(d_node& member_edge, constraint_ring& implied, unmirrored_members* last) {
    const symmetry pair = seen_from(member_edge);
    g_node &a = pair.first, &b = pair.second, &axis = pair.axis;
    const bool same = identical(a, b);
    rule_context rule(implied);
    // The test reads the graph and the classes, which change only with the revision inside a pass, and
    // answers alike from either member edge.
    const bool known_unmirrored = last && last->parts == &pair.parts && last->revision == graph_revision;
    // If either member is its own image, the other member must be that same node, and the symmetry
    // becomes redundant.
    if (!known_unmirrored && (self_symmetric_about(a, axis, detached_edges::ignored) ||
                              self_symmetric_about(b, axis, detached_edges::ignored))) {
        if (!same) imply_if_free(rule, d_type::identical, a, b);
        // same was read before the merge, so retiring a symmetry whose members were already one is
        // not reported as a change.
        return pair.parts.retire(node_status::redundant) && !same;
    }
    // Only the negative answer is kept. It serves the other member edge of the same symmetry until
    // the graph revision moves on.
    if (last) *last = {&pair.parts, graph_revision};
    if (!shape_has_direction(a, true)) return false;
    // A line that is its own image and parallel to the axis merges with it. Otherwise, when one
    // member is parallel to the axis and the other has no known relation to it, the other is made
    // parallel too.
    if (same && a.is_line() && parallel(a, axis) && may_be_joined(a, axis))
        merge_members(pair, a, axis, rule);
    else if (parallel(a, axis) != parallel(b, axis) && aligned(a, axis) != aligned(b, axis))
        imply_if_free(rule, d_type::parallel, parallel(a, axis) ? b : a, axis);
    return rule.changed();
}

// A line perpendicular to the axis maps onto itself, so one that meets the first member also meets
// the second. Two such lines, one at each member with the same type of contact, are therefore one.
bool perpendicular_lines_through_pair_rule(d_node& member_edge, constraint_ring& implied) {
    const symmetry pair = seen_from(member_edge);
    if (identical(pair.first, pair.second) || !is_a(pair.first, kinds::point | kinds::circle)) return false;
    rule_context rule(implied);
    const auto square_to_axis = [&](link contact) {
        return is_contact(contact) && is_a(contact, kinds::line) && perpendicular(contact, pair.axis);
    };
    // A circle has two tangents perpendicular to the axis, so its lines must also be on matching
    // sides. With an upright axis and circles of radius 2 centred at (-5, 0) and (5, 0), the
    // tangent y = 2 of one belongs with y = 2 of the other, not with y = -2.
    for (link own : all_links(pair.first).where(square_to_axis))
        for (link other : links(pair.second, own.constraint->type(), kinds::line).perpendicular_to(pair.axis))
            if (!identical(own, other) &&
                (pair.first.is_point() || mirrored_line_sides({own, other}, pair.axis.geometry())))
                imply_if_free(rule, d_type::identical, own, other);
    return rule.changed();
}

} // namespace rkn
