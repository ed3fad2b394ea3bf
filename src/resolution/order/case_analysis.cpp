/*
 * Grades how soon a node can be placed from the constraints it is given. These are first parted
 * into the ones that place the node and the ones that bring parameters, and the count of the
 * placing ones picks the analysis. With one to three of them, combinations that cannot determine
 * the node are ruled out first, by ids, clusters and help points. Only when grade is set are the
 * far ends and the links between them then looked at to choose a level; without it the answer is
 * waiting.
 */
#include "resolution/order/case_analysis.h"

#include "curves/measure/curve_parameters.h"
#include "curves/measure/relation_values.h"
#include "curves/pairs/curve_sides.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "graph/class_ids.h"
#include "graph/node_predicates.h"
#include "graph/walks/marking_walks.h"
#include "resolution/cluster_recogniser.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/structure_node.h"
#include "resolution/order/conditioning.h"
#include "resolution/order/far_ends.h"

#include <algorithm>

namespace rkn {
namespace {

using enum resolution_level;

bool far_ends_at_one_position(const half_edge& a, const half_edge& b) {
    return same_position_by_ids(a.far_node(), b.far_node());
}

// Two constraints from one circle to concentric geometry still say different things when they touch it on
// different sides.
bool contacts_differ(const half_edge& a, const half_edge& b) {
    // An equal radius is not a contact and so repeats none. When both signs are tables the
    // clusters of the far ends decide; otherwise the two help points have to lie on different
    // sides.
    const d_node &first = a.constraint(), &second = b.constraint();
    if (first.is(d_type::equal_radius) || second.is(d_type::equal_radius)) return true;
    if (first.sign.is_table() && second.sign.is_table()) return !same_cluster(a.far_node(), b.far_node());
    return !help_points_same_side(a.node().geometry(), a.far_node().geometry(), b.far_node().geometry(),
                                  *first.data(), *second.data());
}

bool meet_one_curve_at_one_place(half_edge& a, half_edge& b) {
    // Far ends in one cluster are enough unless both are curves. A curve can be met at several
    // places, so there the help positions, seen from the near end, decide.
    if (!same_cluster(a.far_node(), b.far_node())) return false;
    const bool curves = is_curve_node(a.far_node()) && is_curve_node(b.far_node());
    return !curves || !help_positions_differ(seen_from_near_end(a), seen_from_near_end(b));
}

// A symmetry that relates no positions any more puts a point on the perpendicular to the axis.
int locus_direction(const half_edge& edge) {
    // The sign keeps a perpendicular apart from a parallel: an axis with direction 7 gives -7,
    // which equals that of another such axis but not that of a line with direction 7. 0 means that
    // there is no direction to compare.
    const d_node& constraint = edge.constraint();
    if (constraint.is(d_type::symmetry_member) && !constraint.relates_positions())
        return -constraint.symmetry_axis()->direction_id();
    return edge.far_node().is_line() ? edge.far_node().direction_id() : 0;
}

bool position_pair_degenerate(half_edge& a, half_edge& b) {
    // Parallel loci either never meet or are one and the same, so they fix no point. The test
    // against 0 keeps two far ends without a direction from passing for parallel.
    if (locus_direction(a) != 0 && locus_direction(a) == locus_direction(b)) return true;
    return far_ends_at_one_position(a, b) || meet_one_curve_at_one_place(a, b);
}

bool sized_circle_pair_degenerate(const g_node& circle, half_edge& a, half_edge& b) {
    const d_node &first = a.constraint(), &second = b.constraint();
    const bool centre_a = is_circle_end_fixed(a, circle), centre_b = is_circle_end_fixed(b, circle);
    // A constraint that fixes the centre, together with another that acts on the centre, leaves
    // nothing to give the radius.
    if ((centre_a && acts_on_centre_d_type(second.type())) ||
        (centre_b && acts_on_centre_d_type(first.type())))
        return true;
    if (centre_a == centre_b) {
        // Two rim constraints to concentric geometry repeat each other only if they touch it on
        // the same side; two that fix the centre at one position do so in any case.
        if (far_ends_at_one_position(a, b) ? centre_a || !contacts_differ(a, b)
                                           : meet_one_curve_at_one_place(a, b))
            return true;
    }
    return (first.is(d_type::symmetry_member) && measures_distance(second)) ||
           (second.is(d_type::symmetry_member) && measures_distance(first));
}

bool line_pair_degenerate(const half_edge& a, const half_edge& b) {
    const d_node &first = a.constraint(), &second = b.constraint();
    // A distance and an angle to one position still say two things; two distances or two angles do
    // not.
    if (far_ends_at_one_position(a, b) && first.is_angular() == second.is_angular()) return true;
    const auto positions_only = [](const d_node& c, d_type type) {
        return c.is(type) && !c.relates_directions();
    };
    const auto mirrors_position = [&](const d_node& c) {
        return positions_only(c, d_type::symmetry_member) || positions_only(c, d_type::symmetry_axis);
    };
    return (mirrors_position(first) && mirrors_position(second)) ||
           (positions_only(first, d_type::pattern_member) && measures_distance(second)) ||
           (positions_only(second, d_type::pattern_member) && measures_distance(first));
}

// What a constraint places its node from: the far node, or the other two geometries of a midpoint.
small_vector<g_node*, 2> sources_of(const half_edge& edge) {
    if (!is_midpoint_edge(edge.constraint())) return {&edge.far_node_or_set()};
    small_vector<g_node*, 2> sources;
    for (const d_node* part : edge.constraint().structure()->edges())
        if (part != &edge.constraint()) sources.push_back(&part->first().containing_set_or_self());
    return sources;
}

bool any_source_is_solvable(const half_edge& edge) {
    for (g_node* source : sources_of(edge))
        if (is_solvable(*source)) return true;
    return false;
}

// Each free source is constrained to two held ones.
bool sources_anchored(const half_edge& a, const half_edge& b) {
    small_vector<g_node*, 4> held, free;
    for (const half_edge* edge : {&a, &b})
        for (g_node* source : sources_of(*edge)) (source->is_held_geometry() ? held : free).push_back(source);
    // With no free source the answer is true. The held ones are pooled from both constraints, so
    // that a free source of one may be anchored to a held source of the other.
    return std::all_of(free.begin(), free.end(), [&](g_node* node) {
        return std::count_if(held.begin(), held.end(),
                             [&](g_node* anchor) { return component_link(*node, *anchor, false); }) >= 2;
    });
}

// The help point of the rim constraint lies on the side of the circle away from what it is measured to.
bool touches_on_far_side(const g_node& circle, const half_edge& rim) {
    const dimension_data& data = *rim.constraint().data();
    // Without a help position on the circle nothing tells the side, and the answer is false.
    if (!data.has_help_position_on(circle.geometry())) return false;
    const internal_geometry& other = rim.far_node().geometry();
    const vec2 centre = circle.geometry().circle_center();
    const vec2 contact = is_parametric_kind(other.kind())
                             ? other.point_at(curve_parameter_of_point(other, &data, circle.geometry()).t)
                             : g_closest_point(centre, other).point;
    // With the centre at the origin, a contact at (5, 0) and a help point at (-5, 0) give -25, the
    // far side; a help point at (5, 0) gives 25. One at a right angle to the contact counts as far
    // too.
    return dot(data.help_point_on(circle.geometry()) - centre, contact - centre) < res_linear();
}

// The type is read from the half-edge, so that the other constraints are not read at all.
bool has_distance_to(const g_node& node, const g_node& a, const g_node& b) {
    for (const half_edge& edge : node.attached_edges())
        if (edge.is(d_type::distance) && (&edge.far_node() == &a || &edge.far_node() == &b)) return true;
    return false;
}

bool far_ends_held(const half_edge& a, const half_edge& b) {
    return a.far_node().is_held_geometry() && b.far_node().is_held_geometry();
}

// The point lies on both far ends.
bool lies_on_both(const g_node& node, const half_edge& a, const half_edge& b) {
    return node.is_point() && a.constraint().is(d_type::coincident) && b.constraint().is(d_type::coincident);
}

// The point is where two tangent geometries touch.
bool is_point_of_tangency(const g_node& node, const half_edge& a, const half_edge& b,
                          const far_end_link& link) {
    if (!lies_on_both(node, a, b)) return false;
    return std::any_of(link.links.begin(), link.links.end(), [&](const d_node* tangent) {
        return tangent->is(d_type::tangent) && !has_distance_to(tangent->first(), link.first, link.second) &&
               !has_distance_to(tangent->second(), link.first, link.second);
    });
}

resolution_level crossing_lines_level(const g_node& a, const g_node& b) {
    const position_mode_scope as_drawn(position_mode::original);
    // Lines that cross as drawn have one common point. Lines drawn parallel have none to go by:
    // they are left to by_key, or ruled out if either belongs to a set.
    if (!directions_parallel(a.geometry(), b.geometry())) return preferred;
    return a.parent_set() || b.parent_set() ? unresolvable : by_key;
}

class case_analysis {
public:
    case_analysis(g_node& node, const edge_stack& edges, bool grade) : node_(node), grade_(grade) {
        // The order of the tests matters: a constraint with a shared parameter goes to the shared
        // ones even if it has an edge_p_node. Profile ties, equal radii and curve parameters that
        // have neither are dropped and count nowhere.
        for (half_edge* edge : edges) {
            const d_node& constraint = edge->constraint();
            if (is_shared_parameter(constraint))
                shared_parameters_.push_back(edge);
            else if (constraint.edge_p_node())
                held_parameters_.push_back(edge);
            else if (!constraint.is(d_type::profile_tie) && !constraint.is(d_type::equal_radius) &&
                     !constraint.is(d_type::curve_parameter))
                placing_.push_back(edge);
        }
    }

    resolution_level run() {
        switch (placing_.size()) {
        case 0: return waiting;
        case 1: return of_one(*placing_[0]);
        case 2: return of_two(*placing_[0], *placing_[1]);
        case 3: return of_three(*placing_[0], *placing_[1], *placing_[2]);
        // Four placing constraints can give by_key whether or not grade is set; five or more are
        // ruled out.
        case 4: return any_far_end_is_solvable() ? by_key : waiting;
        default: return unresolvable;
        }
    }

private:
    bool any_far_end_is_solvable() const {
        return std::any_of(placing_.begin(), placing_.end(),
                           [](half_edge* edge) { return far_end_is_solvable(*edge); });
    }

    // Without this node's constraints a shared parameter has at most one owner left, or a held one waits.
    bool parameters_can_follow() const {
        // Counts the owners that do not end at this node. With three owners, two of them at this
        // node, one is left and the value can follow it; with two left elsewhere it is still
        // shared between them.
        for (const half_edge* edge : shared_parameters_) {
            int elsewhere = 0;
            for (const half_edge& owner : owners_of_shared_value(edge->constraint()).attached())
                elsewhere += !owner.constraint().other_end(node_);
            if (elsewhere <= 1) return true;
        }
        return std::any_of(held_parameters_.begin(), held_parameters_.end(), [](half_edge* edge) {
            return !edge->constraint().edge_p_node()->curve().is_resolved();
        });
    }

    resolution_level of_one(half_edge& edge) {
        d_node& constraint = edge.constraint();
        if (constraint.is(d_type::control_point)) return waiting;
        // A line that has nothing but a non-angular constraint to another line is ruled out even
        // without grade.
        if (node_.is_line() && edge.far_node().is_line() && !constraint.is_angular()) return unresolvable;
        if (!grade_) return waiting;
        if (any_source_is_solvable(edge)) return preferred;
        if (!node_.is_offset_node()) {
            // A constraint with as many rows as the node has freedoms, such as 2 for a node with
            // 2, places it outright.
            if (constraint.configuration() == node_.freedom_count) return immediate;
        } else if (is_solvable(node_.offset_root_node().containing_set_or_self())) {
            return preferred;
        }
        return parameters_can_follow() ? preferred : waiting;
    }

    // Tells whether the constraints have the radius to determine as well, which picks the test
    // that pair_degenerate uses. The circle of a rigid cluster counts only if
    // free_circle_cluster_test agrees.
    bool sizes_circle() {
        if (!circle_radius_open(node_) || node_.code == solve_code::split_part) return false;
        return node_.code != solve_code::rigid_cluster || free_circle_cluster_test(node_, node_.reason);
    }

    bool pair_degenerate(half_edge& a, half_edge& b) {
        if (node_.is_line()) return line_pair_degenerate(a, b);
        if (!is_point_or_circle(node_.kind())) return false;
        return sizes_circle() ? sized_circle_pair_degenerate(node_, a, b) : position_pair_degenerate(a, b);
    }

    bool needs_a_choice(const half_edge& a, const half_edge& b) const {
        if (has_unknown_value(a.constraint()) || has_unknown_value(b.constraint())) return true;
        if (!shared_parameters_.empty() || !held_parameters_.empty()) return true;
        if (node_.code == solve_code::rigid_cluster && circle_radius_open(node_)) return true;
        return node_.is_circle() && ((is_circle_end_fixed(a, node_) && touches_on_far_side(node_, b)) ||
                                     (is_circle_end_fixed(b, node_) && touches_on_far_side(node_, a)));
    }

    resolution_level of_two(half_edge& a, half_edge& b) {
        // The order is binding: a degenerate pair is ruled out even without grade, and what needs
        // a choice goes to by_key before any link between the far ends is searched for.
        if (pair_degenerate(a, b)) return unresolvable;
        if (!grade_) return waiting;
        if (needs_a_choice(a, b)) return by_key;
        if (measures_distance(a.constraint()) && measures_distance(b.constraint()))
            return of_two_distances(a, b);

        // One point gives the centre and the other, a member of a set, a place on the rim, so that
        // centre and radius are both determined.
        const auto centred_through_set_member = [](const half_edge& centre, const half_edge& rim) {
            return centre.constraint().is(d_type::concentric) && rim.constraint().is(d_type::coincident) &&
                   centre.far_node().is_point() && rim.far_node().is_point() && rim.far_node().parent_set();
        };
        if (node_.is_circle() && (centred_through_set_member(a, b) || centred_through_set_member(b, a)))
            return immediate;
        if (any_source_is_solvable(a) || any_source_is_solvable(b)) return by_arrangement(a, b, false);
        const bool middle_at_distance =
            (a.constraint().is(d_type::midpoint_centre) && measures_distance(b.constraint())) ||
            (b.constraint().is(d_type::midpoint_centre) && measures_distance(a.constraint()));
        // A midpoint with a distance waits when its free sources are anchored, and goes by key
        // when they are not.
        return middle_at_distance && !sources_anchored(a, b) ? by_key : waiting;
    }

    resolution_level of_two_distances(half_edge& a, half_edge& b) {
        // Held far ends keep their distance; what links them matters then only to a point on both.
        if (!far_ends_held(a, b) || lies_on_both(node_, a, b)) {
            // The links tell a point of tangency; otherwise they matter only where the anchoring of the far
            // ends does not keep their distance.
            const far_end_link link(a, b, nullptr, link_search::fewer_constraints,
                                    lies_on_both(node_, a, b) ? links_wanted::all
                                                              : links_wanted::for_distance);
            if (is_point_of_tangency(node_, a, b, link)) return waiting;
            if (!link.keeps_distance()) return by_arrangement(a, b, !link.links.empty());
        }
        if (node_.is_point() && a.far_node().is_ellipse() && b.far_node().is_ellipse()) return by_key;
        return any_far_end_is_solvable() ? by_key : waiting;
    }

    // A construction that has one solution goes before one that has two.
    resolution_level by_arrangement(const half_edge& a, const half_edge& b, bool far_ends_linked) const {
        // Two far lines come out as preferred, but for a point on unlinked lines the crossing
        // itself has to be looked at first.
        if (a.far_node().is_line() && b.far_node().is_line())
            return node_.is_point() && !far_ends_linked ? crossing_lines_level(a.far_node(), b.far_node())
                                                        : preferred;
        const d_node &first = a.constraint(), &second = b.constraint();
        const bool through_two_points = node_.is_line() && first.is(d_type::coincident) &&
                                        second.is(d_type::coincident) && same_cluster(a.node(), b.node());
        // Two points give one line, whereas a point at given distances from two others has two
        // places, where the circles cross, and goes by key.
        return through_two_points || first.is_angular() || second.is_angular() ? preferred : by_key;
    }

    bool triple_repeats_itself(const std::array<half_edge*, 3>& edges) const {
        int same_positions = 0, on_centre = 0;
        // The pairs are 0-1, 1-2 and 2-0, so each edge comes first in one pair and on_centre
        // counts it once.
        for (std::size_t i = 0; i < 3; ++i) {
            const half_edge &a = *edges[i], &b = *edges[(i + 1) % 3];
            on_centre += is_circle_end_fixed(a, node_);
            if (!far_ends_at_one_position(a, b)) continue;
            ++same_positions;
            // One pair of rim constraints that touch on the same side is enough; failing that, all
            // three have to share a position or fix the centre.
            if (!is_circle_end_fixed(a, node_) && !is_circle_end_fixed(b, node_) && !contacts_differ(a, b))
                return true;
        }
        return same_positions == 3 || on_centre == 3;
    }

    // Each two of the far ends are both held, or are joined by a constraint.
    static bool far_ends_rigid(const std::array<half_edge*, 3>& edges) {
        for (std::size_t i = 0; i < 3; ++i) {
            const half_edge &a = *edges[i], &b = *edges[(i + 1) % 3];
            if (a.far_node().is_held_geometry() && b.far_node().is_held_geometry()) continue;
            if (!component_link(a.far_node_or_set(), b.far_node_or_set(), false)) return false;
        }
        return true;
    }

    resolution_level of_three(half_edge& a, half_edge& b, half_edge& c) {
        if (node_.is_ellipse()) return grade_ && any_far_end_is_solvable() ? by_key : waiting;
        // What is neither ellipse, point nor circle, a line for one, cannot take three placing
        // constraints.
        if (!is_point_or_circle(node_.kind())) return unresolvable;
        if (triple_repeats_itself({&a, &b, &c}) || three_constraints_degenerate(node_, a, b, c))
            return unresolvable;
        if (!grade_) return waiting;
        // The node waits only when no far end is solvable and the three are rigid among
        // themselves.
        return any_far_end_is_solvable() || !far_ends_rigid({&a, &b, &c}) ? by_key : waiting;
    }

    g_node& node_;
    bool grade_;
    // The count of these alone picks the analysis in run; the two lists below bear on whether
    // parameters can follow and whether a pair needs a choice.
    small_vector<half_edge*, 6> placing_;
    small_vector<half_edge*, 4> shared_parameters_;
    small_vector<half_edge*, 4> held_parameters_;
};

} // namespace

resolution_level node_case_analysis(g_node& node, const edge_stack& edges, bool grade) {
    return case_analysis(node, edges, grade).run();
}

} // namespace rkn
