/*
 * Walks from member to image under a pattern, adding up signed steps, to find when a direction has
 * come round to itself. Everything rests on steps_from, which lists the images one edge away.
 * Lines are followed singly, while a point is followed together with a second point on the same
 * line. The smallest count found over all starting members is the result.
 */
#include "kinds/patterns/member_edges.h"

#include "graph/class_ids.h"
#include "graph/incident_queries.h"
#include "graph/queries/relation_queries.h"

#include <cstdlib>
#include <set>
#include <utility>

namespace rkn {
namespace {

bool has_direction_constraint(g_node& line) {
    return !active_edges(line, d_type::parallel).empty() ||
           !active_edges(line, d_type::perpendicular).empty();
}

// Parallel means a whole number of half turns, perpendicular an odd number of quarter turns. So 3
// steps to a parallel image close after 6, and 3 steps to a perpendicular one after 12. Zero steps
// give 0, which lets a walk pass its own start.
int closing_step(const g_node& line, const g_node* image, int steps) {
    if (!image) return 0;
    if (opposite_direction_id(line, *image)) return 4 * std::abs(steps);
    return same_direction_id(line, *image) ? 2 * std::abs(steps) : 0;
}

int closing_step_of_line(g_node& line, const pattern_node& pattern) {
    if (!has_direction_constraint(line)) return 0;
    node_set visited;
    std::vector<std::pair<g_node*, int>> pending{{&line, 0}};
    while (!pending.empty()) {
        const auto [here, steps] = pending.back();
        pending.pop_back();
        // A node is tested only with the total by which it is first reached; this also ends the
        // walk on a cycle of images.
        if (!visited.set(*here)) continue;
        if (const int closing = closing_step(line, here, steps)) return closing;
        const auto next = steps_from(*here, pattern);
        // Pushing backwards makes the first way come off the stack first. A total of zero is
        // dropped, because it says nothing about a turn.
        for (int i = next.size() - 1; i >= 0; --i)
            if (steps + next[i].steps != 0) pending.emplace_back(next[i].image, steps + next[i].steps);
    }
    return 0;
}

// Follows two points of a line in step with each other.
int closing_step_of_pair(const g_node& line, g_node& first, g_node& second, const pattern_node& pattern) {
    struct images {
        g_node *a, *b;
        int steps;
    };
    std::set<std::pair<const g_node*, const g_node*>> visited;
    std::vector<images> pending{{&first, &second, 0}};
    while (!pending.empty()) {
        const images here = pending.back();
        pending.pop_back();
        // The pair is the key, since one point may be met again beside a different partner.
        if (!visited.emplace(here.a, here.b).second) continue;
        if (const int closing = closing_step(line, common_incident_line(*here.a, *here.b), here.steps))
            return closing;
        const auto from_a = steps_from(*here.a, pattern), from_b = steps_from(*here.b, pattern);
        // Both points must advance by the same number of steps, or the line through them would not
        // be an image of the first. If one can go 1 or -1 and the other only 1, just the step of 1
        // is followed.
        for (int i = from_a.size() - 1; i >= 0; --i)
            for (const pattern_step& b : from_b)
                if (b.steps == from_a[i].steps && here.steps + b.steps != 0)
                    pending.push_back({from_a[i].image, b.image, here.steps + b.steps});
    }
    return 0;
}

int closing_step_of_point(g_node& point, const pattern_node& pattern) {
    for (g_node* line : neighbours(point, d_type::coincident)) {
        // Only a line with a parallel or perpendicular constraint is worth following.
        if (!line->is_line() || !has_direction_constraint(*line)) continue;
        for (g_node* other : neighbours(*line, d_type::coincident)) {
            if (!other->is_point() || other == &point || same_cluster(*other, point)) continue;
            if (const int closing = closing_step_of_pair(*line, point, *other, pattern)) return closing;
        }
    }
    return 0;
}

} // namespace

std::vector<d_node*> member_pairs(const pattern_node& pattern) {
    std::vector<d_node*> pairs;
    // The pattern's tie to its reference hangs on the same node and is left out here.
    for (const half_edge& edge : pattern.attached_edges())
        if (edge.constraint().is(d_type::pattern_member)) pairs.push_back(&edge.constraint());
    return pairs;
}

small_vector<pattern_step, 4> steps_from(g_node& member, const pattern_node& pattern) {
    small_vector<pattern_step, 4> found;
    for (half_edge* edge : incident_edges(member, d_type::pattern_member)) {
        d_node& constraint = edge->constraint();
        const g_node& owner = *constraint.pattern_node();
        // The edge may belong to a node identical to the member, so the multiplier is taken from
        // the edge's own node towards the image. Pairs of another pattern count only when that
        // pattern shares this one's cluster.
        g_node* image = structure_partner_of_end(*edge);
        if (image && (&owner == &pattern || same_cluster(owner, pattern)))
            found.push_back({&constraint, image, constraint.pattern_multiplier(edge->node(), *image)});
    }
    return found;
}

int smallest_closing_step(const pattern_node& pattern) {
    int smallest = 0;
    for (const d_node* pair : member_pairs(pattern)) {
        g_node& member = *pair->structure_member_1();
        const int closing = member.is_line()    ? closing_step_of_line(member, pattern)
                            : member.is_point() ? closing_step_of_point(member, pattern)
                                                : 0;
        // Zero means that nothing closed, so it must not win the minimum: 12, 0 and 6 give 6.
        if (closing != 0 && (smallest == 0 || closing < smallest)) smallest = closing;
    }
    return smallest;
}

} // namespace rkn
