// Which geometry of a profile its local solve may move.

#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/queries/collections.h"
#include "resolution/apply_solution.h"
#include "resolution/profile/profile_node.h"

#include <algorithm>

namespace rkn {
namespace {

// The geometry before and after the node in the chain.
node_stack chain_neighbours(profile_node& profile, const g_node& node) {
    node_stack neighbours;
    const profile_node::membership member = profile.entry_of_member(node);
    if (!member.entry) return neighbours;
    // Absent nodes and the node itself are left out, so callers need not test for them.
    const auto add = [&](g_node* other) {
        if (other && other != &node) neighbours.push(other);
    };
    const profile_entry& entry = *member.entry;
    if (member.as == profile_node::role::curve) {
        add(entry.start), add(entry.end);
        return neighbours;
    }

    add(entry.curve);
    const std::span<profile_entry> entries = profile.entries();
    const bool at_start = member.as == profile_node::role::start;
    const auto index = static_cast<std::size_t>(profile.entry_index(entry));
    // Steps to the previous entry from a start and to the following one from an end, wrapping
    // round: among 4 entries, the start of entry 0 looks at entry 3. Adding the size less one
    // avoids an unsigned underflow.
    const profile_entry& next = entries[(index + (at_start ? entries.size() - 1 : 1)) % entries.size()];
    g_node* joint = at_start ? next.end : next.start;
    // In an open chain the wrapped entry does not meet this node, so its joint and curve are added
    // only if the points are the same or share a cluster.
    if (joint && (joint == &node || same_cluster(*joint, node))) add(next.curve), add(joint);
    return neighbours;
}

bool is_among(const node_stack& nodes, const g_node& node) {
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](const g_node* other) { return other == &node || same_cluster(*other, node); });
}

template <class Test>
bool all_constraints(const g_node& node, Test allowed) {
    const edge_range edges = node.attached_edges();
    // Ties to the profile never count against a node, and a node with no attached edges passes.
    return std::all_of(edges.begin(), edges.end(), [&](const half_edge& edge) {
        return edge.constraint().is(d_type::profile_tie) || allowed(edge);
    });
}

bool driver_is_mobile(const g_node& driver, const g_node& curve, const node_stack& neighbours) {
    if (is_among(neighbours, driver)) return true;
    // A driver outside the chain may move only if it is not fixed and its constraints are
    // dependences or lead to the curve or its neighbours. Anything else would carry the movement
    // out of the profile.
    return !driver.is_fixed_geometry() && all_constraints(driver, [&](const half_edge& edge) {
        return edge.constraint().is_dependence() || &edge.far_node() == &curve ||
               is_among(neighbours, edge.far_node());
    });
}

} // namespace

bool profile_member_mobile(g_node& node) {
    node_stack profiles;
    collect_profile_neighbours(node, profiles, false);
    // A node shared by two profiles is refused, since a local solve of one would disturb the
    // other.
    if (profiles.size() > 1 || node.is_held_geometry() || node.parent_set() || node.is_offset_node() ||
        node.radius_edges.attached_count() > 0)
        return false;

    // Without a profile there are no neighbours, so every joint constraint below fails and only
    // ties and suitable dependences leave the node mobile.
    const node_stack neighbours =
        profiles.empty() ? node_stack() : chain_neighbours(*node_cast<profile_node>(profiles.top()), node);
    return all_constraints(node, [&](const half_edge& edge) {
        const d_node& constraint = edge.constraint();
        if (constraint.is_dependence())
            return &constraint.first() == &node && driver_is_mobile(edge.far_node(), node, neighbours);
        const bool joint = constraint.is(d_type::coincident) || constraint.is(d_type::identical) ||
                           constraint.is(d_type::curve_parameter);
        return joint && is_among(neighbours, edge.far_node());
    });
}

} // namespace rkn
