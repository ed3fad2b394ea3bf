// Figures in which further geometry must be mirror images, or related as its images are.
#include "cascade/match/geometry_sides.h"
#include "cascade/match/pattern_paths.h"
#include "cascade/symmetry/implying/rules.h"
#include "foundation/small_vector.h"
#include "graph/graph_revision.h"
#include "graph/node_predicates.h"
#include "graph/walks/relation_regions.h"
#include "kinds/patterns/pattern_node.h"
#include "partition/partition.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rkn {
namespace {

// Two circles centred on a line have their common tangents in mirrored pairs.
void common_tangent_symmetry(g_node& a, g_node& b, g_node& axis, g_node& circle, rule_context& rule) {
    const auto second_circle = [&](link other) {
        return touches(b, other) && lies_on(centre_of(other), axis);
    };
    if (!has_symmetry_link(a, b, axis) &&
        tangents_of(a, kinds::circle).outside(circle).first_where(second_circle))
        rule.state(d_type::symmetric, a, b, axis);
}

// The constraints of the given type that lead away from the nodes that share this one's centre.
link_list leaving_location(g_node& node, d_type type) {
    edge_stack boundary;
    collect_region_boundary(node, relation_class::location, type, boundary);
    return newest_first(boundary);
}

// The nodes that share this one's centre and from which constraints lead away, the one reached last first:
// a node is paired with the first image that it may mirror, so this order decides the pairs.
node_stack location_exits(g_node& node) {
    node_stack exits;
    collect_region_exits(node, relation_class::location, exits);
    return exits;
}

// A rotation takes one point to the other, and leaves the chord no choice.
bool placed_by_rotation(g_node& a, g_node& b, g_node& chord) {
    return circular_pattern_step_between(a, b) || own_links(a).first_where([&](link member) {
        const auto* pattern = member.is(d_type::pattern_member)
                                  ? node_cast<circular_pattern_node>(pattern_of(member))
                                  : nullptr;
        return pattern && identical(image_across(member), b) &&
               (anchor_of(pattern->centre_node) || lies_on(pattern->centre_node, chord));
    });
}

// A diameter bisects the chords across it. Two ends drawn on one side of it are one.
void chord_symmetry_rule(g_node& diameter, rule_context& rule) {
    for (link centre : incidences(diameter))
        for (link end : leaving_location(centre, d_type::coincident)) {
            g_node& circle = *end.from;
            for (link chord :
                 circle.is_circle() ? lines_through(end).perpendicular_to(diameter) : link_list())
                for (link other : incidences(chord)) {
                    if (identical(other, end) || !lies_on(other, circle) ||
                        has_symmetry_link(end, other, diameter) || placed_by_rotation(end, other, chord))
                        continue;
                    const auto along = [&](node_ref point) {
                        return dot(position_of(point) - position_of(circle), direction_of(chord));
                    };
                    if (along(end) * along(other) > 0) {
                        rule.imply(d_type::identical, end, other);
                    } else {
                        rule.state(d_type::symmetric, end, other, diameter);
                        current_counts().count_constraint_kind(d_type::symmetric);
                    }
                }
        }
}

bool circles_may_mirror(g_node& a, g_node& b, g_node& axis) {
    for (link own : same_radius(a, b) ? link_list() : tangents_of(a, kinds::line))
        for (link other : tangents_of(b, kinds::line))
            if (has_symmetry_link(own, other, axis)) return true;
    return same_radius(a, b);
}

// The node and what constraints of one or two types lead to, depth first in ring order, the last reached
// first. Kept in place, as the symmetry rules ask it of every pair and most classes are a few nodes.
small_vector<g_node*, 16> relation_class_of(g_node& node, d_type type, d_type other_type) {
    small_vector<g_node*, 16> found{&node};
    visited_nodes reached;
    reached.add(node);
    link start;
    start.to = &node;
    visit_depth_first(
        start, [&](link at) { return links(at, type, other_type); },
        [&](link next) {
            if (!reached.add(next)) return false;
            found.push_back(next.to);
            return true;
        });
    std::reverse(found.begin(), found.end());
    return found;
}

void mirrored_concentric_rule(const symmetry& pair, rule_context& rule) {
    for (g_node* node : relation_class_of(pair.first, d_type::concentric, d_type::concentric))
        if (g_node* image = identical(node, pair.first) ? nullptr : image_about(node, pair.axis);
            image && !concentric(image, pair.second))
            imply_if_free(
                rule, image->is_point() && pair.second.is_point() ? d_type::identical : d_type::concentric,
                pair.second, image);
}

void mirrored_direction_rule(const symmetry& pair, rule_context& rule) {
    for (g_node* node : relation_class_of(pair.first, d_type::parallel, d_type::perpendicular))
        if (g_node* image = image_about(node, pair.axis); image && aligned(node, pair.first) &&
                                                          !aligned(image, pair.second) &&
                                                          !identical(image, pair.second))
            imply_if_free(rule, parallel(node, pair.first) ? d_type::parallel : d_type::perpendicular,
                          pair.second, image);
}

// A further axis leaves the first member in place and takes the axis to another. It takes the second member
// to the image in that other.
void compose_with_further_axes(const symmetry& pair, const link_list& further_axes, rule_context& rule) {
    for (link member : further_axes) {
        g_node *further = axis_of(member), *other_axis = image_across(member);
        if (!self_symmetric_about(pair.first, further, detached_edges::ignored) ||
            identical(other_axis, pair.axis))
            continue;
        g_node* image = image_about(pair.first, other_axis);
        if (image && !identical_to_any(image, pair.first, pair.second) && !identical(pair.second, further) &&
            !has_symmetry_link(pair.second, image, further))
            mirror_if_free(rule, pair.second, image, further);
    }
}

} // namespace

const link_list& axis_mirrors::of(g_node& axis, const rule_context& rule) {
    if (&axis != axis_ || rule.changes() != changes_ || graph_revision != revision_) {
        axis_ = &axis;
        changes_ = rule.changes();
        revision_ = graph_revision;
        mirrors_ = mirror_links(axis);
    }
    return mirrors_;
}

// Either member may be the one that the further axis leaves in place.
void composed_symmetry_rule(const symmetry& pair, axis_mirrors& further_axes, rule_context& rule) {
    compose_with_further_axes(pair, further_axes.of(pair.axis, rule), rule);
    compose_with_further_axes(pair.swapped(), further_axes.of(pair.axis, rule), rule);
}

void tangent_circle_line_symmetry_rule(const symmetry& pair, rule_context& rule) {
    for (link circle : pair.first.is_line() ? tangents_of(pair.first, kinds::circle) : link_list()) {
        if (!touches(circle, pair.second) || !lies_on(centre_of(circle), pair.axis)) continue;
        const link across = lines_through(centre_of(circle)).perpendicular_to(pair.axis).first();
        for (link tangent :
             across ? tangents_of(circle, kinds::line).outside(pair.first, pair.second) : link_list())
            if (parallel(tangent, pair.first) || parallel(tangent, pair.second))
                common_tangent_symmetry(parallel(tangent, pair.first) ? pair.second : pair.first, tangent,
                                        across, circle, rule);
    }
}

void chord_symmetry_walk(partition& part, rule_context& rule) {
    if (part.counts.circles == 0) return;
    visited_nodes done;
    const auto examine = [&](g_node& line) {
        if (!line.is_line() || done.contains(line)) return;
        done.add_bundle(line);
        chord_symmetry_rule(line, rule);
    };
    for_each_symmetry(rule.implied(), symmetries::all, [&](const symmetry& pair) { examine(pair.axis); });
    for (g_node* line : nodes_of(part.unknown_list, kinds::line))
        if (is_anchor(line)) examine(*line);
}

// Whether `image` may be stated the mirror image of `node` in `axis`, which it is not yet.
bool may_be_mirror_image(g_node& node, g_node& image, g_node& axis) {
    return image.kind() == node.kind() && !symmetric_about(node, image, axis) &&
           (node.is_point() || circles_may_mirror(node, image, axis)) && may_be_joined(node, image, axis);
}

// What shares the centre of one member has its image among what shares that of the other.
void attached_node_symmetry_rule(const symmetry& pair, rule_context& rule) {
    if (!shape_has_centre(pair.first)) return;
    const node_stack around_second = location_exits(pair.second);
    visited_nodes paired;
    paired.add_bundle(pair.first);
    paired.add_bundle(pair.second);
    for (g_node* node : location_exits(pair.first)) {
        if (paired.contains(*node) || !is_a(*node, kinds::point | kinds::circle)) continue;
        paired.add_bundle(*node);
        const auto found = std::find_if(around_second.begin(), around_second.end(), [&](g_node* image) {
            return !paired.contains(*image) && may_be_mirror_image(*node, *image, pair.axis);
        });
        if (found == around_second.end()) continue;
        g_node& partner = **found;
        paired.add_bundle(partner);
        rule.state(d_type::symmetric, *node, partner, pair.axis);
    }
}

void lines_through_pair_meet_on_axis(const symmetry& pair, rule_context& rule) {
    const auto slanted_lines = [&](g_node& point) {
        return active_links(point, d_type::coincident, kinds::line).where([&](link line) {
            return !self_symmetric_about(line, pair.axis);
        });
    };
    const link_list of_second = slanted_lines(pair.second);
    for (link own : slanted_lines(pair.first))
        for (link other : of_second.outside(own)) {
            const auto is_apex = [&](link point) {
                return active_link_between(point, d_type::coincident, pair.axis) &&
                       active_link_between(point, d_type::coincident, other);
            };
            if (!symmetric_about(own, other, pair.axis) && active_links(own, d_type::coincident, kinds::point)
                                                               .outside(pair.first, pair.second)
                                                               .first_where(is_apex))
                mirror_if_free(rule, own, other, pair.axis);
        }
}

// Equally long tangents from the two points touch one circle at mirror images.
void tangent_points_at_equal_distances(const symmetry& pair, rule_context& rule) {
    for (link tangent : current_counts().equal_distances > 0 ? lines_through(pair.first) : link_list())
        for (link circle : tangents_of(tangent, kinds::circle)) {
            const link_list rim = points_on(circle).outside(pair.first, pair.second);
            for (link contact : rim.where([&](link point) { return lies_on(point, tangent); }))
                for (link other : rim.outside(contact)) {
                    g_node* second = same_length(span(pair.first, contact), span(pair.second, other))
                                         ? line_through(pair.second, other)
                                         : nullptr;
                    if (touches(second, circle) && !identical(second, tangent) &&
                        !parallel(second, tangent) && !has_symmetry_link(contact, other, pair.axis))
                        rule.state(d_type::symmetric, contact, other, pair.axis);
                }
        }
}

// The classes compared about an axis, and the count of changes when they were last compared. A walk compares
// a few, so they are kept in place and searched in turn.
class compared_classes {
public:
    using key = std::array<int, 4>;

    // The count kept for `classes`, and whether it was new, with `changes` kept for it then.
    std::pair<int*, bool> try_emplace(const key& classes, int changes) {
        for (entry& seen : entries_)
            if (seen.classes == classes) return {&seen.changes, false};
        entries_.push_back({classes, changes});
        return {&entries_.back().changes, true};
    }

private:
    struct entry {
        key classes;
        int changes;
    };
    small_vector<entry, 16> entries_;
};

// A reflection keeps concentricity, parallels and right angles. Two classes need comparing only once for each
// axis.
void mirrored_class_walk(constraint_ring& implied, rule_context& rule) {
    compared_classes compared_at;
    for_each_symmetry(implied, symmetries::attached, [&](const symmetry& pair) {
        g_node &a = pair.first, &b = pair.second;
        const bool by_centre = shape_has_centre(a);
        if (by_centre ? concentric(a, b) : !shape_has_direction(a, true) || aligned(a, b)) return;
        const auto class_of = [&](const g_node& node) {
            return by_centre ? node.location_id() : node.direction_id();
        };
        const int before = rule.changes();
        const auto [entry, is_new] =
            compared_at.try_emplace({by_centre, class_of(a), class_of(b), pair.axis.cluster_id()}, before);
        if (!is_new && class_of(a) != 0 && std::exchange(*entry, before) == before) return;
        const auto carry_over = by_centre ? mirrored_concentric_rule : mirrored_direction_rule;
        carry_over(pair, rule);
        if (rule.changes() == before) carry_over(pair.swapped(), rule);
    });
}

} // namespace rkn
