/*
 * Applies the equal-length rules to the whole figure. The two steps that return a flag share one
 * pattern: they leave at once when no equal distances are counted, gather what their rules do in a
 * single rule_context over the ring of implied constraints, and report whether it changed. Some
 * rules start from the distance constraints in that ring, others from nodes or length classes. The
 * last step takes no ring and reports nothing.
 */
#include "cascade/equality/distance/figure_rules.h"
#include "cascade/equality/distance/span_rules.h"
#include "cascade/equality/steps.h"

namespace rkn {
namespace {

bool has_equal_distances() { return current_counts().equal_distances > 0; }

enum class spans_taken { attached, all };

// Rules that take a link treat its two ends differently, so each span is offered in both orders.
// equal_offset_parallel_rule, for one, wants the line first and the point second: of the two calls
// for such a span, only one gets past its opening test.
void from_both_ends(constraint_ring& implied, spans_taken which, void (*end_rule)(const link&, rule_context&),
                    rule_context& rule) {
    for (d_node* constraint : constraints_of(implied, d_type::distance)) {
        // Tested as each constraint comes up, so with `attached` one that has been detached by
        // then is passed over.
        if (!is_span(constraint) || (which == spans_taken::attached && !constraint->is_attached())) continue;
        const link forward = first_link(*constraint);
        end_rule(forward, rule);
        end_rule(forward.reversed(), rule);
    }
}

link_list midpoint_links(node_ref point) { return active_links(point, d_type::midpoint_centre); }

// The order of the ends does not matter: a segment from A to B matches one from B to A. Ends that
// count as identical match even when they are separate nodes.
bool same_ends(const d_node& a, const d_node& b) {
    g_node *a1 = a.structure_member_1(), *a2 = a.structure_member_2();
    g_node *b1 = b.structure_member_1(), *b2 = b.structure_member_2();
    return (identical(a1, b1) && identical(a2, b2)) || (identical(a1, b2) && identical(a2, b1));
}

// A segment whose ends are identical is refused, since it has no direction to tie it to the line.
bool halves_segment_of(const link& midpoint, g_node& line) {
    g_node *a = midpoint.constraint->structure_member_1(), *b = midpoint.constraint->structure_member_2();
    return is_a(a, kinds::point) && is_a(b, kinds::point) && !identical(a, b) && lies_on(a, line) &&
           lies_on(b, line);
}

void identify_through_midpoints(g_node& base, g_node& first, g_node& second, rule_context& rule) {
    for (link m1 : active_links(first, d_type::coincident, kinds::point))
        for (link halving : midpoint_links(m1)) {
            if (!halves_segment_of(halving, base)) continue;
            for (link m2 : active_links(second, d_type::coincident, kinds::point).outside(m1))
                for (link other : midpoint_links(m2)) {
                    if (!same_ends(*halving.constraint, *other.constraint)) continue;
                    // The midpoints are identified as well as the lines. Each pair is tested
                    // first, so nothing is implied for nodes that already count as identical.
                    if (!identical(m1, m2)) rule.imply(d_type::identical, m1, m2);
                    if (!identical(first, second)) rule.imply(d_type::identical, first, second);
                }
        }
}

// Two lines equally far from a third, each through the midpoint of the same segment of it, are one line.
void midpoint_line_rule(g_node& line, rule_context& rule) {
    const link_list offsets = active_links(line, d_type::distance, kinds::line).where(is_span);
    for (link first : offsets)
        for (link second : offsets.after(first))
            if (same_length(first, second) && !identical(first, second))
                identify_through_midpoints(line, first, second, rule);
}

void find_parallelograms(constraint_ring& implied, rule_context& rule) {
    // Keyed by length class, not by constraint: four spans in two classes lead to two calls of the
    // rule, not four.
    visited_nodes done;
    for (d_node* constraint : constraints_of(implied, d_type::distance))
        if (is_span(constraint) && done.add(length_class(constraint)))
            parallelogram_rule(*length_class(constraint), rule);
}

} // namespace

bool identify_equidistant_lines(node_list& nodes, constraint_ring& implied) {
    if (!has_equal_distances()) return false;
    rule_context rule(implied);
    from_both_ends(implied, spans_taken::attached, fixed_line_offset_rule, rule);
    // The rule compares two offsets and two halved segments, so smaller counts spare the walk over
    // the lines.
    if (current_counts().equal_distances >= 2 && current_counts().midpoints >= 2)
        for (g_node* line : nodes_of(nodes, kinds::line)) midpoint_line_rule(*line, rule);
    return rule.changed();
}

bool imply_from_equal_distances(node_list& nodes, constraint_ring& implied) {
    // An empty ring ends the whole step, including the rules below that start from nodes or length
    // classes.
    if (!has_equal_distances() || implied.empty()) return false;
    rule_context rule(implied);
    // One walk serves the whole step. Rules that may merge classes, such as
    // concentric_tangent_rule, receive it and must merge through it, because later passes go over
    // the same object.
    length_class_walk classes(nodes);
    const auto each = [&](kinds wanted, void (*node_rule)(g_node&, rule_context&)) {
        for (g_node* node : nodes_of(nodes, wanted)) node_rule(*node, rule);
    };
    const auto each_bundle = [&](kinds wanted, void (*node_rule)(g_node&, rule_context&)) {
        for_each_bundle(nodes, wanted, [&](g_node& node) { node_rule(node, rule); });
    };

    find_parallelograms(implied, rule);
    classes.for_each([&](g_node& length) { zero_distance_rule(length, rule); });
    each(kinds::point, foot_of_point_rule);
    each(kinds::line, foot_between_parallels_rule);
    classes.for_each([&](g_node& length) { merge_equal_classes_rule(length, classes, rule); });
    classes.for_each([&](g_node& length) { rhombus_rule(length, classes, rule); });
    for_each_bundle(nodes, kinds::circle,
                    [&](g_node& circle) { concentric_tangent_rule(circle, classes, rule); });
    each(kinds::point, collinear_equal_length_rule);
    each(kinds::circle, parallel_circles_radius_rule);
    equal_circles_common_tangent_rule(nodes, rule, &classes);
    each(kinds::circle | kinds::ellipse, equal_chord_rule);
    classes.for_each([&](g_node& length) { tangent_centre_rule(length, rule); });
    if (current_counts().circles > 0) each_bundle(kinds::circle, circle_span_rules);
    // In the given order the rule settles the perpendicular at the span's second end, in the
    // reverse order the one at its first.
    from_both_ends(implied, spans_taken::all, perpendicular_pair_rule, rule);
    from_both_ends(implied, spans_taken::attached, equal_offset_parallel_rule, rule);
    // This rule matches one pair of equal legs and another pair of equal segments, hence the count
    // of two; the next needs only the legs.
    if (current_counts().equal_distances >= 2) each_bundle(kinds::point, right_angle_rule_for_two_classes);
    each_bundle(kinds::point, right_angle_rule_for_one_class);
    return rule.changed();
}

void merge_duplicate_spans(node_list& nodes) {
    if (has_equal_distances())
        for_each_bundle(nodes, kinds::point | kinds::line | kinds::circle, merge_spans_to_one_cluster);
}

} // namespace rkn
