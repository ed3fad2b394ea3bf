/*
 * Splits a node so that the constraints on one part of it can be solved apart from the rest. A
 * builder makes a proxy with geometry derived from the source, moves the chosen edges to it, and
 * then usually ties the two with internal constraints. The ids that the proxy shares with its
 * source say which part they have in common. The status methods later carry results from the proxy
 * back to the source.
 */
#include "resolution/internal/part_proxies.h"

#include "core/snapshot/records.h"
#include "geometry/basic_geometry.h"
#include "geometry/curved/ellipse.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/notices.h"
#include "graph/analysis/definedness.h"
#include "graph/g_node_update.h"
#include "graph/geometry_factory.h"
#include "graph/implied_constraints.h"
#include "graph/queries/collections.h"
#include "kinds/patterns/pattern_node.h"
#include "partition/partition.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/structure_node.h"

#include <algorithm>

namespace rkn {
namespace {

template <class Test>
void move_constraints(g_node& node, g_node& proxy, Test wanted) {
    for (half_edge& edge : node.attached_edges())
        if (wanted(edge)) edge.move_to(proxy);
}

// The structure's edge has gone to a proxy with its direction part; a second structure says the rest of
// `node`.
void restate_positions(structure_node& structure, const half_edge& moved, g_node& node,
                       constraint_ring& internal) {
    // The structure's moved edge now leads to the proxy, so `node` is put in for that end. The
    // other ends are taken as they are.
    const auto end = [&](const d_node& edge) -> g_node& {
        return &edge == &moved.constraint() ? node : edge.first();
    };
    g_node &first = end(structure.first_edge()), &second = end(structure.second_edge());
    g_node& reference = end(structure.reference_edge());
    d_node& restated = structure.is_symmetry()
                           ? make_internal_d_node(first, second, d_type::symmetric, internal, &reference)
                           : add_internal_d_with_value(
                                 first, second, reference,
                                 structure.decomposed_constraint().data()->pattern_multiplier(), internal);
    // The signs are copied so that the restated structure keeps the same side and sense. Its
    // direction is released because the first structure still governs that through the proxy.
    restated.governing_data().copy_signs_from(*structure.decomposed_constraint().data());
    restated.decomposition()->release_direction();
}

} // namespace

part_proxy::part_proxy(g_node& source, node_list& list, std::unique_ptr<internal_geometry> geometry,
                       node_class tag)
    : g_node(list, std::move(geometry)), source_(source) {
    add_class(tag);
    g_node::reset_solving_state();
    level = source.level;
    set_level_distance(source.level_distance());
    priority = source.priority;
    take_g_snapshot(this->geometry());
}

parallel_proxy::parallel_proxy(g_node& source, node_list& list)
    : part_proxy(source, list, make_parallel_proxy_geometry(source.geometry()), class_tag) {
    set_direction_id(source.direction_id());
    // Only the direction is common, so the proxy gets a cluster of its own and does not count as
    // rigid with the source.
    set_cluster_id(owner_partition()->fresh_identity_id());
}

// An over-defined direction is the source's too, when the line that gives its position disagrees with it.
void parallel_proxy::set_status_plain(node_status s) {
    set_status(s);
    if (!remaining_edge || !remaining_edge->far_node().is_line()) return;
    const g_node& other = remaining_edge->far_node();
    // Original nodes are compared because either line may be standing in for another. Without such
    // a parallel constraint, the other line must already have status `s` for the source to be
    // blamed.
    const bool parallel_to_other = find_attached_edge(*this, [&](const d_node& constraint) {
        return constraint.is(d_type::parallel) &&
               &constraint.other_end(*this)->original_node() == &other.original_node();
    });
    d_node& position = remaining_edge->constraint();
    if ((!parallel_to_other && !other.is(s)) || position.variable_link ||
        directions_parallel(geometry(), other.geometry()))
        return;
    // Reached only when the two directions really disagree and the position has no variable link.
    // The tie must exist by now; it is given no more than not_changed.
    source().set_status_plain(s);
    position.lower_status(s);
    tie->lower_status(node_status::not_changed);
}

// With one constraint to turn it, the proxy's direction is as defined as that constraint's other end.
void parallel_proxy::analyse_definedness() {
    if (under_defined.current == under_defined_unknown || !(under_defined.current & free_to_turn)) return;
    node_set bundle;
    node_stack nodes;
    stack<d_node_base*> constraints;
    // Zero constraints, or two and more, leave the earlier analysis as it is. With exactly one,
    // the freedom to turn is taken away here and the neighbours are analysed afresh.
    if (count_bundle_constraints(*this, bundle, nodes, constraints) != 1) return;
    set_bundle_under_defined(*this, free_to_move);
    analyse_neighbours_of(*this);
    update_p_nodes_at_node(*this);
}

radius_proxy::radius_proxy(g_node& source, node_list& list)
    : part_proxy(source, list, make_geometry_copy(source.geometry()), class_tag) {
    set_radius_id(source.radius_id());
    set_cluster_id(owner_partition()->fresh_identity_id());
    // Sharing the location as well would make the copied centre count as the source's, although
    // only the radius is common.
    set_location_id(owner_partition()->fresh_class_id());
}

centre_proxy::centre_proxy(g_node& source, node_list& list)
    : part_proxy(source, list, make_geometry_copy(source.geometry()), class_tag) {
    set_location_id(source.location_id());
    set_cluster_id(owner_partition()->fresh_identity_id());
    // The reverse of the radius proxy: the centre is shared, and the copied radius gets an id of
    // its own.
    set_radius_id(owner_partition()->fresh_class_id());
}

cluster_proxy::cluster_proxy(g_node& member, node_list& list)
    : part_proxy(member, list, make_geometry_copy(member.geometry()), class_tag) {
    set_direction_id(member.direction_id());
    set_cluster_id(member.cluster_id());
    // The member must belong to a set, which is looked up before the member leaves it. The proxy
    // then goes from `list` into the set, and the recount comes last so that it sees the proxy in
    // the member's place.
    g_node& set = *member.parent_set();
    member.move_to(list);
    move_to(*set.member_list());
    set.recount_fixed_members();
}

parallel_proxy& build_parallel_proxy(g_node& node, node_list& list, constraint_ring& internal) {
    parallel_proxy& proxy = *new parallel_proxy(node, list);
    edge_stack split;
    move_constraints(node, proxy, [&](half_edge& edge) {
        // An image edge in configuration 2 moves although it carries a position as well as a
        // direction, and is noted so that the position can be given back to `node`.
        d_node& constraint = edge.constraint();
        if (!is_image_edge(constraint) || constraint.configuration() != 2) return constraint.is_angular();
        split.push(&edge);
        return true;
    });
    // This waits until the moves are done, because each restated structure hangs a new edge on
    // `node` while the loop above walks its edges.
    for (half_edge* edge : split) {
        structure_node& structure = *edge->constraint().structure();
        structure.release_position_to_proxy();
        restate_positions(structure, *edge, node, internal);
    }
    // Read before the tie is made, or the tie itself might be found as the remaining edge. Null
    // when every edge went to the proxy.
    proxy.remaining_edge = node.incident.attached_count() > 0 ? node.incident.first() : nullptr;
    proxy.tie = &make_internal_d_node(node, proxy, d_type::parallel, internal);
    return proxy;
}

radius_proxy& build_radius_proxy(g_node& circle, node_list& list, constraint_ring& internal, bool tied) {
    radius_proxy& proxy = *new radius_proxy(circle, list);
    move_constraints(circle, proxy,
                     [](half_edge& edge) { return edge.constraint().is(d_type::equal_radius); });
    for (half_edge& edge : circle.radius_edges.attached()) edge.move_to(proxy.radius_edges);
    // Made after the move, since the tie is itself an equal radius and would otherwise be carried
    // off to the proxy. With `tied` false the field stays null.
    if (tied) proxy.tie = &make_internal_d_node(circle, proxy, d_type::equal_radius, internal);
    return proxy;
}

radius_proxy& build_ellipse_part_proxy(g_node& ellipse, node_list& list, constraint_ring& internal) {
    radius_proxy& proxy = *new radius_proxy(ellipse, list);
    for (const d_type part : {d_type::parallel, d_type::equal_major_radius, d_type::equal_minor_radius}) {
        const auto acts_on_part = [part](const half_edge& edge) {
            return part == d_type::parallel ? edge.constraint().is_angular() : edge.constraint().is(part);
        };
        // With two angles and one equal major radius, for example, the angles move and get a
        // parallel tie, while the radius constraint stays on the ellipse. The proxy exists even if
        // no part qualifies, and its tie field stays null because there may be several ties.
        if (std::count_if(ellipse.attached_edges().begin(), ellipse.attached_edges().end(), acts_on_part) < 2)
            continue;
        move_constraints(ellipse, proxy, acts_on_part);
        make_internal_d_node(ellipse, proxy, part, internal);
    }
    return proxy;
}

centre_proxy& build_centre_proxy(g_node& circle, node_list& list, constraint_ring& internal) {
    centre_proxy& proxy = *new centre_proxy(circle, list);
    move_constraints(circle, proxy,
                     [&](half_edge& edge) { return edge.constraint().acts_on_centre(circle); });
    make_internal_d_node(circle, proxy, d_type::concentric, internal);
    return proxy;
}

cluster_proxy& build_cluster_proxy(g_node& member, node_list& list, constraint_ring& internal) {
    cluster_proxy& proxy = *new cluster_proxy(member, list);
    // The proxy now stands in the set, so the set keeps its constraints to held or shapeless
    // geometry, and the other edges leave with the member.
    move_constraints(member, proxy, [](half_edge& edge) {
        return edge.far_node().is_parameter_like() || edge.far_node().fixity != fixed_state::free;
    });
    const auto tie = [&](d_type type) { (new d_node(type, member, proxy, internal))->reset(); };
    // The ties fix the whole shape: one for a point, two for a line (position and direction), two
    // for a circle (centre and radius).
    if (member.is_point() || member.is_line()) tie(d_type::coincident);
    if (member.is_line()) tie(d_type::parallel);
    if (member.is_circle()) tie(d_type::concentric), tie(d_type::equal_radius);
    return proxy;
}

// A proxy that was left where it was says so of its source only where the source has not moved by its other
// constraints: a line whose direction stayed behind in a failed solve has changed once the rest of it moved.
void part_proxy::combine_status(g_node_status status) {
    // Any status other than G_NOT_CHANGED is passed on without looking at the geometry.
    if (status != G_NOT_CHANGED || !changed_for_host(source_.geometry())) source_.combine_status(status);
}

} // namespace rkn
