/*
 * Builds the points, dependences and constraints through which the solver sees a spline.
 * `spline_prepare_partition` walks the unknown list and the scalable sets in it, prepares one
 * spline after another, and groups the rigid ones at the end. A spline defined by its control
 * points gets a node for those that need one, while one defined by conditions has its conditions
 * completed and built, and points held on its resulting control points. Preparation works directly
 * on the partition, adding nodes and constraints to it. A separate step prunes conditions that two
 * splines share.
 */
#include "kinds/splines/spline_preparation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graph/constraints/kinds/internal_edges.h"
#include "graph/queries/relation_queries.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/splines/conditions/condition_graph.h"
#include "kinds/splines/spline_groups.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_queries.h"
#include "kinds/splines/spline_refresh.h"
#include "partition/partition.h"

namespace rkn {
namespace {

// Stands for a node at each control point; the caller cuts it down to the real count with
// `std::min`.
constexpr int no_limit = std::numeric_limits<int>::max();

// The curve can at most move as a whole, so its control points need no freedom of their own.
bool keeps_its_shape(const spline_g_node& spline) { return spline.is_rigid() || spline.is_fixed_geometry(); }

// The spline that a coincidence, a symmetry or a pattern makes this one reproduce.
spline_g_node* related_spline(const half_edge& edge) {
    if (edge.constraint().is(d_type::coincident)) return node_cast<spline_g_node>(edge.far_node());
    const bool member =
        edge.constraint().is(d_type::symmetry_member) || edge.constraint().is(d_type::pattern_member);
    // In a symmetry or a pattern the edge leads to the structure, so the counterpart is found
    // through that. The result is null when the counterpart is no spline.
    return member ? node_cast<spline_g_node>(structure_partner_of_end(edge)) : nullptr;
}

// How many control points need nodes. A shape given outright needs them only to pass itself on.
int nodes_needed(const spline_g_node& spline) {
    // The shortcut holds only for a shape that cannot change and whose control points came as
    // plain vectors.
    if (!keeps_its_shape(spline) || !spline.was_given(RKN_BS_CP_N) || !spline.was_given(RKN_BS_CP_VECTORS) ||
        spline.was_given(RKN_BS_INTERP_N | RKN_BS_CP_G_NODES))
        return no_limit;
    int needed = 0;
    for (const half_edge& edge : spline.attached_edges()) {
        const spline_g_node* other = related_spline(edge);
        if (!other) continue;
        // Two unchanging shapes that coincide need a single node. A partner that can change shape,
        // or one in a symmetry or a pattern, has to follow each control point, so all of them get
        // nodes.
        if (!edge.constraint().is(d_type::coincident) || !keeps_its_shape(*other)) return no_limit;
        needed = 1;
    }
    return needed;
}

// In a wrapping spline the last order - 1 control points repeat the first ones. With 10 control
// points and order 4, 7 are distinct, and control point 7 is control point 0 again.
int distinct_control_points(const spline_g_node& spline, bool wraps) {
    return spline.control_point_count() - (wraps ? spline.curve().order() - 1 : 0);
}

// For each control point, the first that lies at its place.
std::vector<int> first_at_same_place(const spline_geometry& curve) {
    const int count = curve.control_point_count();
    std::vector<int> by_x(count), first(count);
    for (int i = 0; i < count; ++i) by_x[i] = first[i] = i;
    // Sorting by x lets the inner loop stop as soon as x alone is too far away, instead of
    // comparing all pairs.
    std::ranges::stable_sort(by_x, {}, [&](int i) { return curve.control_point(i).x; });
    for (int a = 0; a < count; ++a) {
        const vec2 place = curve.control_point(by_x[a]);
        for (int b = a + 1; b < count && curve.control_point(by_x[b]).x - place.x < res_linear(); ++b) {
            if (distance(place, curve.control_point(by_x[b])) >= res_linear()) continue;
            const auto [earlier, later] = std::minmax(by_x[a], by_x[b]);
            // Entries point to a lower index or to themselves. For places P, Q, P the result is 0,
            // 1, 0. In a chain where 2 is near 1 and 1 is near 0, but 2 is not near 0, entry 2
            // stays 1; the caller resolves it by filling nodes in ascending order.
            first[later] = std::min(first[later], earlier);
        }
    }
    return first;
}

// Slots that already hold a node keep it, and the others are filled by sharing or by making a
// point. `as_body` means that the spline keeps its shape, so its points get no dependence on it.
void make_control_point_nodes(spline_g_node& spline, bool link, bool as_body) {
    std::vector<g_node*>& nodes = spline.control_point_nodes;
    node_set linked;
    // One node may fill several slots; the set sees to it that it gets a single dependence.
    for (g_node* node : nodes)
        if (link && node && linked.set(*node)) make_dependence(spline, *node);

    const int limit = nodes_needed(spline);
    const bool wraps = spline.is_periodic() && !spline.was_given(RKN_BS_CP_N);
    // Control points at one place share a node only when the host gave their positions but no
    // nodes.
    const bool merges = limit == no_limit && spline.was_given(RKN_BS_CP_N) &&
                        spline.was_given(RKN_BS_CP_VECTORS) && !spline.was_given(RKN_BS_CP_G_NODES);
    const std::vector<int> first = merges ? first_at_same_place(spline.curve()) : std::vector<int>{};
    const int distinct = distinct_control_points(spline, wraps);
    for (int i = 0; i < std::min(spline.control_point_count(), limit); ++i) {
        // Sharing looks back at a lower index, which this ascending loop has already filled.
        if (i >= distinct)
            nodes[i] = nodes[i - distinct];
        else if (merges && first[i] != i)
            nodes[i] = nodes[first[i]];
        if (nodes[i]) continue;
        const fixed_state state =
            as_body && spline.is_fixed_geometry() ? fixed_state::fixed : fixed_state::free;
        g_node& point = make_spline_point(spline, spline.curve().control_point(i), state);
        point.set_cluster_id(spline.owner_partition()->fresh_identity_id());
        if (link && !as_body) make_dependence(spline, point);
        // A spline inside a set needs its points in the same set, or they would not move with it.
        if (g_node* set = spline.parent_set()) point.move_to(*set->member_list());
        nodes[i] = &point;
    }
}

// Where the knots at an end are all equal, the curve ends in its control point.
void bind_clamped_ends(spline_g_node& spline) {
    if (spline.is_periodic()) return;
    const spline_geometry& curve = spline.curve();
    const auto bind = [&](int index, int first_knot) {
        g_node* point = spline.control_point_node(index);
        // An end is clamped when its `order` outermost knots agree. With order 4 and 5 control
        // points, these are knots 0 to 3 at the start and 5 to 8 at the end.
        const double t = curve.knot(first_knot), spread = curve.knot(first_knot + curve.order() - 1) - t;
        // The point can be missing when fewer nodes were needed than there are control points. One
        // that already coincides with the spline is not pinned a second time.
        if (point && spread <= std::max(std::abs(t), 1.0) * res_epsilon &&
            !find_coincident_in_cluster(spline, *point))
            pin_point_to_spline(spline, *point, t);
    };
    bind(0, 0);
    bind(curve.control_point_count() - 1, curve.control_point_count());
}

// Each control point takes two equations, so a place with an odd number gets one more: what the curve has.
void complete_condition_groups(spline_g_node& spline) {
    // Conditions are expected in ascending order of parameter, so those at one place are
    // neighbours, and each round handles one such group from `start` up to `end`.
    for (int start = 0, end = 0; start < spline.condition_count(); start = end) {
        const interpolation_condition& leader = *spline.condition_at(start);
        const double reach = leader.parameter + 10 * (std::abs(leader.parameter) + 1) * res_epsilon;
        // The order is the order of preference. If a group has 3 equations and already holds a
        // tangent length, the tangent direction is added.
        std::vector missing{condition_type::tangent_length, condition_type::tangent_direction,
                            condition_type::curvature};
        int equations = 0;
        for (; end < spline.condition_count() && spline.condition_at(end)->parameter <= reach; ++end) {
            equations += spline.condition_at(end)->equations();
            std::erase(missing, spline.condition_at(end)->type);
        }
        if (equations % 2 == 0 || missing.empty()) continue;
        // The value is read off the present curve, so the added condition asks for what already
        // holds.
        const condition_record record{.type = missing.front(),
                                      .parameter = leader.parameter,
                                      .vector =
                                          spline_value_by_type(missing.front(), leader.parameter, spline),
                                      .duration = condition_duration::refresh_only};
        spline.insert_condition(
            start + 1, std::make_unique<interpolation_condition>(spline, leader.index, record, true));
        // The insertion moved the following conditions up by one. A group at 4 and 5 now fills 4
        // to 6, and the next one starts at 7.
        ++end;
    }
}

// The control points of an interpolating spline are results. Points are held on them, and points are made
// for that when a spline that its control points define has to reproduce this one.
void hold_points_on_control_points(spline_g_node& spline) {
    const bool reproduced = std::any_of(spline.attached_edges().begin(), spline.attached_edges().end(),
                                        [](const half_edge& edge) {
                                            const spline_g_node* other = related_spline(edge);
                                            return other && !other->is_interp_dependent();
                                        });
    // Repeated control points of a periodic spline are left out, so that no place is held twice.
    for (int i = 0; i < distinct_control_points(spline, spline.is_periodic()); ++i) {
        g_node*& point = spline.control_point_nodes[i];
        if (!point && reproduced) point = &make_spline_point(spline, spline.curve().control_point(i));
        if (point)
            (new control_point_edge(i, *point, spline, spline.owner_partition()->internal_constraint_list))
                ->reset();
    }
}

// The offsets of a spline depend on whatever it depends on.
void link_offsets_to_drivers(spline_g_node& spline) {
    node_stack family;
    collect_offset_tree(spline, family, true);
    family.pop();
    // Only dependences in which the spline is the dependent side are passed on, and an offset that
    // already has the same one is skipped.
    for (g_node* offset : family)
        for (half_edge& edge : spline.attached_edges())
            if (edge.constraint().is_dependence() && &edge.constraint().first() == &spline &&
                !find_incident_edge(*offset, d_type::dependence, edge.far_node(), true))
                make_dependence(*offset, edge.far_node());
}

// Without `link` a set moves the spline and its points together, and they need not depend on each other.
void prepare_for_solve(spline_g_node& spline, bool link) {
    // The steps build on each other. Conditions must be complete before they are built, and nodes
    // must exist before positions are written to them and ends are bound. Offsets come last,
    // because they copy the dependences that the earlier steps may have made.
    const bool as_body = !spline.was_given(RKN_BS_CP_G_NODES) && keeps_its_shape(spline);
    if (spline.is_interp_dependent()) {
        complete_condition_groups(spline);
    } else if (as_body || node_is_unanchored(spline)) {
        make_control_point_nodes(spline, link, as_body);
        spline_write_control_points(spline, true);
        bind_clamped_ends(spline);
    }
    for (interpolation_condition* condition : spline.conditions()) spline_condition_build(*condition);
    if (spline.is_interp_dependent()) hold_points_on_control_points(spline);
    link_offsets_to_drivers(spline);
}

void prepare_list(const node_list& list, bool link) {
    // Preparing a spline makes new points, which can enter the list being walked; the snapshot
    // keeps the walk to the nodes that were there at the start.
    for (g_node* node : list.snapshot()) {
        if (auto* spline = node_cast<spline_g_node>(node))
            prepare_for_solve(*spline, link);
        else if (node->is(geometry_kind::scalable_set))
            prepare_list(*node->member_list(), false);
    }
}

// Gives the constraint of a condition that asks for a zero second derivative, or null if the
// condition asks for something else, has no constraint, or is pruned already.
d_node* live_zero_deriv2(const interpolation_condition& condition) {
    d_node* constraint = condition.constraint();
    const bool straight =
        condition.type == condition_type::second_derivative && length(condition.vector) <= res_epsilon;
    return straight && constraint && !constraint->is(node_status::pruned) ? constraint : nullptr;
}

} // namespace

bool spline_prepare_partition(partition& part) {
    if (part.counts.splines == 0) return false;
    prepare_list(part.unknown_list, true);
    // Grouping waits until the whole list is prepared, so that the control point nodes exist by
    // then.
    spline_group_rigid(part);
    return true;
}

bool spline_prune_matching_zero_deriv2(const spline_g_node& a, const spline_g_node& b) {
    std::vector<double> parameters; // ascending
    for (const interpolation_condition* condition : a.conditions())
        if (live_zero_deriv2(*condition)) parameters.push_back(condition->parameter);
    bool pruned = false;
    for (const interpolation_condition* condition : b.conditions()) {
        const double t = condition->parameter, tolerance = std::abs(t) * res_epsilon;
        // The binary search relies on the ascending order above. With conditions of `a` at 0 and 1
        // and of `b` at 1 and 2, only the one of `b` at 1 is pruned.
        const auto match = std::ranges::lower_bound(parameters, t - tolerance);
        d_node* constraint = live_zero_deriv2(*condition);
        // `|=` does not stop at the first success, so later matches are pruned as well.
        if (constraint && match != parameters.end() && *match <= t + tolerance)
            pruned |= constraint->set_status_and_detach(node_status::pruned);
    }
    return pruned;
}

} // namespace rkn
