// Turns the way in which a node can be placed into how soon it should be.

#include "cascade/match/mirror_queries.h"
#include "geometry/internal_geometry.h"
#include "graph/class_ids.h"
#include "graph/edge_walk.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "graph/queries/configuration_tests.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/structure_node.h"
#include "resolution/member_subproblem.h"
#include "resolution/order/case_analysis.h"
#include "resolution/order/classification_record.h"
#include "resolution/order/far_ends.h"
#include "resolution/resolve.h"
#include "resolution/solvability/image_recogniser.h"
#include "resolution/solvability/solvability_memo.h"

#include <algorithm>

namespace rkn {
namespace {

using enum resolution_level;

// The class of the mirror image of a line's direction, or of a location; 0 when it is not known.
int mirrored_class(int id, bool direction, g_node& axis) {
    // A line parallel to the axis keeps its own direction class, sign included: with axis class 7,
    // an id of -7 comes back as -7.
    if (direction && std::abs(axis.direction_id()) == std::abs(id)) return id;
    for (const half_edge* edge : active_edges(axis, d_type::symmetry_axis)) {
        const structure_node& symmetry = *edge->constraint().structure();
        // Direction classes and location classes are separate, so a symmetry between members of
        // the other kind says nothing about this id.
        if (symmetry.first().is_line() != direction) continue;
        const int first = kind_class_id(symmetry.first()), second = kind_class_id(symmetry.second());
        // The sign carries over to the partner: if the pair has classes 4 and -9, then 4 gives -9
        // and -4 gives 9. The next test does the same from the second member back to the first.
        if (std::abs(first) == std::abs(id)) return first == id ? second : -second;
        if (std::abs(second) == std::abs(id)) return second == id ? first : -first;
    }
    if (direction) return 0;
    // A point that lies on the axis is its own mirror image, so a location known to be on it keeps
    // its class.
    for (const half_edge* edge : active_edges(axis, d_type::coincident))
        if (edge->far_node().is_point() && edge->far_node().location_id() == id) return id;
    return 0;
}

// The class of what the steps make of the geometry. A linear pattern keeps directions.
int class_after_steps(const g_node& geometry, const edge_stack& steps) {
    int id = kind_class_id(geometry);
    for (const half_edge* step : steps) {
        // Once the class is unknown no later step can restore it, so 0 is passed on as the answer.
        if (id == 0) break;
        if (step->constraint().is(d_type::symmetry_member))
            id = mirrored_class(id, geometry.is_line(), *step->constraint().symmetry_axis());
        else if (!geometry.is_line())
            id = 0;
    }
    return id;
}

bool same_shape(const g_node& a, const g_node& b) { return a.geometry().shape() == b.geometry().shape(); }

// Grades a mirror pair that is placed as one unit. run() dispatches on how many constraints place
// the two members together, and the helpers view each constraint through its source, the geometry
// it measures from. The outcome depends on whether the sources are independent, whether any of
// them is solvable, and whether the constraints fix the pair.
class mirror_level {
public:
    explicit mirror_level(g_node& node)
        : node_(node), pair_(node, false), axis_(*pair_.member->constraint().symmetry_axis()) {}

    resolution_level run() {
        if (!pair_.partner_is_constrained) return unresolvable;
        switch (pair_.placing.size()) {
        // One placing constraint is graded only by whether its source or the axis is solvable.
        case 1: return any_source_is_solvable() ? preferred : waiting;
        case 2: return of_two(*pair_.placing[0], *pair_.placing[1]);
        case 3:
            // Three constraints that determine the pair still wait when every source and the axis
            // are held but none of them is solvable. One source that is not held is enough to let
            // the key decide.
            return three_determine_pair() && (any_source_is_solvable() || !all_sources_held()) ? by_key
                                                                                               : waiting;
        default: return waiting;
        }
    }

private:
    // A constraint between the two members measures from the axis.
    g_node& source(const half_edge& edge) const {
        return &edge.far_node() == pair_.partner ? axis_ : edge.far_node();
    }

    bool any_source_is_solvable() const {
        // The test is made on the set that contains a source, if there is one, because a member of
        // a set has no level of its own: update_solvability answers unresolvable for it.
        for (const half_edge* edge : pair_.placing)
            if (is_solvable(source(*edge).containing_set_or_self())) return true;
        return is_solvable(axis_.containing_set_or_self());
    }

    bool all_sources_held() const {
        return axis_.is_held_geometry() &&
               std::all_of(pair_.placing.begin(), pair_.placing.end(),
                           [&](half_edge* edge) { return source(*edge).is_held_geometry(); });
    }

    // Seen from one member, the two constraints lead to one position or one direction.
    bool sources_agree(const half_edge& a, const half_edge& b) const {
        g_node &first = source(a), &second = source(b);
        // Both constraints act on the same member, or on members in one cluster, so their sources
        // can be compared directly. Otherwise one source has to be mirrored before it can be
        // compared with the other.
        if (&a.node() == &b.node() || same_cluster(a.node(), b.node()))
            return same_position_by_ids(first, second);
        if (!same_shape(first, second)) return false;
        if (symmetric_about(first, second, axis_)) return true;
        const int id = kind_class_id(first);
        // An unknown class is 0 and must not count as agreement, since an unknown mirror image is
        // 0 as well.
        return id != 0 && mirrored_class(id, first.is_line(), axis_) == kind_class_id(second);
    }

    resolution_level of_two(const half_edge& a, const half_edge& b) const {
        const d_node &first = a.constraint(), &second = b.constraint();
        const bool to_lines = source(a).is_line() && source(b).is_line();
        // Agreement is required when a line is placed from two lines, and forbidden in every other
        // case. A point whose two sources agree is therefore unresolvable, and so is a line whose
        // two source lines do not agree.
        if (sources_agree(a, b) != (to_lines && node_.is_line())) return unresolvable;
        // This comes before the tests on distances and solvable sources, so a missing value leads
        // to by_key whatever the sources are.
        if (has_unknown_value(first) || has_unknown_value(second)) return by_key;

        const bool incidences = first.is(d_type::coincident) && second.is(d_type::coincident);
        if (measures_distance(first) && measures_distance(second)) {
            // A point on both looks for a tangent among the links.
            const far_end_link link(a, b, &axis_, link_search::fewer_constraints,
                                    node_.is_point() && incidences ? links_wanted::all
                                                                   : links_wanted::for_distance);
            if (node_.is_point()) {
                if (incidences && link.given_link() && link.given_link()->is(d_type::tangent)) return waiting;
                // For a point placed from two lines, the possible oblique crossing is settled
                // before the link is asked whether it keeps a distance.
                if (to_lines && may_cross_obliquely(source(a), source(b))) return by_key;
            }
            // Two distances whose link does not keep a distance fall through to the final choice
            // without any test for a solvable source; all other combinations have passed that test
            // by then.
            if (link.keeps_distance()) return any_source_is_solvable() ? preferred : waiting;
        } else if (!any_source_is_solvable()) {
            return waiting;
        }
        const bool through_two_points = node_.is_line() && incidences && same_cluster(a.node(), b.node());
        return to_lines || through_two_points || first.is_angular() || second.is_angular() ? preferred
                                                                                           : by_key;
    }

    bool may_cross_obliquely(const g_node& a, const g_node& b) const {
        // Unknown directions and a line compared with itself give no evidence of a crossing.
        // Beyond these, the answer is false only when the two lines are opposite and the first
        // also runs along the axis.
        if (&a == &b || a.direction_id() == 0 || b.direction_id() == 0 || axis_.direction_id() == 0)
            return false;
        return !opposite_direction_id(a, b) || !same_or_opposite_direction_id(a, axis_);
    }

    bool three_determine_pair() const {
        const edge_stack& edges = pair_.placing;
        // The three sources of a circle must be pairwise different, because two that agree would
        // place it only once.
        if (node_.is_circle())
            return !sources_agree(*edges[0], *edges[1]) && !sources_agree(*edges[0], *edges[2]) &&
                   !sources_agree(*edges[1], *edges[2]);
        const auto squared = std::count_if(edges.begin(), edges.end(), [](const half_edge* edge) {
            return edge->constraint().is(d_type::parallel) || edge->constraint().is(d_type::perpendicular);
        });
        // A line needs exactly two parallel or perpendicular constraints, must itself run in the
        // direction of the axis, and needs one constraint that is not angular. Any shape other
        // than a circle or a line ends here with false.
        return node_.is_line() && squared == 2 && same_direction_id(node_, axis_) &&
               any_constraint(edges, [](const d_node& constraint) { return !constraint.is_angular(); });
    }

    g_node& node_;
    mirror_pair_edges pair_;
    // Bound through pair_ in the constructor, so it has to stay declared after pair_.
    g_node& axis_;
};

// Held, or made identical to a held point by coincidences that are no longer attached there.
bool is_anchored_point(g_node& point) {
    if (point.is_held_geometry()) return true;
    node_set seen;
    seen.set(point);
    for (edge_walk walk(point.all_edges()); const half_edge* edge = walk.next();) {
        // Follows only bundled constraints whose partner edge is not attached. Marking each far
        // node as seen in the same test keeps the walk finite on loops of coincidences.
        if (!edge->constraint().bundle || edge->partner().is_attached() || !seen.set(edge->far_node()))
            continue;
        if (edge->far_node().is_held_geometry()) return true;
        walk.descend(edge->far_node().all_edges());
    }
    return false;
}

resolution_level chain_level(g_node& node) {
    const chain_edges chain(node, node.reason);
    // A chain can be placed only when exactly two constraints lead out of it. The first is taken
    // as the one at its end and the second as the one at its start.
    if (chain.leaving.size() != 2) return unresolvable;
    const half_edge &at_end = *chain.leaving[0], &at_start = *chain.leaving[1];
    g_node &first = at_start.node(), &last = at_end.node();
    if (related_by_ids(first, last, node.reason)) return unresolvable;
    if (first.is_point() && (is_anchored_point(first) || is_anchored_point(last))) return unresolvable;

    const g_node &from = at_end.far_node(), &to = at_start.far_node();
    if (same_shape(from, to)) {
        // Carries the class of the geometry beyond the end through the steps, so that it can be
        // compared with the geometry beyond the start. A class lost on the way is 0 and counts as
        // no agreement.
        const int carried = class_after_steps(from, chain.steps);
        const bool agree = carried != 0 && carried == kind_class_id(to);
        // The same rule as for two constraints on a mirror pair: a chain of lines between two
        // lines needs matching directions, while for other members a match makes the chain
        // unresolvable.
        if (agree != (first.is_line() && to.is_line())) return unresolvable;
        // Points between two geometries of one shape need no solvable far end, unlike the cases
        // that reach the last line.
        if (first.is_point()) return by_key;
    }
    return far_end_is_solvable(at_start) || far_end_is_solvable(at_end) ? by_key : waiting;
}

resolution_level split_centre_level(const g_node& circle) {
    // One solvable geometry coincident with the circle is enough; with none the centre waits and
    // is not refused.
    for (const half_edge& edge : circle.attached_edges())
        if (edge.constraint().is(d_type::coincident) && is_solvable(edge.far_node())) return preferred;
    return waiting;
}

resolution_level subproblem_level(g_node& node, bool grade) {
    const std::optional<double> key =
        member_subproblem(node).conditioning(node.code == solve_code::split_subproblem);
    if (!key) return unresolvable;
    // The key is stored even when no grade is asked for, and only the level differs then. Without
    // a key the old priority stays and the node is unresolvable.
    node.priority = *key;
    return grade ? by_key : waiting;
}

resolution_level level_of_code(g_node& node, const edge_stack& edges, bool grade) {
    switch (node.code) {
    case solve_code::none: return unresolvable;
    // Only a circle goes on to case analysis here; a split part of another shape waits.
    case solve_code::split_part: return node.is_circle() ? node_case_analysis(node, edges, grade) : waiting;
    case solve_code::split_centre: return split_centre_level(node);
    case solve_code::split_ellipse_part:
    case solve_code::dependent_curve:
    case solve_code::condition_replay: return waiting;
    case solve_code::mirror_pair: return mirror_level(node).run();
    case solve_code::step_chain:
    case solve_code::step_chain_of_circles: return chain_level(node);
    case solve_code::split_subproblem:
    case solve_code::subproblem: return subproblem_level(node, grade);
    default: return node_case_analysis(node, edges, grade);
    }
}

bool may_gain_by_relaxing(solve_code code) {
    return code == solve_code::none || code == solve_code::subproblem || code == solve_code::split_subproblem;
}

} // namespace

resolution_level g_node::update_solvability(g_node** representative, bool grade, bool may_relax) {
    // Returns before the code, the flags or the priority is touched, so a node inside a set keeps
    // its previous code.
    if (parent_set()) return unresolvable;
    edge_stack edges;
    code = solvability(representative, &edges, grade);
    // The node's resolution asks for its own answer, and lets centres split (`grade` is passed for that), so
    // only such an answer can serve it.
    if (!representative && grade && code != solve_code::none) keep_classification(*this, code, edges);
    flags.relaxed_parameters = false;
    // The level belongs to the representative when one was asked for and a code was found. The
    // code is copied to it because level_of_code and the functions below it read the code from the
    // node they are given.
    g_node& subject = representative && code != solve_code::none ? **representative : *this;
    subject.code = code;

    resolution_level found = level_of_code(subject, edges, grade);
    if (found == unresolvable && may_relax && may_gain_by_relaxing(code) &&
        relax_curve_parameters(*this, true)) {
        const solvability_memo_pause relaxed; // until the relaxation is undone
        // Passing false for may_relax limits the recursion to one level. The inner call also
        // clears relaxed_parameters, so the flag can be set only after it has returned.
        found = update_solvability(representative, grade, false);
        // Undone whether or not the relaxed attempt succeeded. The pause ends with the block, so
        // no memo is active until the graph has its constraints back.
        undo_curve_parameter_relaxation(*this);
        forget_classification(); // the answer kept was the relaxed graph's
        flags.relaxed_parameters = found != unresolvable;
    }
    return found;
}

bool is_level_zero_not_centre(g_node& node) {
    g_node* representative = &node;
    // The call has to come first, because it writes the code that the second operand reads. With
    // grade false a subproblem that has a key reports waiting, so it counts here too.
    return node.update_solvability(&representative, false, true) == waiting &&
           node.code != solve_code::split_centre;
}

} // namespace rkn
