// Figures that no sequence of constructions can place, or that contradict themselves. They are marked so that
// the resolution loop leaves them to the numeric solve and the status analysis.
#include "cascade/implied/rules.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"
#include "geometry/relations/identity_tests.h"
#include "graph/queries/relation_queries.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace rkn {
namespace {

bool is_open(node_ref node) { return node && !node->is(node_status::not_resolvable); }

link_list adjustable_distances(node_ref line) {
    return plain_distances(line, kinds::line).where([](link other) { return !other.constraint->rigid; });
}

// A segment that crosses a strip: a span from a point of one line to a point of a line at a plain distance.
struct strip_crossing {
    link strip;
    link length;
    g_node* line;
};

bool mark_second_crossing(const strip_crossing& first) {
    g_node &left = *first.strip.from, &right = *first.strip.to;
    for (link other : members(length_class(first.length))) {
        g_node* line =
            other.constraint == first.length.constraint ? nullptr : line_through(other.from, other);
        if (!parallel(line, first.line) || identical(line, first.line)) continue;
        for (link edge : lines_through(other.from).outside(left, right))
            for (link strip : plain_distances(edge, kinds::line).outside(left, right)) {
                if (!lies_on(other, strip) || !direction_anchor_of(edge)) continue;
                mark_unresolvable({left, right, edge, strip, first.line, line, first.length.from,
                                   first.length, other.from, other});
                return true;
            }
    }
    return false;
}

// Two strips of given widths and directions are crossed by equal parallel segments.
void equal_distance_crossing_rule(g_node& line) {
    if (current_counts().equal_distances == 0 || !is_open(line)) return;
    const link_list strips = plain_distances(line, kinds::line).where(is_open);
    if (strips.empty()) return;
    for (link point : points_on(line).where(is_open))
        for (link length : spans(point, kinds::point).where(is_open))
            for (link strip : strips) {
                g_node* crossing = lies_on(length, strip) ? line_through(point, length) : nullptr;
                if (crossing && direction_anchor_of(strip) && direction_anchor_of(crossing) &&
                    mark_second_crossing({strip, length, crossing}))
                    return;
            }
}

// Angles tie a frozen line, through free ones, to fixed geometry.
void frozen_angle_chain_rule(g_node& line) {
    if (!line.is_frozen_geometry()) return;
    const auto crosses = [](link step) {
        return (step.constraint->is_angular() || step.constraint->bundle) &&
               !step.constraint->is(node_status::not_resolvable) &&
               !(step->is_line() && step->is_frozen_geometry());
    };
    const auto path = find_path(line, crosses, [](g_node& node) { return is_anchor(node); });
    if (!path || aligned(path->back(), line)) return;
    for (link step : *path)
        if (step.is(d_type::angle) && (!step.from->is_held_geometry() || !step->is_held_geometry()) &&
            !in_one_set(step.from, step))
            mark_unresolvable({step.from, step}, {step});
}

void double_line_distance_rule(g_node& line) {
    const link_list distances = adjustable_distances(line);
    if (distances.size() < 2) return;
    const auto mark_pair = [](link first, link second) {
        mark_unresolvable({first.from, first, second.from, second}, {first, second});
    };
    // A line holds few distances as a rule: those are compared in turn, and a long list is looked up.
    constexpr std::size_t few_distances = 16;
    if (distances.size() <= few_distances) {
        for (auto second = distances.begin(); second != distances.end(); ++second) {
            const int cluster = (*second)->cluster_id();
            const auto first = std::find_if(distances.begin(), second,
                                            [&](link earlier) { return earlier->cluster_id() == cluster; });
            if (first != second) mark_pair(*first, *second);
        }
        return;
    }
    std::unordered_map<int, link> first_to;
    for (link second : distances)
        if (const auto [entry, is_first] = first_to.try_emplace(second->cluster_id(), second); !is_first)
            mark_pair(entry->second, second);
}

// A chord is bisected by the perpendicular diameter, yet the distance of each end from it is given.
void circle_centre_distance_rule(g_node& circle) {
    g_node* centre = centre_of(circle);
    // The diameters are asked for before the ends: a circle seldom has one, and its ends are far nodes, each
    // a read of memory.
    const link_list diameters = lines_through(centre);
    const link_list ends = diameters.empty() ? link_list() : points_on(circle);
    if (ends.size() < 2) return;
    for (link diameter : diameters) {
        const link_list offsets = adjustable_distances(diameter);
        for (link first : offsets)
            for (link a : ends.where([&](link end) { return lies_on(end, first); }))
                for (link second : offsets.outside(first))
                    for (link b : ends.outside(a, centre))
                        if (lies_on(b, second) && perpendicular(line_through(a, b), first))
                            return mark_unresolvable({first, second, diameter});
    }
}

bool distinct_parallels(g_node& a, g_node* b) {
    return b && directions_parallel(a.geometry(), b->geometry()) &&
           !geometries_identical(a.geometry(), b->geometry());
}

void fixed_parallel_lines_rule(g_node& line) {
    for (link point : points_on(line))
        for (link other : lines_through(point).parallel_to(line))
            if (g_node* anchor = anchor_of(other); distinct_parallels(line, anchor))
                mark_unresolvable({line, anchor, point});
}

// The distances of two points of a parallel from a fixed line are both given.
void fixed_line_two_points_rule(g_node& line) {
    visited_nodes with_point;
    for (link point : plain_distances(line, kinds::point)) {
        if (with_point.contains(point)) continue;
        with_point.add_bundle(point);
        for (link through : lines_through(point).parallel_to(line)) {
            if (with_point.contains(through)) mark_unresolvable({through});
            with_point.add_bundle(through);
        }
    }
}

// A tangent at a fixed point of a fixed circle is given another direction.
void fixed_circle_tangent_rule(g_node& circle) {
    const link_list tangents =
        tangents_of(circle, kinds::line).where([](link line) { return !is_anchor(line); });
    for (link point : tangents.empty() ? link_list() : points_on(circle)) {
        g_node* contact = anchor_of(point);
        const vec2 radius = contact ? position_of(contact) - position_of(circle) : vec2{};
        if (length(radius) < res_linear()) continue;
        for (link tangent : tangents) {
            constraint_stack path;
            g_node* reference =
                lies_on(tangent, contact) ? find_fixed_direction_reference(tangent, &path) : nullptr;
            if (!reference) continue;
            if (parallel(reference, tangent) && std::abs(dot(radius, direction_of(reference))) < res_linear())
                continue;
            if (perpendicular(reference, tangent) &&
                std::abs(cross(radius, direction_of(reference))) < res_linear())
                continue;
            mark_unresolvable({tangent});
            for (d_node* constraint : path) mark_unresolvable({}, {constraint});
        }
    }
}

// A free point lies on two fixed lines that never meet.
void fixed_line_crossing_point_rule(g_node& line) {
    for (link point : points_on(line))
        for (link other : is_anchor(point) ? link_list() : lines_through(point).outside(line))
            if (distinct_parallels(line, anchor_of(other))) mark_unresolvable({point}, {point, other});
}

} // namespace

void rule_lines_circles(node_list& nodes) {
    // All but the rules of frozen angles and of two distances between lines start from a point on a line or
    // a circle, or end at a line through a point: where no incidence is counted, they have nothing to find.
    if (current_counts().coincidences == 0) {
        for_each_bundle(nodes, kinds::line | kinds::circle, [](g_node& node) {
            if (node.is_circle()) return;
            frozen_angle_chain_rule(node);
            double_line_distance_rule(node);
        });
        return;
    }
    for_each_bundle(nodes, kinds::line | kinds::circle, [](g_node& node) {
        if (node.is_circle()) return circle_centre_distance_rule(node);
        equal_distance_crossing_rule(node);
        frozen_angle_chain_rule(node);
        double_line_distance_rule(node);
        if (!is_anchor(node)) return;
        fixed_parallel_lines_rule(node);
        fixed_line_two_points_rule(node);
    });
}

void rule_constraint_pass(constraint_ring& implied) {
    for (d_node* constraint : constraints_of(implied))
        if (constraint->has_rule_step()) constraint->rule_step();
}

void rule_fixed_contradictions(node_list& nodes) {
    // Each contradiction has a point on the fixed line or circle.
    if (current_counts().coincidences == 0) return;
    for (g_node* node : nodes_of(nodes, kinds::line | kinds::circle)) {
        if (!is_anchor(node)) continue;
        if (node->is_circle())
            fixed_circle_tangent_rule(*node);
        else
            fixed_line_crossing_point_rule(*node);
    }
}

} // namespace rkn
