// Splines of one make are mirror images exactly when the points that define them are.
#include "cascade/symmetry/implying/rules.h"
#include "curves/measure/dependence.h"
#include "kinds/splines/conditions/related_splines.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_queries.h"

#include <algorithm>

namespace rkn {
namespace {

// Empty unless every condition holds always.
std::vector<g_node*> condition_points(const spline_g_node& spline) {
    // One condition that does not always hold empties the whole list, and the caller then gives
    // up. A partial list would let splines pass as mirrored on some of their points.
    std::vector<g_node*> points;
    for (const interpolation_condition* condition : spline.conditions()) {
        if (!condition->holds_always()) return {};
        points.push_back(condition->geometry() ? condition->geometry() : condition->point);
    }
    return points;
}

g_node* first_defining_point(const spline_g_node& spline) {
    if (!spline.is_interp_dependent()) return spline.control_point_node(0);
    const interpolation_condition* condition = spline.condition_at(0);
    return condition && condition->holds_always() ? condition->geometry() : nullptr;
}

// Control points that are all internal nodes are set aside in favour of the conditions, provided
// the first spline has as many conditions as control points. If the second has a different number,
// the size check in the caller stops the comparison.
bool compared_by_conditions(const spline_g_node& a, const spline_g_node& b) {
    const auto is_help_point = [](const g_node* point) { return point && point->is_internal(); };
    return (a.is_interp_dependent() && b.is_interp_dependent()) ||
           (a.condition_count() == a.control_point_count() &&
            std::ranges::all_of(a.control_point_nodes, is_help_point) &&
            std::ranges::all_of(b.control_point_nodes, is_help_point));
}

void spline_points_mirrored_rule(spline_g_node& a, spline_g_node& b, rule_context& rule) {
    const bool by_conditions = compared_by_conditions(a, b);
    const std::vector<g_node*> own = by_conditions ? condition_points(a) : a.control_point_nodes;
    const std::vector<g_node*> other = by_conditions ? condition_points(b) : b.control_point_nodes;
    // Equal sizes keep the walk over the second list within its bounds, and a list with a member
    // is needed for the last point.
    if (own.empty() || own.size() != other.size()) return;
    // The last point proposes the axes and the others confirm them. With four points, the
    // symmetries of the fourth are tried in turn, and points one to three must then have their
    // images at the same index.
    for (link member : mirror_links(own.back())) {
        g_node* axis = axis_of(member);
        const auto mirrored = [&](g_node* point, g_node* image) {
            return identical(image_about(point, axis), image);
        };
        if (identical(image_across(member), other.back()) && !has_symmetry_link(a, b, axis) &&
            std::equal(own.begin(), own.end() - 1, other.begin(), mirrored))
            rule.state(d_type::symmetric, a, b, axis);
    }
}

} // namespace

void spline_symmetry_rule(const symmetry& pair, rule_context& rule) {
    const auto *a = node_cast<spline_g_node>(pair.first), *b = node_cast<spline_g_node>(pair.second);
    if (!a || !b || (!is_dependent_curve(*a) && !is_dependent_curve(*b))) return;
    // Unless the match is exact, there is no pairing of defining items to rely on, so the symmetry
    // is marked instead of being broken down.
    if (same_spline_curve(*a, *b) != spline_match::same) return mark_unresolvable({pair.first, pair.second});
    for (int i = 0; i < spline_defining_count(*a, b); ++i) {
        // Each spline is asked with the other as partner, so that index i means corresponding
        // items in both.
        const defining_item own = spline_defining_node(*a, i, b), other = spline_defining_node(*b, i, a);
        if (own.condition && other.condition) {
            // Conditions can be mirrored only at equal durations; a difference makes the pair
            // unresolvable, though the loop still goes on to the remaining items.
            if (own.condition->duration == other.condition->duration)
                rule.note(spline_conditions_make_symmetric(*own.condition, *other.condition, pair.axis));
            else
                mark_unresolvable({pair.first, pair.second});
        } else if (identical(own.node, other.node)) {
            // A point shared by both splines is its own image, which holds only on the axis. It
            // gets an incidence there, not a symmetry with itself.
            if (!lies_on(own.node, pair.axis)) imply_if_free(rule, d_type::coincident, own.node, pair.axis);
        } else if (own.node && other.node && !has_symmetry_link(own.node, other.node, pair.axis)) {
            mirror_if_free(rule, own.node, other.node, pair.axis);
        }
    }
}

void spline_mirror_pair_walk(node_list& nodes, rule_context& rule) {
    if (current_counts().splines < 2) return;
    const std::vector<g_node*> splines = nodes.members_of_kinds(static_cast<kind_mask>(kinds::spline));
    visited_nodes done;
    // A spline is marked done before its partners are sought, so a pair is taken up from the
    // spline walked first and not again from the other.
    for (auto next = splines.rbegin(); next != splines.rend(); ++next) {
        auto* spline = node_cast<spline_g_node>(*next);
        done.add(*next);
        // Partners are found through the graph, not by trying all pairs: from the first defining
        // point to its image, then to the splines that depend on that image.
        for (link member : spline ? mirror_links(first_defining_point(*spline)) : link_list())
            for (link driven : links(image_across(member), d_type::dependence, kinds::spline).outside(spline))
                if (auto* other = node_cast<spline_g_node>(driven.to);
                    other && !done.contains(other) &&
                    same_spline_curve(*spline, *other) == spline_match::same)
                    spline_points_mirrored_rule(*spline, *other, rule);
    }
}

} // namespace rkn
