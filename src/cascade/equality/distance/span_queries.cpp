/*
 * Walks the links around given nodes to find spans, contacts and mirror axes, and prunes spans
 * whose length class another span already holds. The searches leave the constraints alone;
 * collect_tangent_contacts only adds to its caller's list. Where two spans are compared for
 * pruning, the first one passed is kept and the second goes. Nothing is remembered between calls,
 * so an answer holds only until the links change.
 */
#include "cascade/equality/distance/span_queries.h"

#include "cascade/match/contact_sides.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"

#include <algorithm>

namespace rkn {

// The shared class alone is not enough: two circles each tied only to a third have one radius
// class but no link between them, and give false.
bool equal_radius_linked(g_node& a, g_node& b) {
    return same_radius(a, b) && link_between(a, d_type::equal_radius, b);
}

bool reaches_cluster_keeping_direction(g_node& start, g_node& target, g_node& direction) {
    // Has to be settled here: `start` is entered before the walk, so `arrive` would skip it and
    // never report it as the target.
    if (identical(start, target)) return true;
    const auto steps = [&](g_node* node) {
        std::vector<g_node*> next;
        // A mirror step counts only across an axis perpendicular to `direction`, because such a
        // mirroring maps a line along `direction` to one parallel to it.
        for (link step : own_links(node)) {
            if (step.constraint->bundle || step.is(d_type::parallel))
                next.push_back(step.to);
            else if (step.is(d_type::symmetry_member) && step.constraint->relates_directions() &&
                     perpendicular(axis_of(step), direction))
                next.push_back(image_across(step));
        }
        return next;
    };
    visited_nodes entered;
    entered.add(start);
    const auto arrive = [&](g_node* node) {
        // Adding a node a second time fails, which ends that branch and keeps loops of parallels
        // or mirrorings from running forever.
        return !entered.add(node) ? walk::skip : identical(node, target) ? walk::stop : walk::descend;
    };
    return depth_first(&start, steps, arrive).has_value();
}

void collect_tangent_contacts(g_node& circle, contacts_wanted wanted,
                              std::vector<tangent_contact>& contacts) {
    const auto qualifies = [&](g_node* point) {
        return point && (wanted == contacts_wanted::all || scan_spans(point).any());
    };
    g_node* centre = centre_of(circle);
    if (circle.radius_id() == 0 || !qualifies(centre)) return;
    for (link line : active_links(circle, d_type::tangent, kinds::line)) {
        // The same circle and line may already be there from an earlier call. A listed pair gets a
        // null point below, which `qualifies` rejects.
        const bool listed =
            std::any_of(contacts.begin(), contacts.end(), [&](const tangent_contact& contact) {
                return identical(contact.circle, circle) && identical(contact.tangency, line);
            });
        g_node* point = listed ? nullptr : meet(circle, line);
        if (qualifies(point)) contacts.push_back({&circle, centre, point, line, circle.radius_id()});
    }
}

link matching_span(node_ref a, node_ref b, node_ref c, node_ref d) {
    const link model = span(a, b);
    return spans(c).inside(d).first_where([&](link other) { return same_length(other, model); });
}

g_node* symmetry_axis_through(node_ref a, node_ref b, node_ref point) {
    // Both conditions sit in one test, so a mirroring onto b whose axis misses `point` does not
    // end the search.
    return axis_of(scan_mirror_links(a).first_where(
        [&](link mirror) { return identical(image_across(mirror), b) && lies_on(axis_of(mirror), point); }));
}

g_node* coincident_point_fixed_anchor(node_ref node) {
    for (link point : incidences(node)) {
        // Only the leading run of points is searched; a point listed after a line, say, is not
        // reached.
        if (!point->is_point()) break;
        if (g_node* anchor = anchor_of(point)) return anchor;
    }
    return nullptr;
}

bool share_coincident_point(node_ref a, node_ref b, node_ref c) {
    return static_cast<bool>(
        scan_points_on(a).first_where([&](link point) { return lies_on(b, point) && lies_on(c, point); }));
}

bool prune_and_rewalk(d_node& constraint) {
    return is_span(constraint) ? prune(constraint) : prune_with_images(constraint);
}

bool prune_equal_span(node_ref a, node_ref middle, node_ref c) {
    const link_list all = spans(middle);
    // Stops at the first pair that prunes, so one call removes at most one span.
    for (link kept : all.inside(a))
        for (link other : all.inside(c))
            if (prune_if_same_class(kept, other)) return true;
    return false;
}

int prune_duplicate_spans(std::span<d_node*> listed) {
    int pruned = 0;
    for (std::size_t i = 0; i < listed.size(); ++i)
        for (d_node*& later : listed.subspan(i + 1))
            if (prune_if_same_class(listed[i], later)) {
                // `later` refers to the caller's own entry, so the caller can see which spans are
                // gone.
                later = nullptr;
                ++pruned;
            }
    return pruned;
}

void prune_tangent_point_distances(const link& between_centres) {
    // Centres at (0,0) and (6,0) with radius 2 and the tangent at height 2 give contacts (0,2) and
    // (6,2), also 6 apart. With the second centre at (6,4), across the line, the contacts stay 6
    // apart but the centres do not, hence the test of directions.
    for (link first : links(between_centres.from, d_type::concentric, kinds::circle))
        for (link line : active_links(first, d_type::tangent, kinds::line))
            for (link second : active_links(line, d_type::tangent, kinds::circle))
                if (same_radius(first, second) && concentric(second, between_centres) &&
                    contact_directions_agree(line, second.reversed()))
                    prune_if_same_class(between_centres, span(meet(first, line), meet(line, second)));
}

} // namespace rkn
