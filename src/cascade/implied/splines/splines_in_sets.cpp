// Splines whose shape a set holds.
#include "cascade/implied/curves/attachments.h"
#include "cascade/implied/rules.h"
#include "cascade/match/mirror_queries.h"
#include "curves/measure/dependence.h"
#include "geometry/internal_geometry.h"
#include "graph/node_predicates.h"
#include "graph/queries/configuration_tests.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_queries.h"
#include "resolution/internal/structure_node.h"

#include <cmath>

namespace rkn {
namespace {

// The mirrored points give the image its direction.
void symmetric_spline_link_prune(g_node& spline, rule_context& rule) {
    // The image's direction link towards the axis is dropped only if both splines are parallel to
    // the axis and their members match across it.
    for (link mirror : active_links(spline, d_type::symmetry_member)) {
        g_node *image = image_across(mirror), *axis = axis_of(mirror);
        if (is_a(image, kinds::spline) && parallel(axis, spline) && parallel(axis, image) &&
            spline_members_match(spline, *image, *axis))
            rule.prune(last_link_on_path(*image, *axis, relation_class::direction));
    }
}

// The value comes from the fixed partner of the contact's parameter node, not from the node
// itself. The result is empty if either is absent, so two contacts compare equal only through
// fixed parameters.
std::optional<double> shared_fixed_parameter(const link& contact) {
    p_node* own = parameter_of(contact);
    const p_node* fixed = own ? p_node_active_partner(*own, true) : nullptr;
    return fixed ? std::optional(fixed->parameter()) : std::nullopt;
}

struct tangent_at_point {
    link tangency;
    g_node* point;
    // Unit length, so the cross product of two such directions is the sine of the angle between
    // them and can be held against an angular tolerance.
    vec2 direction;
};

// Pairs each tangent line with the first point on the spline at the same fixed parameter. Lines
// without such a point are left out.
std::vector<tangent_at_point> tangents_at_points(g_node& spline) {
    std::vector<tangent_at_point> found;
    const link_list points = active_links(spline, d_type::coincident, kinds::point);
    for (link tangency : tangents_of(spline, kinds::line)) {
        const std::optional<double> place = shared_fixed_parameter(tangency);
        const link point = points.first_where([&](link on_spline) {
            const std::optional<double> other = shared_fixed_parameter(on_spline);
            return place && other && std::abs(*place - *other) < spline.geometry().parameter_resolution();
        });
        // `place` has a value whenever a point was found. Without a point the zero vector fails
        // the length test below, as does a vanishing derivative, which has no direction to
        // normalise.
        const vec2 derivative = point ? spline.geometry().derivative_at(*place) : vec2{};
        if (length(derivative) >= res_epsilon) found.push_back({tangency, point.to, unit(derivative)});
    }
    return found;
}

// Scaling keeps parallel tangents parallel, so the second only has to pass through its point.
void scalable_spline_tangents(g_node& spline, rule_context& rule) {
    // The tangents are gathered before anything is pruned, so the changes below do not disturb the
    // search for them.
    const std::vector<tangent_at_point> tangents = tangents_at_points(spline);
    for (auto first = tangents.begin(); first != tangents.end(); ++first)
        for (auto second = first + 1; second != tangents.end(); ++second) {
            // The lines must be known to be parallel and the spline's own directions must agree
            // too. Opposite directions pass: (1, 0) and (-1, 0) have a cross product of 0.
            if (!parallel(first->tangency, second->tangency) ||
                std::abs(cross(first->direction, second->direction)) > res_angular())
                continue;
            prune(second->tangency);
            if (!lies_on(second->point, second->tangency))
                rule.imply(d_type::coincident, second->point, second->tangency);
        }
}

// Each spline is asked for its defining nodes with the other one in view. Absent nodes are
// skipped, so a position in the result need not be the defining index.
std::vector<g_node*> defining_nodes_of(const spline_g_node& spline, const spline_g_node& other) {
    std::vector<g_node*> nodes;
    for (int i = 0; i < spline_defining_count(spline, &other); ++i)
        if (g_node* node = spline_defining_node(spline, i, &other).node) nodes.push_back(node);
    return nodes;
}

} // namespace

bool rule_symmetric_set_splines(node_list& nodes) {
    if (current_counts().splines < 2) return false;
    rule_context rule;
    // Only splines that are anchors within a rigid set are examined, and the context is made
    // without a ring of implied constraints because this rule just prunes.
    for (g_node* set : nodes_of(nodes, kinds::rigid_set))
        for (g_node* spline : members_of_set(set, kinds::spline))
            if (is_anchor(spline)) symmetric_spline_link_prune(*spline, rule);
    return rule.changed();
}

void rule_scalable_spline_tangents(node_list& nodes, constraint_ring& implied) {
    if (current_counts().splines == 0 || current_counts().scalable_sets == 0) return;
    rule_context rule(implied);
    for (g_node* set : nodes_of(nodes, kinds::scalable_set))
        for (g_node* spline : members_of_set(set, kinds::spline)) scalable_spline_tangents(*spline, rule);
}

// Thins out the mirror constraints between the defining nodes of two symmetric splines. At least
// one of them must belong to a scalable set.
void rule_curve_pair(d_node& spline_symmetry) {
    const auto* first = node_cast<spline_g_node>(spline_symmetry.structure_member_1());
    const auto* second = node_cast<spline_g_node>(spline_symmetry.structure_member_2());
    if (!first || !second || (!in_scalable_set(*first) && !in_scalable_set(*second))) return;
    // A spline outside a scalable set must not be a dependent curve; otherwise the pair is left
    // untouched.
    for (const spline_g_node* spline : {first, second})
        if (!in_scalable_set(*spline) && is_dependent_curve(*spline)) return;

    visited_nodes of_second;
    for (g_node* node : defining_nodes_of(*second, *first)) of_second.add_bundle(node);
    const std::vector<g_node*> of_first = defining_nodes_of(*first, *second);
    // Counts the points that tie one spline to the other. A node shared by both splines counts
    // from the start, and its mirror links are not visited.
    int anchors = 0;
    for (g_node* node : of_first) anchors += of_second.contains(node);
    for (g_node* node : of_first)
        for (link mirror : of_second.contains(node) ? link_list() : mirror_links(node)) {
            // Only a mirror about the same axis whose image defines the second spline repeats what
            // the symmetry of the curves says.
            if (!identical(axis_of(mirror), axis_of(spline_symmetry)) ||
                !of_second.contains(image_across(mirror)))
                continue;
            // Two points fix position, rotation and scale in the plane, so mirrors are kept until
            // two anchors exist. With one shared node and four mirrored points, the first mirror
            // is kept and the other three are retired. A node that is not a point never counts
            // here, so its mirror is retired at once.
            if (node->is_point() && anchors < 2)
                ++anchors;
            else
                mirror.constraint->structure()->retire();
        }
}

} // namespace rkn
