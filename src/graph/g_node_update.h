// Changes to a geometry node that come from the host, or keep the node in line with it.
#pragma once

#include "graph/constraints/d_type.h"
#include "graph/g_node.h"

#include <algorithm>
#include <vector>

namespace rkn {

// A fixed geometry becomes free, and any other fixed; likewise frozen. The host is told of the new status.
void toggle_fixed(g_node& node);
void toggle_frozen(g_node& node);
// The host has changed the node, whose status is unknown from now on.
void set_change_longevity(g_node& node, change_longevity longevity);
// A re-evaluation leaves a change that lasts until the next full evaluation.
void clear_change_longevity(g_node& node, bool re_evaluation);
// Unless `quiet`, the extension is told about a curve of its own.
void set_application_pointer(g_node& node, void* pointer, bool quiet);
void refresh_transform_bias(g_node& node);

// Reads the geometry's value from the host again, and takes a snapshot of it, as `propagate_geometry` does.
void read_from_host(internal_geometry& shape);
// Tells a circle's shape, before it is read, whether a radius dimension of the host's on the circle itself
// gives its radius again at every pass.
void note_circle_radius_dimension(g_node& circle);
inline void note_radius_dimension(g_node& node) {
    if (node.is_circle()) note_circle_radius_dimension(node);
}
// Whether `propagate_geometry` reads the node's own geometry from the host and does nothing else: the node is
// a shape of its own, neither a variable nor a proxy, with no copies in other partitions and no offsets.
inline bool propagates_alone(const g_node& node) {
    return !node.is_parameter_like() && !node.is_variable() && !node.has_partition_copies() &&
           !node.has_offsets() && &node.proxy_original() == &node;
}

// Starts a reporting of positions to the host: what was learnt of sets in the last one is forgotten.
void begin_reporting_positions();

// Putting a node back where the evaluation started it. A set is one body, so a member takes its whole set
// back with it, and so does any fixed geometry that the host moved and for which a copy stands in that set.
// Of the two ways:
// - `put_back` takes back the node's own set, but no other set that holds a copy of it.
// - `put_back_with_the_sets_holding_it` takes back as well every set that holds a copy of the node, as the
//   set of a spline holds a copy of each of its control points: a point of a body cannot go back alone. It
//   is for a node that goes back while the solve keeps the rest where it put it, as the free ends of a
//   distance left unresolved do.
void put_back(g_node& node);
void put_back_with_the_sets_holding_it(g_node& node);

// The copies of a node are its proxies, theirs, and so on, but none past a copy that is held in place. The
// sets that hold the node through a copy are the sets those copies lie in, as the set of a spline holds a
// copy of each of its control points: such a set holds the node in its body as much as its own members,
// though the node is none of them.

// Whether a copy of the node answers `test`; the walk stops at the first that does.
template <typename Test>
bool any_copy_of(const g_node& node, Test test) {
    node_stack waiting;
    for (g_node* copy : node.sub_nodes()) waiting.push(copy);
    while (!waiting.empty()) {
        g_node& copy = *waiting.pop();
        if (test(copy)) return true;
        if (copy.is_fixed_or_frozen()) continue;
        for (g_node* next : copy.sub_nodes()) waiting.push(next);
    }
    return false;
}
// Visits each copy of the node.
template <typename Visit>
void for_each_copy_of(const g_node& node, Visit visit) {
    any_copy_of(node, [&](g_node& copy) {
        visit(copy);
        return false;
    });
}
// Whether a set that holds the node through a copy answers `test`; the walk stops at the first that does.
template <typename Test>
bool any_set_holding_a_copy_of(const g_node& node, Test test) {
    return any_copy_of(node, [&](const g_node& copy) {
        const g_node* set = copy.parent_set();
        return set && test(*set);
    });
}
// Visits each set that holds the node through a copy, once, in the order in which the walk first meets it.
template <typename Visit>
void for_each_set_holding_a_copy_of(const g_node& node, Visit visit) {
    std::vector<const g_node*> visited;
    for_each_copy_of(node, [&](const g_node& copy) {
        g_node* set = copy.parent_set();
        if (!set || std::ranges::find(visited, set) != visited.end()) return;
        visited.push_back(set);
        visit(*set);
    });
}
// Whether the node lies in a fixed set that the host has dragged or moved, and so went where the set went. A
// failure puts such a member back, as it puts back free geometry, and the whole set with it.
bool carried_by_a_dragged_set(const g_node& node);
// Whether the node lies in a scalable set that a fixed member in it, which the host moved, carried along. The
// pass may have scaled such a set about that member, so a failure puts its members back as free geometry,
// and the whole body with them, the member too: left where the host put it, the body would lose its shape.
bool in_a_scalable_set_carried_by_its_member(const g_node& node);

// Puts the node at t, and its proxies too unless it is held.
void set_position_recursive(g_node& node, const transform& t);
// These do nothing to a node without a shape; see `internal_geometry` for what they do to one with.
void node_apply_mode_transform_record(g_node& node, const transform& t, bool track = false);
void node_set_mode_transform_absorbing(g_node& node, const transform& t, bool track = false);
// For a parametric curve: whether it remembers its evaluations.
void set_curve_cache(g_node& node, bool on);

// The node that carries this radius of the geometry, which is made if need be. Null for a circle whose radius
// is kept elsewhere.
g_node* radius_carrier_of(g_node& node, node_list& carriers, radius_ring& records, d_type type);

// The parameter nodes of the node's constraints become well defined, if they can.
void update_p_nodes_at_node(g_node& node);
// The parameter lies where the curve's tangent jumps, and has chosen no side.
bool p_node_at_corner(p_node& parameter);

// Regenerates the dependent parametric curves of the group, each after the curves it depends on.
enum class refresh_group;
void refresh_parametric_nodes(node_list& list, refresh_group group);

} // namespace rkn
