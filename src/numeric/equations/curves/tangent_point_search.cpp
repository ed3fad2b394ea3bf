// Finds the points that lie where two geometries touch.
#include "curves/measure/dimension_positions.h"
#include "geometry/position_record.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/incident_queries.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/tangent_point.h"
#include "numeric/equations/equation_makers.h"
#include "numeric/equations/images.h"

namespace rkn {
namespace {

// Where the constraint meets the geometry at that end: by its help position, unless it is to be measured.
vec2 contact_point(const half_edge& end, bool measure) {
    d_node& constraint = end.constraint();
    const dimension_data& data = constraint.sign_record();
    // A stored position answers only when measuring is not asked for. Without one the code falls
    // through and measures even if `measure` is false, so a caller gets a point either way.
    if (!measure && data.has_help_position_on(end.node().geometry()))
        return data.help_point_on(end.node().geometry());
    const internal_geometry &first = constraint.first().geometry(), &second = constraint.second().geometry();
    position_record on_first(first), on_second(second);
    dimension_positions(first, second, data, constraint.sign, on_first, on_second);
    // The end is recognised by its address, so `end` has to be one of the constraint's own two
    // edges; any other object would be answered with the place on the second geometry.
    return (&end == &constraint.first_edge() ? on_first : on_second).point();
}

// Between the point's place on the second geometry and the tangency's.
double gap_on_second(const tangency_group& group, bool measure) {
    // `on_second` is the point's end and `touching` is the first geometry's end, so both partners
    // lie at the second geometry and the two places can be compared there.
    return distance(contact_point(group.on_second->partner(), measure),
                    contact_point(group.touching->partner(), measure));
}

bool share_a_parameter(const tangency_group& group) {
    const p_node *point = p_node_at(group.on_second->partner()),
                 *contact = p_node_at(group.touching->partner());
    return point && contact && is_p_node_for(*point, *contact, true);
}

// A free-form curve may meet the other geometry elsewhere than where it touches it.
bool point_is_at_tangency(const subproblem& sub, const tangency_group& group) {
    // A common curve parameter settles the question before any position is read or measured.
    if (share_a_parameter(group)) return true;
    const g_node &first = *group.first, &second = *group.second;
    // Brings a lone curve into second place, which the line and circle cases below rely on. The
    // swapped group cannot meet this condition again, so the call goes one level deep.
    if (is_curve_node(first) && !is_curve_node(second)) return point_is_at_tangency(sub, group.swapped());

    const double nearby = 0.05 * sub.model_size;
    if (first.is_line()) {
        // A line touches a circle or an ellipse in a single place, so a point on both is there and
        // no distance needs checking.
        if (second.is_circle() || second.is_ellipse()) return true;
        // Two tests of different strictness: the stored places may differ by up to a twentieth of
        // the model size, the measured ones only by the linear resolution. In a model of size 200,
        // a stored gap of 8 passes and a measured gap of 8 does not.
        return is_curve_node(second) &&
               (gap_on_second(group, false) < nearby || gap_on_second(group, true) < res_linear());
    }
    if (first.is_circle()) {
        if (!is_curve_node(second)) return second.is_line() || second.is_circle();
        const vec2 centre = first.geometry().circle_center();
        // Compares directions from the centre, not distances. The cosine limit of 0.9 allows about
        // 25 degrees: a point 20 degrees round from the contact passes (0.94), one at 30 degrees
        // fails (0.87).
        return dot(unit(group.point->geometry().generic_point() - centre),
                   unit(contact_point(group.touching->partner(), false) - centre)) > 0.9;
    }
    // Two curves may run close together on one side of the pair only, so the gap has to be small
    // on both; swapping the group measures it on the first.
    return is_curve_node(first) && gap_on_second(group, true) < nearby &&
           gap_on_second(group.swapped(), true) < nearby;
}

// Pairs each incidence of the point with each tangency of the geometry at the far end of `seed`,
// and takes the first pair that closes the triangle. `seed` must be the point's end of its
// incidence.
std::optional<tangency_group> group_with_tangent_partner(const subproblem& sub, half_edge& seed,
                                                         const edge_stack& incidences) {
    const edge_stack tangencies = active_edges(seed.far_node(), d_type::tangent);
    for (half_edge* incidence : incidences) {
        for (half_edge* touching : tangencies) {
            g_node& other = touching->far_node();
            if (!same_cluster(incidence->far_node(), other)) continue;
            if (!incidence->both_detached() && other.proxied_node() == &incidence->far_node()) continue;
            // `second` is the tangency's far node, which may be another node of the cluster than
            // the one the incidence holds; `as_seen_by` later maps it to the sub-problem's own
            // node.
            const tangency_group group{&seed.node(), &seed.far_node(), &other, &seed, incidence, touching};
            if (point_is_at_tangency(sub, group)) return group;
        }
    }
    return std::nullopt;
}

std::vector<half_edge*> shared_distances(const subproblem& sub, g_node& node) {
    std::vector<half_edge*> edges;
    for (half_edge* edge : active_edges(node, d_type::distance))
        if (!edge->both_detached() && is_shared_distance(edge->constraint()) &&
            subproblem_has_entry(sub, edge->constraint()))
            edges.push_back(edge);
    return edges;
}

// Geometries at one and the same distance from two that touch, touch too.
std::optional<tangency_group> group_across_offsets(const subproblem& sub, half_edge& seed,
                                                   const edge_stack& incidences) {
    // The walk goes from `first` over a shared distance to a geometry of the same kind, over its
    // tangency, and out over another shared distance to `second`.
    g_node& first = seed.far_node();
    const auto has_profile = [&] {
        return any_of(sub.members, [](const member_record& m) { return m.node->is(geometry_kind::profile); });
    };
    for (const half_edge* inwards : shared_distances(sub, first)) {
        if (inwards->far_node().kind() != first.kind()) continue;
        for (half_edge* touching : active_edges(inwards->far_node(), d_type::tangent)) {
            const d_node& tangent = touching->constraint();
            // With a profile among the members, a tangency detached at both ends still counts, and
            // only a retired one that is not internal is passed over.
            if (has_profile() ? tangent.retired && !is_internal_constraint(tangent)
                              : touching->both_detached())
                continue;
            for (const half_edge* outwards : shared_distances(sub, touching->far_node())) {
                g_node& second = outwards->far_node();
                // The unknowns are compared, not the values: two distances that both happen to be
                // 5 but have separate unknowns can drift apart while solving, and the tangency
                // with them.
                if (outwards->constraint().shared_unknown() != inwards->constraint().shared_unknown() ||
                    same_cluster(second, first))
                    continue;
                for (half_edge* incidence : incidences) {
                    // `touching` joins the two inner geometries here, not `first` and `second`.
                    // For a curve, `first_curve_is_usable` therefore turns the group down unless
                    // the supporting edge starts at the curve itself.
                    const tangency_group group{&seed.node(), &first, &second, &seed, incidence, touching};
                    if (same_cluster(incidence->far_node(), second) && point_is_at_tangency(sub, group))
                        return group;
                }
            }
        }
    }
    return std::nullopt;
}

// The group in terms of the sub-problem's own nodes and of constraints that it keeps true.
std::optional<tangency_group> as_seen_by(const subproblem& sub, tangency_group group) {
    // `group` is a copy, so its nodes are rewritten in place; one without a member node ends the
    // attempt.
    for (g_node** node : {&group.point, &group.first, &group.second})
        if (!(*node = member_node_for_identity(sub, **node))) return std::nullopt;
    if (!supporting_edge(sub, *group.on_first) || !supporting_edge(sub, *group.on_second))
        return std::nullopt;
    // Only a curve's group has its tangency exchanged for the supporting one; without a curve the
    // edge found by the search stays.
    if (!is_curve_node(*group.first) && !is_curve_node(*group.second)) return group;
    group.touching = supporting_edge(sub, *group.touching);
    return group.touching ? std::optional(group) : std::nullopt;
}

bool has_parameter_node(const d_node& constraint) {
    return constraint.has_p_node_edge || constraint.p_node_edge_at_end || constraint.has_p_node_variable;
}

// A line through the point that also runs through the centres already says where the point is.
bool placed_by_line_of_centres(const tangency_group& group) {
    const auto through_centre = [](g_node& line, const g_node& circle) {
        return any_of(active_edges(line, d_type::coincident), [&](const half_edge* edge) {
            return edge->far_node().is_point() && same_location_id(edge->far_node(), circle);
        });
    };
    const auto square_to = [&](g_node& line, const g_node& geometry) {
        return geometry.is_line() ? opposite_direction_id(line, geometry) : through_centre(line, geometry);
    };
    // Take circles about (0,0) and (15,0) with radii 10 and 5: a line through both centres meets
    // the first at (10,0), the contact itself, so a point held on that line and on the circle
    // needs no row for the tangency.
    return any_of(active_edges(*group.point, d_type::coincident), [&](const half_edge* edge) {
        g_node& line = edge->far_node();
        return line.is_line() && square_to(line, *group.first) && square_to(line, *group.second);
    });
}

bool needs_combined_equation(const subproblem& sub, const tangency_group& group) {
    d_node& tangency = group.touching->constraint();
    if (has_parameter_node(tangency) || is_end_tangency(sub, tangency)) return false;
    for (const half_edge* incidence : {group.on_first, group.on_second})
        if (has_parameter_node(incidence->constraint()) && subproblem_has_entry(sub, incidence->constraint()))
            return false;
    // Two lines have no single place of contact that a point could be held at.
    if (group.first->is_line() && group.second->is_line()) return false;
    return is_curve_node(*group.first) || is_curve_node(*group.second) || !placed_by_line_of_centres(group);
}

// Curve parameters belong to one node, so all the constraints must be on that very node.
bool first_curve_is_usable(const subproblem& sub, const tangency_group& group) {
    const g_node& curve = *group.first;
    return !is_curve_node(curve) ||
           (&group.on_first->far_node() == &curve && &group.touching->node() == &curve &&
            is_member_or_fixed(sub, curve.containing_set_or_self()));
}

constraint_equation* build_combined(const equation_site& site, tangency_group group, d_node& replaced,
                                    grouping_marks& marks) {
    const subproblem& sub = site.sub;
    if (!first_curve_is_usable(sub, group) || !first_curve_is_usable(sub, group.swapped())) return nullptr;
    d_node &on_first = group.on_first->constraint(), &on_second = group.on_second->constraint();
    const bool has_first = subproblem_has_entry(sub, on_first),
               has_second = subproblem_has_entry(sub, on_second);
    const bool two_curves = is_curve_node(*group.first) && is_curve_node(*group.second);
    if (two_curves) {
        // Two curves need at least one incidence with an entry to replace, and may not both be
        // carried by sets.
        if ((carried_by_set(*group.first) && carried_by_set(*group.second)) || (!has_first && !has_second))
            return nullptr;
        // With one entry only that incidence is replaced, and the group is turned so that it is
        // the first.
        if (has_first != has_second)
            return add_tangent_point(site, has_first ? group : group.swapped(), replaced, false);
        // The combined equation would take over this incidence as well, which is possible only
        // while it has no equation yet.
        if (equation_of(on_second)) return nullptr;
        marks.absorbed.set(on_second);
    }
    // `combined_equation_scan` skips grouped incidences, so the same pair is not combined again
    // from its other side.
    if (has_first) marks.grouped.set(on_first);
    if (has_second) marks.grouped.set(on_second);
    // A circle first and a curve second are exchanged here, since a curve has to come first;
    // without any curve the order stays.
    return add_tangent_point(
        site, is_curve_node(*group.first) || !is_curve_node(*group.second) ? group : group.swapped(),
        replaced, two_curves);
}

constraint_equation* combined_equation_setup(const equation_site& site, half_edge& seed, d_node& replaced,
                                             grouping_marks& marks) {
    const edge_stack incidences = active_edges(seed.node(), d_type::coincident);
    std::optional<tangency_group> group = group_with_tangent_partner(site.sub, seed, incidences);
    // Offsets are searched only when no direct tangency fits. A direct group that `as_seen_by`
    // then rejects does not lead back to them.
    if (!group) group = group_across_offsets(site.sub, seed, incidences);
    if (group) group = as_seen_by(site.sub, *group);
    return group && needs_combined_equation(site.sub, *group) ? build_combined(site, *group, replaced, marks)
                                                              : nullptr;
}

} // namespace

// The incidence may stand for one that was pruned at a mirror or pattern image of the point, so those are
// tried too, the nearest first.
constraint_equation* combined_equation_scan(const equation_site& site, half_edge& seed,
                                            grouping_marks& marks) {
    node_set visited;
    std::vector<half_edge*> queue{&seed};
    // The queue grows inside the loop, so it is walked by index and its size read afresh;
    // `incidence` refers to the edge, not to the vector's slot, and survives a reallocation.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        half_edge& incidence = *queue[i];
        if (marks.grouped.is_set(incidence.constraint()) || !visited.set(incidence.constraint())) continue;
        // The equation replaces the constraint of `seed`, even when the tangency was found at an
        // image of it.
        if (constraint_equation* equation =
                combined_equation_setup(site, incidence, seed.constraint(), marks))
            return equation;
        for (const node_pair& image : images_of_pair(incidence.node(), incidence.far_node()))
            for (half_edge* copy : active_edges(*image.first, d_type::coincident))
                if (same_cluster(copy->far_node(), *image.second) &&
                    is_member_or_fixed(site.sub, copy->node()) &&
                    is_member_or_fixed(site.sub, copy->far_node()))
                    queue.push_back(copy);
    }
    return nullptr;
}

} // namespace rkn
