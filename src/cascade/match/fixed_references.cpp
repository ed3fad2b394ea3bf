/*
 * Collects what fixed geometry and retired but still valid constraints say about a line. The main
 * work is determined_line, a depth-first search with its own stack: each line on it gathers a
 * point and a direction from its constraints, and a finished line hands its direction down to the
 * line that waits for it.
 */
#include "cascade/match/fixed_references.h"

#include "cascade/match/incidence.h"
#include "cascade/match/traversal.h"
#include "graph/g_node.h"
#include "graph/queries/relation_queries.h"
#include "host/context.h"

#include <cmath>
#include <vector>

namespace rkn {

link_list held_links(node_ref node, d_type type, kinds far_kinds) {
    link_list found = links(node, type, far_kinds);
    // Only detached constraints are added here, since links() has already supplied the attached
    // ones and they would otherwise appear twice.
    for (link edge : own_links_with_detached(node))
        if (edge.is(type) && !edge.attached() &&
            (edge.constraint->is(node_status::between_fixed) ||
             edge.constraint->is(node_status::between_set_members)) &&
            is_a(edge, far_kinds))
            found.push_back(edge);
    return found;
}

link held_link(node_ref a, d_type type, node_ref b) {
    if (const link direct = link_between(a, type, b)) return direct;
    return held_links(a, type).first_to(b);
}

std::optional<vec2> fixed_direction(node_ref line) {
    return line ? fixed_direction_of_line(*line) : std::nullopt;
}

namespace {

// What is known so far of one line on the way, and where its walk of its constraints stands.
struct line_in_making {
    g_node* node;
    link_list edges;
    std::size_t next = 0;
    std::optional<vec2> point, direction;
    bool turned = false; // the line waited for is perpendicular to this one

    bool complete() const { return point && direction; }
};

} // namespace

std::optional<internal_line> determined_line(g_node& line) {
    visited_nodes entered;
    std::vector<line_in_making> way;
    // The line, if it is placed at once; otherwise it joins the way, unless it can say nothing.
    const auto enter = [&](g_node& node) -> std::optional<internal_line> {
        // A line is entered once, which ends cycles such as two lines that are each parallel to
        // the other.
        if (entered.contains(node)) return std::nullopt;
        entered.add_bundle(node);
        if (is_anchor(node))
            return internal_line(node.geometry().generic_point(), node.geometry().generic_direction());
        link_list edges = own_links(node);
        // A line needs two facts, a point and a direction or two points, so one with a single
        // constraint cannot be settled and is left off the stack.
        if (edges.size() >= 2) way.push_back({&node, std::move(edges), 0, std::nullopt, std::nullopt, false});
        return std::nullopt;
    };
    const auto take_direction = [](line_in_making& at, vec2 along) {
        at.direction = at.turned ? perp(along) : along;
    };

    if (std::optional<internal_line> placed = enter(line)) return placed;
    while (!way.empty()) {
        // An index is kept instead of a reference because enter() may push onto the vector and
        // move its elements.
        const std::size_t top = way.size() - 1;
        if (way[top].complete() || way[top].next == way[top].edges.size()) {
            const line_in_making done = std::move(way[top]);
            way.pop_back();
            // A line that ran out of constraints is dropped, and the one below goes on with its
            // next constraint, its counter having already advanced.
            if (!done.complete()) continue;
            if (way.empty()) return internal_line(*done.point, *done.direction);
            take_direction(way.back(), *done.direction);
            continue;
        }
        const link edge = way[top].edges[way[top].next++];
        if (edge.is(d_type::coincident) && edge->is_point()) {
            const g_node* anchor = anchor_of(edge);
            if (!anchor) continue;
            const vec2 place = anchor->geometry().generic_point();
            line_in_making& at = way[top];
            // The first fixed point gives the place, a second one the direction: (1, 1) and then
            // (4, 5) give direction (3, 4). A second point within the resolution of the first is
            // passed over, as it would give no usable direction.
            if (!at.point)
                at.point = place;
            else if (!at.direction && length(place - *at.point) > res_linear())
                at.direction = place - *at.point;
        } else if ((edge.is(d_type::parallel) || edge.is(d_type::perpendicular)) && edge->is_line()) {
            // Must be set before enter(), because the direction may arrive only later, when the
            // line pushed there is finished and popped.
            way[top].turned = edge.is(d_type::perpendicular);
            if (std::optional<internal_line> placed = enter(edge))
                take_direction(way[top], placed->line_direction());
        }
    }
    return std::nullopt;
}

} // namespace rkn
