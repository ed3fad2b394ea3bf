// The order of the rules that add what symmetries imply.
#include "cascade/symmetry/figures/figures.h"
#include "cascade/symmetry/image_walks.h"
#include "cascade/symmetry/implying/rules.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "graph/constraints/sides.h"
#include "host/context.h"
#include "partition/partition.h"

namespace rkn {
namespace {

using symmetry_rule = void (*)(const symmetry&, rule_context&);

// Rules are handed the one shared context, so whatever they add shows in changed() for the stages
// that follow.
void apply(symmetry_rule each, symmetries wanted, rule_context& rule) {
    for_each_symmetry(rule.implied(), wanted, [&](const symmetry& pair) { each(pair, rule); });
}

// False when the host wants the work to stop.
bool resolve_parallel_mirrored_members(rule_context& rule) {
    bool going = true;
    // The first rule goes over the whole ring before the second starts, so the second sees every
    // direction the first has settled.
    for (symmetry_rule each : {parallel_mirror_configuration, self_mirrored_attachment_rule})
        for_each_symmetry(rule.implied(), symmetries::attached, [&](const symmetry& pair) {
            // Once a stop is requested, going stays false: the walks still visit the remaining
            // pairs, but no rule runs and the host is not asked again.
            if ((going = going && !abort_requested())) each(pair, rule);
        });
    return going;
}

// True when two images have been made identical, after which the cascade must start again at once.
bool axis_edge_walk(rule_context& rule) {
    node_set walked;
    axis_mirrors further_axes;
    sole_axis axes;
    bool identified = false;
    for_each_symmetry(rule.implied(), symmetries::attached, [&](const symmetry& pair) {
        // The walk itself is not cut short, so this skips the remaining pairs once two images are
        // one and what was read about them no longer holds.
        if (identified) return;
        composed_symmetry_rule(pair, further_axes, rule);
        tangent_circle_line_symmetry_rule(pair, rule);
        spline_symmetry_rule(pair, rule);
        if (walked.set(pair.parts))
            identified = mirrored_triple_walk(pair, walked, rule, axes.of(rule.implied(), rule));
    });
    return identified;
}

// Says which constraints may be copied to the mirror images of their ends. Coincidence and
// tangency qualify only outside a bundle and with their side settled. Concentric, parallel and
// perpendicular involve no such choice, and other types, such as distances, are refused.
bool carries_over(const d_node& constraint) {
    if (constraint.is(d_type::coincident) || constraint.is(d_type::tangent))
        return !constraint.bundle && constraint_side_settled(constraint);
    return constraint.is(d_type::concentric) || constraint.is(d_type::parallel) ||
           constraint.is(d_type::perpendicular);
}

void mirrored_constraint_walk(partition& part, rule_context& rule) {
    // One set serves both lists and is passed on to mirrored_relation_walk, so a constraint marked
    // there is not taken up again here.
    node_set handled;
    for (constraint_ring* list : {&part.constraint_list, &part.internal_constraint_list})
        for (d_node* constraint : constraints_of(*list))
            if (!handled.is_set(*constraint) && constraint->is_attached() && carries_over(*constraint) &&
                !identical(constraint->first(), constraint->second()))
                mirrored_relation_walk(*constraint, handled, rule);
}

void point_pair_lines(const symmetry& pair, rule_context& rule) {
    if (!pair.first.is_point()) return;
    lines_through_pair_meet_on_axis(pair, rule);
    tangent_points_at_equal_distances(pair, rule);
}

void point_circle_tangencies(const symmetry& pair, rule_context& rule) {
    if (!pair.first.is_point() || current_counts().tangents == 0) return;
    // The rule treats the two members differently, so it runs once each way round.
    mirrored_point_circle_tangency(pair.swapped(), rule);
    mirrored_point_circle_tangency(pair, rule);
}

} // namespace

// A layout of none leaves no side to choose, and a general one never counts as settled. With the
// remaining layouts the answer depends on help_configuration being none.
bool constraint_side_settled(const d_node& constraint) {
    const help_layout layout = layout_of(constraint);
    return layout == help_layout::none ||
           (layout != help_layout::general && constraint.help_configuration == help_layout::none);
}

// Returns true when the graph has changed. The opening rules run in turn only while nothing has
// changed, so a change there returns before the longer walks start. A requested stop returns
// false.
bool symmetry_sub_driver(partition& part) {
    rule_context rule(part.internal_constraint_list);
    apply(circle_centre_on_axis_rule, symmetries::all, rule);
    if (!rule.changed()) double_axis_rule(part.unknown_list, rule);
    if (!rule.changed() && !resolve_parallel_mirrored_members(rule)) return false;
    // axis_edge_walk can add constraints and still return false. The work then goes on, and the
    // final changed() reports them.
    if (rule.changed() || axis_edge_walk(rule)) return true;
    spline_mirror_pair_walk(part.unknown_list, rule);
    chord_symmetry_walk(part, rule);
    // chord_symmetry_walk can state symmetries where there were none, by looking at anchored
    // lines, so this test has to come after it.
    if (part.counts.symmetries == 0) return rule.changed();

    apply(attached_node_symmetry_rule, symmetries::attached, rule);
    mirrored_constraint_walk(part, rule);
    apply(point_pair_lines, symmetries::attached, rule);
    mirrored_class_walk(rule.implied(), rule);
    symmetric_parallel_pass(rule.implied(), rule);
    perpendicular_members_walk(rule.implied(), rule);
    two_axes_walk(rule.implied(), rule);
    coincidence_walk(part.constraint_list, rule);
    coincidence_walk(rule.implied(), rule);
    axis_foot_walk(part.unknown_list, rule);
    offset_lines_symmetry_rule(rule.implied(), rule);
    mirrored_circle_radius_walk(part.unknown_list, rule);
    shared_distance_axis_rule(part.constraint_list, rule);
    shared_distance_axis_rule(rule.implied(), rule);
    apply(point_circle_tangencies, symmetries::attached, rule);
    equal_circle_tangent_walk(part.unknown_list, rule);
    return rule.changed();
}

} // namespace rkn
