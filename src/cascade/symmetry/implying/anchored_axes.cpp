// Where fixed geometry holds the members of its symmetries, an axis has no freedom left.
#include "cascade/match/geometry_sides.h"
#include "cascade/symmetry/implying/rules.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "curves/pairs/axis.h"
#include "curves/pairs/match.h"
#include "geometry/basic_geometry.h"
#include "geometry/geometry_copy.h"
#include "geometry/relations/identity_tests.h"
#include "graph/node_predicates.h"
#include "graph/queries/relation_queries.h"
#include "partition/partition.h"

#include <cmath>

namespace rkn {
namespace {

// Works out where an axis must lie when fixed geometry holds both members of a pair mirrored in
// it, and states what follows for the axis. The entry step first runs the rules that start from
// single nodes, then gathers a placement for the lines that have no anchor themselves. These
// placements are measured against directions of fixed references and against one another, and the
// findings become internal constraints: parallel, perpendicular or identical. Placements are
// computed on copies, so finding one moves nothing in the graph. The result of the step tells
// whether the rule context recorded a change.
struct implied_axis {
    g_node* line;
    straight_line place;
    g_node *first, *second; // the anchors of one of its pairs
};

bool coincide(const straight_line& a, const straight_line& b) {
    return geometries_identical(internal_line(a.point, a.direction), internal_line(b.point, b.direction));
}

// The motion is solved on a copy and applied to that copy, so the member keeps its own place. The
// anchor is dereferenced unasked: a caller must have found one first, as axis_from_pairs does.
geometry_copy moved_to_anchor(g_node& member) {
    geometry_copy copy(member.geometry());
    transform motion;
    transform_by_kind(copy, anchor_of(member)->geometry(), motion);
    copy.compose_mode_transform(motion);
    return copy;
}

// Solves for the motion that would carry the axis from where it is now to between the two moved
// members, and returns the moved point and direction. Both members need an anchor.
straight_line axis_between_anchors(const symmetry& pair) {
    const internal_line now(position_of(pair.axis), direction_of(pair.axis));
    const geometry_copy first = moved_to_anchor(pair.first), second = moved_to_anchor(pair.second);
    const pair_problem problem{.placed = &now,
                               .given = &first,
                               .dimension = pair.parts.decomposed_constraint().data(),
                               .auxiliary = &second};
    transform motion;
    if (pair.first.is_line()) place_axis_between_lines(problem, motion);
    if (is_a(pair.first, kinds::point | kinds::circle | kinds::ellipse))
        place_axis_between_points(problem, motion);
    return {motion.apply_point(now.line_point()), motion.apply_direction(now.line_direction())};
}

// Nothing when no pair is anchored, or two disagree.
std::optional<implied_axis> axis_from_pairs(g_node& line) {
    std::optional<implied_axis> found;
    for (link edge : links(line, d_type::symmetry_axis)) {
        const symmetry pair(edge);
        if (!anchor_of(pair.first) || !anchor_of(pair.second)) continue;
        const straight_line place = axis_between_anchors(pair);
        // One contradiction discards the line altogether, even when earlier pairs agreed.
        if (found && !coincide(found->place, place)) return std::nullopt;
        // The place stays that of the first anchored pair, while the anchors are those of the
        // latest. With three agreeing pairs, the place comes from the first and the two anchors
        // from the third.
        found = {&line, found ? found->place : place, anchor_of(pair.first), anchor_of(pair.second)};
    }
    return found;
}

void orient_implied_axis(const implied_axis& axis, const std::vector<g_node*>& references,
                         constraint_ring& implied) {
    g_node *along = nullptr, *across = nullptr;
    for (g_node* reference : references) {
        // An axis already aligned with some reference needs no further direction, so this leaves
        // without stating anything, even if a candidate was found before.
        if (aligned(reference, axis.line)) return;
        // The cross product vanishes for parallel directions and the dot product for perpendicular
        // ones. A reference (0, 1) against an axis (1, 0) gives 1 and 0 in size, so it is kept as
        // the one across.
        if (std::abs(cross(direction_of(reference), axis.place.direction)) < res_angular()) along = reference;
        if (std::abs(dot(direction_of(reference), axis.place.direction)) < res_angular()) across = reference;
    }
    // Parallel wins when references of both sorts were found.
    if (along || across)
        rule_context(implied).imply(along ? d_type::parallel : d_type::perpendicular, axis.line,
                                    along ? along : across);
}

// Short pairs give a poor direction, so axes also count as one when the second pair is mirrored in the first.
bool are_one_line(const implied_axis& a, const implied_axis& b) {
    if (coincide(a.place, b.place)) return true;
    const std::optional<vec2> own = fixed_direction_of_line(*a.line),
                              other = fixed_direction_of_line(*b.line);
    // The looser test below needs joins between points, and it must not overrule fixed directions
    // that are known to differ.
    if ((own && other && std::abs(cross(*own, *other)) > res_angular()) || !a.first->is_point() ||
        !b.first->is_point())
        return false;
    const vec2 p = position_of(b.first), q = position_of(b.second);
    // Both deviations are lengths, so a short join is not judged by its poor angle. With anchors
    // (-1, 0) and (1, 0) about the line x = 0, a second pair (-0.01, 5) and (0.01, 5) has a join
    // along the first and its middle (0, 5) on the axis: both products are 0.
    return std::abs(cross(unit(position_of(a.first) - position_of(a.second)), p - q)) <= res_linear() &&
           std::abs(cross(0.5 * (p + q) - a.place.point, a.place.direction)) <= res_linear();
}

void implied_axes_rule(node_list& nodes, rule_context& rule) {
    std::vector<implied_axis> axes;
    for_each_bundle(nodes, kinds::line, [&](g_node& line) {
        if (const std::optional<implied_axis> found = anchor_of(line) ? std::nullopt : axis_from_pairs(line))
            axes.push_back(*found);
    });
    if (axes.empty()) return;
    std::vector<g_node*> references = nodes.members_of_kinds(static_cast<kind_mask>(kinds::any));
    // What remains are fixed, unmoved shapes with a direction.
    std::erase_if(references, [](g_node* node) {
        return !is_anchor(node) || node->is_moved() || !shape_has_direction(*node, true);
    });
    for (auto a = axes.rbegin(); a != axes.rend(); ++a) {
        orient_implied_axis(*a, references, rule.implied());
        // Starting after the current axis compares each pair of placements once: of three, 2 with
        // 1, 2 with 0, then 1 with 0.
        for (auto b = a + 1; b != axes.rend(); ++b)
            if (!identical(a->line, b->line) && are_one_line(*a, *b))
                imply_if_free(rule, d_type::identical, a->line, b->line);
    }
}

} // namespace

bool anchored_pairs_axis_step(partition& part) {
    if (part.counts.symmetries == 0) return false;
    // What follows for a circle starts from a tangency of its own.
    const bool any_tangent = part.counts.tangents > 0;
    rule_context rule(part.internal_constraint_list);
    for (g_node* node : nodes_of(part.unknown_list)) {
        if (node->is_parameter_like()) continue;
        identify_double_mirrors(*node, rule);
        if (!node->is_circle() || !any_tangent) continue;
        mirrored_circles_touching(*node, rule);
        tangent_line_crossing_rule(*node, rule);
    }
    implied_axes_rule(part.unknown_list, rule);
    return rule.changed();
}

} // namespace rkn
