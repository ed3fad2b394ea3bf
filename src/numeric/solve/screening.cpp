/*
 * Runs a set of yes-or-no tests over a sub-problem's constraints, entries and members, most of
 * them ending at the first item that settles the answer. The skip test asks about constraints
 * first, then about the sub-problem as a whole, then about members one at a time, and a true
 * answer means that the numeric solve is not to be used. The driven-curve test works the other
 * way: it looks for one favourable arrangement and answers false on any departure from it. The
 * cycle test walks the graph outwards from a single relation. They share no state beyond the
 * sub-problem passed in.
 */
#include "numeric/solve/screening.h"

#include "cascade/match/pattern_paths.h"
#include "curves/measure/dependence.h"
#include "geometry/curved/curvature.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/queries/collections.h"
#include "graph/unknowns/r_node.h"
#include "kinds/offsets/offset_tree.h"
#include "numeric/entries.h"
#include "partition/partition.h"

#include <algorithm>

namespace rkn {
namespace {

// The curve is the dependent end of a dependence. Under autodimension, being a member is enough to
// refuse it unless it is a spline; otherwise it is refused when it is held, belongs to a set, or
// has an angular constraint on it.
bool driven_curve_cannot_follow(const subproblem& sub, const g_node& curve) {
    const partition* part = curve.owner_partition();
    if (part && part->kind == evaluation_kind::autodimension && !curve.is_spline_node() &&
        subproblem_has_member(sub, curve))
        return true;
    return curve.is_held_geometry() || curve.parent_set() ||
           any_of(curve.attached_edges(),
                  [](const half_edge& edge) { return edge.constraint().is_angular(); });
}

// The circle is identical to one whose radius is kept elsewhere, and has a radius dimension of its own.
bool circle_radius_entry_match(const subproblem& sub, const g_node& circle) {
    // The match is by cluster and not by node, so a radius entry on any circle of the same cluster
    // counts.
    return circle.is_circle() && any_of(sub.entries, [&](const constraint_entry& entry) {
               const r_node* radius = entry.node->as_r_node();
               return radius && same_cluster(radius->node(), circle);
           });
}

// True when no member of the sub-problem drives the curve. Drivers are gathered only for a member
// that is dependent and outside any set; for every other curve the answer is true at once.
bool member_dependence_free(const subproblem& sub, g_node& curve) {
    if (!subproblem_has_member(sub, curve) || curve.parent_set() || !is_dependent_curve(curve)) return true;
    node_stack drivers;
    mark_dependence_neighbours(curve, drivers, false);
    return !any_of(drivers, [&](const g_node* driver) { return subproblem_has_member(sub, *driver); });
}

// A circle or an ellipse is to have the curvature of a curve that cannot change and turns the other way.
bool curvature_out_of_reach(const subproblem& sub, d_node& constraint) {
    const equal_derivative_link* link = constraint.derivative_link();
    if (!link || !link->is(d_type::curvature) || !(link->first().is_circle() || link->first().is_ellipse()))
        return false;
    const equal_derivative_link* other = link->partner();
    if (!other || other->first().is_ellipse() || !is_curve_node(other->first())) return false;
    // The comparison needs one definite curvature, so the place on the other curve has to be fixed
    // and the curve itself free of drivers that the solve could move.
    const p_node* place = p_node_at(other->first_edge());
    if (!place || !place->is_fixed() || !member_dependence_free(sub, other->first())) return false;
    const internal_geometry& curve = other->first().geometry();
    // The curvature is read on the side that the link uses, and the sign decides: -0.5 there is
    // out of reach, while 0.5 is not. The tolerance keeps a nearly straight spot, just below zero,
    // from being refused.
    return other->source->data()->aligned &&
           curvature_at(curve, place->parameter(), other->data()->side_on(curve)) < -length_tolerance();
}

bool constraint_forbids(const subproblem& sub, d_node& constraint) {
    if (constraint.is(node_status::not_resolvable)) return true;
    if (constraint.is_dependence()) return driven_curve_cannot_follow(sub, constraint.first());
    if (!constraint.is(d_type::coincident)) return curvature_out_of_reach(sub, constraint);
    return any_of(ends_of(constraint), [&](const half_edge* end) {
        return end->node().is(geometry_kind::circle_variant) &&
               circle_radius_entry_match(sub, end->far_node());
    });
}

// Two distances between members of one row of a linear pattern both give its step.
bool pattern_step_given_twice(const subproblem& sub, g_node& pattern) {
    // A line with the pattern's own direction is left out, since a distance to it is taken across
    // that direction and says nothing of the step.
    const auto can_measure_step = [&](const g_node& end) {
        return end.is_point() || (end.is_line() && !same_direction_id(end, pattern));
    };
    // Holds both ends of each distance accepted so far, for later distances to be compared with.
    node_stack measured;
    for (const d_node* constraint : constraints_of(sub)) {
        g_node &a = constraint->first(), &b = constraint->second();
        if (!constraint->is(d_type::distance) || is_shared_distance(*constraint) || constraint->rigid ||
            !can_measure_step(a) || !can_measure_step(b) || !find_link_through(a, b, pattern))
            continue;
        // One link between an end of this distance and an earlier end puts both in the same row.
        // With P1 to P2 recorded, P2 to P3 is caught because P2 links to P1 through the pattern; a
        // distance in an unlinked row is added instead.
        for (g_node* earlier : measured)
            if (find_link_through(a, *earlier, pattern) || find_link_through(b, *earlier, pattern))
                return true;
        measured.push(&a);
        measured.push(&b);
    }
    return false;
}

// Whether the member keeps the sub-problem from a numeric solve.
bool member_forbids(subproblem& sub, g_node& node) {
    if (!node.fits_subproblem(sub) || node.is(node_status::not_resolvable)) return true;
    // The base of a fixed offset is held where it is as firmly as the offset, whatever its kind: a circle or
    // a line that a numeric solve took as a member would move, and the fixed offset with it. An offset
    // between them is not asked: its root carries the fixed offset too, and answers for the family.
    if (!node.is_offset_node() && depends_on_fixed_node(node)) return true;
    return node.is(geometry_kind::linear_pattern) && pattern_step_given_twice(sub, node);
}

// The gap between two curves that run parallel, and side by side, at the given parameters.
std::optional<double> end_alignment(const internal_geometry& a, double on_a, const internal_geometry& b,
                                    double on_b) {
    // Both cross products are sines of angles, so they are compared with the angular resolution.
    // The second vanishes when the gap is square to the tangent. Absolute values let the tangents
    // point opposite ways.
    const curve_frame p = a.frame_at(on_a), q = b.frame_at(on_b);
    const vec2 along = unit(p.first), gap = p.point - q.point;
    if (std::abs(cross(along, unit(q.first))) > res_angular() ||
        std::abs(cross(along, unit(perp(gap)))) > res_angular())
        return std::nullopt;
    return length(gap);
}

bool runs_alongside(const internal_geometry& a, const internal_geometry& b) {
    // Lower end is compared with lower and upper with upper, so both ranges must be bounded. Gaps
    // of 5 and 5 pass; 5 and 6 do not.
    const curve_range p = a.parameter_range(), q = b.parameter_range();
    if (!p.bounded || !q.bounded) return false;
    const std::optional<double> last = end_alignment(a, p.upper, b, q.upper),
                                first = end_alignment(a, p.lower, b, q.lower);
    return first && last && std::abs(*first - *last) <= res_linear();
}

bool is_driven_pair(const subproblem& sub, g_node& leader, g_node& follower) {
    if (!runs_alongside(leader.geometry(), follower.geometry())) return false;
    int drivers = 0;
    // Anything but a dependence on the leader ends the test. Where the leader is the dependent
    // end, its driver must be a point, and only points that are members are counted, as fixed ones
    // bring no freedom.
    for (const half_edge& edge : leader.attached_edges()) {
        if (!edge.constraint().is_dependence()) return false;
        if (&edge.constraint().first() != &leader) continue;
        if (!edge.far_node().is_point()) return false;
        drivers += subproblem_has_member(sub, edge.far_node());
    }
    const curve_range range = follower.geometry().parameter_range();
    int rows = 0;
    for (const half_edge& edge : follower.attached_edges()) {
        if (edge.constraint().is_dependence()) continue;
        const std::optional<double> t = help_parameter_for_end(edge);
        // A coincidence on the follower is accepted only at an end of its range, within the
        // parameter resolution.
        if (!edge.constraint().is(d_type::coincident) || !t ||
            std::min(std::abs(*t - range.lower), std::abs(*t - range.upper)) >
                follower.geometry().parameter_resolution())
            return false;
        rows += edge.constraint().configuration();
    }
    // Each driving point offers two freedoms to meet the follower's rows, and the two curves with
    // those points must make up the whole membership. Four driving points thus need exactly six
    // members and allow at most eight rows.
    return drivers >= 1 && rows <= 2 * drivers && drivers + 2 == static_cast<int>(sub.members.size());
}

} // namespace

bool subproblem_skip_test(subproblem& sub) {
    // With no members there is nothing to solve, so the answer is to skip.
    if (sub.members.empty() ||
        any_of(constraints_of(sub), [&](d_node* c) { return constraint_forbids(sub, *c); }))
        return true;
    subproblem_detect_constrained(sub);
    if (sub.members.size() == 1 && sub.members.front().node->is_set() && sub.entries.empty()) return true;
    const bool dragged =
        any_of(sub.fixed_members, [](const member_record& fixed) { return fixed.node->is_moved(); });
    if ((dragged || sub.constrained) && any_of(sub.entries, is_inequality_entry)) return true;
    return any_of(sub.members,
                  [&](const member_record& member) { return member_forbids(sub, *member.node); });
}

bool has_special_entries(const subproblem& sub) {
    return any_of(sub.entries, [](const constraint_entry& entry) {
        if (entry.node->as_e_node() || entry.state == entry_state::value_bound) return true;
        const d_node* constraint = entry.node->as_d_node();
        if (!constraint) return false;
        const g_node &first = constraint->first(), &second = constraint->second();
        return is_shared_distance(*constraint) || constraint->constrained_solve_flag() ||
               (constraint->structure() && !constraint->is(d_type::midpoint_end)) || is_curve_node(first) ||
               is_curve_node(second) || (first.is_moved() && first.move().anchor == &second);
    });
}

// A bundle counts as angular here, while an entry whose node is not a d_node makes the answer
// false.
bool entries_all_angular(const subproblem& sub) {
    return all_of(sub.entries, [](const constraint_entry& entry) {
        const d_node* constraint = entry.node->as_d_node();
        return constraint && (constraint->is_angular() || constraint->bundle);
    });
}

bool walk_through_cycle(const subproblem& sub) {
    const std::vector<d_node*> constraints = constraints_of(sub);
    const auto relation =
        std::find_if(constraints.begin(), constraints.end(), [](d_node* c) { return c->walk_through(); });
    if (relation == constraints.end()) return false;

    node_set reached;
    // Each arrival is the half-edge by which a node is entered. The walk leaves by every other
    // direction-merging edge, so reaching a node twice means a loop and not a step back. For a
    // relation A-B with B-C and C-A, it goes from A to C to B and over the relation to A again,
    // which answers true.
    for (std::vector<half_edge*> arrivals{&(*relation)->first_edge()}; !arrivals.empty();) {
        const half_edge& arrival = *arrivals.back();
        arrivals.pop_back();
        if (!reached.set(arrival.node())) return true;
        for (half_edge& edge : arrival.node().attached_edges())
            if (&edge != &arrival && edge.constraint().merges(relation_class::direction))
                arrivals.push_back(&edge.partner());
    }
    return false;
}

bool driven_curve_quick_test(const subproblem& sub) {
    for (const member_record& member : sub.members) {
        g_node& leader = *member.node;
        if (!leader.is(geometry_kind::parametric)) continue;
        for (const half_edge& edge : leader.attached_edges()) {
            if (!edge.constraint().is_dependence() || &edge.constraint().second() != &leader) continue;
            // A follower outside the sub-problem ends the search on this leader, and the next
            // member is tried. The first follower that is a member decides the whole answer, even
            // when it is false.
            if (!subproblem_has_member(sub, edge.far_node())) break;
            return is_driven_pair(sub, leader, edge.far_node());
        }
    }
    return false;
}

} // namespace rkn
