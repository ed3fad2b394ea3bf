// Constraints that have come to join a geometry to itself.
#include "cascade/implied/rules.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "cascade/match/pattern_paths.h"
#include "cascade/pattern/pattern_steps.h"
#include "kinds/patterns/pattern_node.h"

#include <cstdlib>

namespace rkn {
namespace {

// What is its own mirror image has its centre on the axis. An ellipse keeps the edge for its direction.
void settle_own_mirror_image(const link& member, rule_context& rule) {
    g_node &node = *member.from, &axis = *axis_of(member);
    if (!is_a(node, kinds::point | kinds::circle | kinds::ellipse)) return;
    g_node& centre = rule.centre_point(node);
    if (!node.is_ellipse()) make_redundant(member);
    if (!self_symmetric_about(centre, axis) && may_be_joined(axis, centre))
        rule.state(d_type::coincident, axis, centre);
}

// A translation that keeps a centre in place has no step. A rotation that keeps a direction makes half turns.
void settle_own_pattern_image(const link& member, rule_context& rule) {
    g_node& pattern = *pattern_of(member);
    if (pattern.is(geometry_kind::linear_pattern)) {
        if (is_a(member.from, kinds::point | kinds::circle | kinds::ellipse))
            prune_pattern_member_edges(pattern, rule.implied());
        return;
    }
    if (!is_a(member.from, kinds::line | kinds::ellipse)) return;
    const int steps = std::abs(steps_across(member));
    if (steps_per_turn(pattern) == 0) {
        node_cast<circular_pattern_node>(pattern)->merge_step_divisor(steps);
        make_redundant(member);
    } else if (!same_pattern_step(pattern, 2 * steps, 0)) {
        prune_pattern_member_edges(pattern, rule.implied());
    }
}

// Only these can join a geometry to itself and be settled here.
bool may_join_to_itself(const d_node& constraint) {
    return constraint.is(d_type::tangent) || constraint.is(d_type::equal_radius) ||
           constraint.is(d_type::symmetry_member) || constraint.is(d_type::pattern_member);
}

void settle(const link& edge, rule_context& rule) {
    if (edge.is(d_type::tangent) || edge.is(d_type::equal_radius)) {
        if (identical(edge.from, edge)) make_redundant(edge);
    } else if (edge.is(d_type::symmetry_member)) {
        if (identical(edge.from, image_across(edge))) settle_own_mirror_image(edge, rule);
    } else if (edge.is(d_type::pattern_member)) {
        if (identical(edge.from, image_across(edge))) settle_own_pattern_image(edge, rule);
    }
}

} // namespace

void same_cluster_pass(constraint_ring& constraints, constraint_ring& implied) {
    if (constraints.empty() && implied.empty()) return;
    rule_context rule(implied);
    for (constraint_ring* list : {&constraints, &implied})
        for (d_node* constraint : constraints_of(*list))
            if (may_join_to_itself(*constraint) && constraint->is_attached())
                settle(first_link(*constraint), rule);
}

} // namespace rkn
