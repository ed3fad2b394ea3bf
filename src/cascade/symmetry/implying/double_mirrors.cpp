// Geometry that has two images, or that touches its own.
#include "cascade/match/geometry_sides.h"
#include "cascade/symmetry/image_walks.h"
#include "cascade/symmetry/implying/rules.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "graph/node_predicates.h"
#include "partition/partition.h"

#include <cmath>

namespace rkn {
namespace {

// Draws conclusions from nodes with several mirror images and from images that touch each other.
// Where two symmetries agree in the image, their axes are compared; where they agree in the axis,
// the images are joined. Several rules serve both directions of work: the rule context says
// whether they add what follows or prune what is already implied, so the same geometric condition
// is read both ways. Further rules use tangents that run across an axis to identify lines or to
// state a contact. The passes at file level skip their work when the counts show no symmetry that
// could matter.
constexpr double cosine_of_half_right_angle = 0.707;

// Angles that are given, or that an equation gives, lead from one line to a parallel or perpendicular of the
// other.
bool at_known_angle(g_node& line, g_node& other) {
    // An angle given by a variable counts as known only if the variable's ring holds more than
    // this one use; otherwise nothing else determines its value.
    const auto crosses = [](link step) {
        const d_node& constraint = *step.constraint;
        return constraint.is_angular() && !constraint.walk_through() &&
               (!constraint.variable_link || constraint.variable_link->end_ring().total_count() > 1);
    };
    return find_path(line, crosses, [&](g_node& reached) { return aligned(reached, other); }).has_value();
}

bool axes_coincide(g_node& node, g_node& image, g_node& first, g_node& second) {
    // For aligned axes the relation decides by itself: parallel ones are one line, perpendicular
    // ones cannot be.
    if (aligned(first, second)) return parallel(first, second);
    // Two fixed axes, or two at a known angle, that are not aligned cannot become one line.
    if ((anchor_of(first) && anchor_of(second)) || at_known_angle(first, second)) return false;
    // What is left is read from the drawing. A node and an image drawn apart have one mirror axis
    // between them, as (-1, 0) and (1, 0) have x = 0, so both axes must be that line.
    return geometries_identical(first.geometry(), second.geometry()) ||
           !points_coincide(node.geometry(), image.geometry());
}

// Two axes give the same image. They are one, or the node lies at their crossing, or it is a line that they
// bisect.
void two_axes_same_mirror_rule(g_node& node, g_node& image, g_node& first, g_node& second,
                               rule_context& rule) {
    if (node.is_line()) {
        if (parallel(first, second))
            rule.imply(d_type::identical, first, second);
        else if (!perpendicular(first, second) &&
                 std::abs(dot(direction_of(first), direction_of(second))) < cosine_of_half_right_angle)
            rule.imply(d_type::perpendicular, first, second);
    } else if (!self_symmetric_about(node, first) && !self_symmetric_about(node, second)) {
        if (axes_coincide(node, image, first, second))
            rule.imply(d_type::identical, first, second);
        else if (!identical(node, image))
            rule.imply(d_type::identical, node, image);
    }
}

// The contact is seen from both centres, and from inside it lies the same way. Centres (0, 0) and
// (1, 0) with contact (2, 0) give 2, so inside; centres (0, 0) and (3, 0) give -2, so outside.
bool circles_touch_internally(g_node& a, g_node& b) {
    const vec2 contact = g_nearest_points(a.geometry(), b.geometry()).first;
    return dot(contact - position_of(a), contact - position_of(b)) > 0;
}

// Images in parallel or perpendicular axes are parallel.
void mirrored_parallel_rule(const symmetry& pair, rule_context& rule) {
    // A line at 20 degrees becomes -20 about an axis at 0, and 160 about one at 90, which is the
    // same direction. When adding, the images are made parallel; when pruning, a parallel already
    // present lets the other symmetry release its direction.
    for (link member : direction_mirrors(pair.first)) {
        g_node* image = image_across(member);
        if (!aligned(axis_of(member), pair.axis) || identical(axis_of(member), pair.axis)) continue;
        if (rule.adding() && !aligned(image, pair.second))
            imply_if_free(rule, d_type::parallel, image, pair.second);
        if (rule.pruning() && parallel(image, pair.second) && !identical(image, pair.second))
            member.constraint->structure()->release_direction();
    }
}

} // namespace

void double_axis_rule(node_list& nodes, rule_context& rule) {
    // Where every symmetry mirrors about one axis, no node has mirrors about two.
    if (current_counts().symmetries == 0 || sole_axis().of(rule.implied(), rule)) return;
    visited_nodes done;
    for (g_node* node : nodes_of(nodes)) {
        const link_list members =
            done.contains(node) || node->is_parameter_like() ? link_list() : mirror_links(node);
        if (members.size() < 2) continue;
        // Marking the node before its pairs are tried means that a symmetry is not taken up again
        // from the image's side.
        done.add_bundle(node);
        for (link first : members) {
            g_node &image = *image_across(first), &axis = *axis_of(first);
            if (done.contains(image) || self_symmetric_about(node, axis, detached_edges::ignored)) continue;
            for (link second : members.after(first))
                if (g_node& other = *axis_of(second); identical(image_across(second), image) &&
                                                      !identical(other, axis) && may_be_joined(axis, other))
                    two_axes_same_mirror_rule(*node, image, axis, other, rule);
        }
    }
}

void identify_double_mirrors(g_node& node, rule_context& rule) {
    const link_list members = is_a(node, kinds::spline) ? link_list() : mirror_links(node);
    for (link first : members)
        for (link second : members.after(first))
            if (first.attached() && second.attached() && identical(axis_of(first), axis_of(second)) &&
                !identical(image_across(first), image_across(second)) &&
                imply_if_free(rule, d_type::identical, image_across(first), image_across(second)))
                make_redundant(second);
}

// They touch on the axis, or from inside, and then they are one.
void mirrored_circles_touching(g_node& circle, rule_context& rule) {
    for (link member : mirror_links(circle)) {
        g_node &image = *image_across(member), &axis = *axis_of(member);
        const link mutual = touches(circle, image);
        // One comparison serves both modes. When adding, a circle that touches the axis already is
        // skipped, as there is nothing left to state. When pruning, one that does not touch it is
        // skipped, because its contact with the image is then not implied.
        if (!mutual || (touches(circle, axis) || touches(image, axis)) == rule.adding()) continue;
        if (rule.pruning())
            prune(mutual);
        else if (circles_touch_internally(circle, image))
            imply_if_free(rule, d_type::identical, circle, image);
        else
            imply_if_free(rule, d_type::tangent, circle, axis);
    }
}

void mirrored_circles_pass(partition& part) {
    // Mirror images that touch.
    if (part.counts.symmetries == 0 || part.counts.tangents == 0) return;
    rule_context pruning;
    for (g_node* circle : nodes_of(part.unknown_list, kinds::circle))
        mirrored_circles_touching(*circle, pruning);
}

// A tangent across the axis carries the images of its points.
void tangent_line_crossing_rule(g_node& circle, rule_context& rule) {
    // A line perpendicular to the axis is its own image, so images of its points lie on it as
    // well. With the axis x = 0 and the tangent y = 2, the foot is (0, 2) and the point (3, 2) has
    // the image (-3, 2): any other line through foot and image must be the tangent.
    for (link member : mirror_links(circle)) {
        g_node& axis = *axis_of(member);
        for (link tangent : tangents_of(circle, kinds::line).perpendicular_to(axis)) {
            g_node* foot = meet(tangent, axis);
            for (link point : foot ? points_on(tangent) : link_list())
                for (link mirror : lies_on(point, axis) ? link_list() : mirror_links(point)) {
                    g_node* image = image_across(mirror);
                    // An image at the foot or on the axis would not give a second point to draw
                    // the line through.
                    if (!identical(axis_of(mirror), axis) || identical(image, foot) || lies_on(image, axis))
                        continue;
                    if (g_node* line = line_through(foot, image); line && !identical(line, tangent))
                        rule.imply(d_type::identical, tangent, line);
                }
        }
    }
}

// The first point lies on a circle at some distance from a concentric one, whose tangent runs across the
// axis. A line through the second point, as far from that tangent, touches the circle.
void mirrored_point_circle_tangency(const symmetry& pair, rule_context& rule) {
    // Gaps are compared by the class of their length and not by measured values, so equality must
    // be known from the constraints.
    const auto gap = [](node_ref a, node_ref b) { return length_class(span(a, b)); };
    // Take a circle of radius 5 about (0, 0), a companion of radius 3, its tangent y = 3 and the
    // axis x = 2. The first point (0, 5) has the image (4, 5), which lies on a spacer of radius 2
    // about (4, 3), a centre on the tangent. The line y = 5 touches the spacer there and is 2 from
    // the tangent, as the circle is from its companion, so it touches the circle.
    for (link circle : circles_through(pair.first))
        for (link companion : links(circle, d_type::concentric, kinds::circle))
            for (link contact : points_on(companion))
                for (link tangent : lines_through(contact).perpendicular_to(pair.axis))
                    for (link centre :
                         touches(tangent, companion) ? points_on(tangent).outside(contact) : link_list())
                        for (link spacer : links(centre, d_type::concentric, kinds::circle)) {
                            if (!lies_on(pair.second, spacer) ||
                                gap(centre, spacer) != gap(circle, companion))
                                continue;
                            for (link line : tangents_of(spacer, kinds::line))
                                if (lies_on(pair.second, line) &&
                                    gap(line, tangent) == gap(circle, companion) && !touches(line, circle))
                                    rule.state(d_type::tangent, line, circle);
                        }
}

void symmetric_parallel_pass(constraint_ring& implied, rule_context& rule) {
    for_each_symmetry(implied, symmetries::attached, [&](const symmetry& pair) {
        if (!pair.parts.relates_directions() || !shape_has_direction(pair.first, true)) return;
        // The rule looks at further mirrors of the first member alone, so the swapped pair is
        // needed to cover those of the second.
        mirrored_parallel_rule(pair, rule);
        mirrored_parallel_rule(pair.swapped(), rule);
    });
}

} // namespace rkn
