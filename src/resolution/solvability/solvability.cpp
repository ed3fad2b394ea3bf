// Whether a node can be placed from the nodes at the far ends of its attached constraints, and how. This is
// logic over counts and class ids; it changes nothing in the graph.

#include "curves/measure/dependence.h"
#include "graph/class_ids.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/node_predicates.h"
#include "kinds/offsets/offset_tree.h"
#include "partition/counts.h"
#include "resolution/apply_solution.h"
#include "resolution/cluster_recogniser.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/condition_replay_node.h"
#include "resolution/member_subproblem.h"
#include "resolution/solvability/freedom_count.h"
#include "resolution/solvability/image_recogniser.h"
#include "resolution/solvability/solvability_memo.h"

#include <cassert>
#include <utility>

namespace rkn {
namespace {

using enum solve_code;

// Simple geometry whose constraints all have given values is either placed in closed form or not at all.
solve_code solvability_by_subproblem(g_node& node, bool has_unknown_values) {
    if (!has_unknown_values && !node.is(geometry_kind::chain)) {
        if (!node.is_ellipse() && !node.is_parametric_or_spline()) return none;
        if (constrained_freedoms(node) > freedoms(node.kind())) return none;
    }
    return member_subproblem(node).balance();
}

bool waits_for_scalable_set(const g_node& node) {
    d_node* relation = governing_set_relation(node);
    return relation && !relation->relation()->governing_scalable_set()->is_resolved();
}

bool tied_to_curve_length(const g_node& node) {
    if (is_curve_node(node)) return false;
    for (const half_edge& edge : node.attached_edges()) {
        const d_node& constraint = edge.constraint();
        if (!constraint.retired || !is_shared_parameter(constraint)) continue;
        stack<p_node*> related;
        collect_related_p_nodes(*constraint.valued_p_node(), related, true);
        for (const p_node* parameter : related)
            if (parameter->constraint().is(d_type::curve_length)) return true;
    }
    return false;
}

// No radius is claimed twice, nor by a dimension that an inequality bounds.
bool radius_sources_consistent(const g_node& node, const freedom_count& count) {
    if (node.is(geometry_kind::circle_variant)) return count.radius_claims() == 0;
    if (!node.is_circle()) return true;
    if (count.radius_claims() > 1) return false;
    return count.radius_dimensions == 0 || !node.radius_edges.first()->holder().bounded_by_inequality;
}

// A circle whose radius is free has closed forms for few of its contacts with curves.
solve_code circle_solvability(const g_node& circle, const freedom_count& count) {
    if (count.radius_claims() > 0 || count.equations < 2) return closed_form;
    int curves = 0, curve_contacts = 0, point_contacts = 0;
    for (const half_edge& edge : circle.attached_edges()) {
        const d_node& constraint = edge.constraint();
        if (constraint.is(d_type::curve_parameter)) continue;
        const bool distance = constraint.is(d_type::distance);
        if (is_curve_node(edge.far_node())) {
            ++curves;
            curve_contacts += distance || constraint.is(d_type::tangent);
        } else if (edge.far_node().is_point()) {
            point_contacts += distance || constraint.is(d_type::coincident);
        }
    }
    switch (circle.incident.attached_count()) {
    case 2: return curves <= 1 ? closed_form : subproblem;
    case 3: return curves == 0 || (point_contacts == 2 && curve_contacts == 1) ? closed_form : subproblem;
    default: return closed_form;
    }
}

// Each pair of equal distances puts the point on the line midway between its two far ends.
bool held_by_two_equal_pairs(const edge_stack& edges) {
    if (edges.size() != 4 || any_constraint(edges, [](const d_node& c) { return !c.value_link(); }))
        return false;
    const auto pairs = match_pairs_of_four({edges[0], edges[1], edges[2], edges[3]});
    if (!pairs) return false;
    const auto end = [&](std::size_t i) -> const g_node& { return (*pairs)[i]->far_node(); };
    const edge_ring& first = owners_of_shared_value((*pairs)[0]->constraint());
    const edge_ring& second = owners_of_shared_value((*pairs)[2]->constraint());
    if (&first == &second || first.attached_count() != 2 || second.attached_count() != 2) return false;
    if (end(0).kind() != end(1).kind() || end(2).kind() != end(3).kind()) return false;
    return !(same_position_by_ids(end(0), end(2)) && same_position_by_ids(end(1), end(3))) &&
           !(same_position_by_ids(end(0), end(3)) && same_position_by_ids(end(1), end(2)));
}

[[maybe_unused]] edge_stack attached_edge_stack(const g_node& node) {
    edge_stack edges;
    for (half_edge& edge : node.attached_edges()) edges.push(&edge);
    return edges;
}

// The analysis of a node that is free and waits for nothing.
class free_node_analysis {
public:
    // Unless the caller keeps the stack, the edges are stacked only for a test that reads them, and the
    // values of a ring that keeps its plain equal radii aside are read from the rest.
    free_node_analysis(g_node& node, g_node** representative, edge_stack& edges, bool edges_kept)
        : node_(node), representative_(representative), edges_(edges), edges_kept_(edges_kept), count_(node) {
        if (edges_kept || !edges.empty()) {
            stack_edges();
            return;
        }
        unstacked_ = true;
        if (is_point_or_circle(node.kind())) besides_ = node.incident.attached_besides_equal_radii();
    }

    solve_code run(bool may_split_centre) {
        if (count_.drives || count_.unresolvable) return none;
        if (node_.flags.chain_interior) return closed_form;
        if (count_.drivers > 0 && node_.is_point())
            return node_.incident.attached_count() == 1 ? closed_form : none;
        if (node_.has_offsets()) {
            if (depends_on_fixed_node(node_)) return none;
            if (any_offset_unresolved(node_)) return as_part_of_something();
        }

        const parameter_edge_count& foreign = count_.foreign_parameters;
        if (count_.bounded || (foreign.shared > 0 && foreign.all > foreign.shared)) return none;
        if (node_.is_ellipse()) {
            const std::optional<solve_code> code = ellipse_solvability(node_);
            return code ? *code : solvability_by_subproblem(node_, false);
        }
        if (node_.is_parametric_or_spline()) return of_curve();
        if (count_.own_parameters.all > 0) return none;
        return of_simple_geometry(may_split_centre);
    }

    // The answer was the same with a representative as without one: no step that may take another node as
    // the representative was asked.
    bool decided_alone() const { return !asked_for_representative_; }

private:
    void stack_edges() {
        for (half_edge& edge : node_.attached_edges()) edges_.push(&edge);
    }

    edge_stack& stacked() {
        if (std::exchange(unstacked_, false)) stack_edges();
        besides_ = nullptr;
        return edges_;
    }

    // The stack for the cluster search to fill with the constraints that leave the cluster. The search reads
    // none of it before it fills it, so the ring is stacked only for a caller that keeps the stack.
    edge_stack& for_cluster_search() {
        if (edges_kept_) return stacked();
        unstacked_ = false;
        besides_ = nullptr;
        return edges_;
    }

    // Equal radii have neither variables nor shared values, so those that are kept aside change nothing here.
    bool values_are_shared() {
        const bool shared = has_shared_variable_or_unknown(besides_ ? *besides_ : stacked());
        assert(!besides_ || shared == has_shared_variable_or_unknown(attached_edge_stack(node_)));
        return shared;
    }

    solve_code fallback() {
        asked_for_representative_ = true;
        const solve_code code = mirror_or_chain_candidate(node_, representative_);
        return code != none ? code : solvability_by_subproblem(node_, count_.unknown_values > 0);
    }

    solve_code as_part_of_something() {
        asked_for_representative_ = true;
        return cluster_candidate(node_, representative_, for_cluster_search()) ? rigid_cluster : fallback();
    }

    solve_code split_unless_values_are_shared() { return values_are_shared() ? fallback() : split_part; }

    bool is_over_constrained() const {
        return count_.equations + count_.angular + count_.radius_claims() > count_.total ||
               count_.angular > count_.orientation || count_.radius_claims() > count_.radius ||
               (node_.is_circle() && count_.centre_equations > count_.position());
    }

    bool is_dependent_pair() {
        const bool position_only =
            node_.is_circle() ? !circle_radius_open(node_) : node_.is_point() || node_.is_line();
        const edge_stack& edges = stacked();
        return position_only && edges.size() == 2 && constraints_are_dependent(*edges[0], *edges[1]);
    }

    solve_code of_simple_geometry(bool may_split_centre) {
        if (!radius_sources_consistent(node_, count_)) {
            const bool placeable = count_.equations >= 1 && count_.equations <= count_.position();
            return placeable ? split_unless_values_are_shared() : as_part_of_something();
        }
        if (count_.angular > count_.orientation && count_.equations == count_.position() &&
            node_.move().direction_open)
            return split_unless_values_are_shared();

        if (!is_over_constrained()) {
            if (count_.unknown_values > 0 && values_are_shared()) return fallback();
            if (!is_dependent_pair())
                return node_.is_circle() ? circle_solvability(node_, count_) : closed_form;
        }
        if (node_.is_circle() && may_split_centre && count_.total == 3 &&
            count_.equations - count_.centre_equations == count_.radius - count_.radius_claims())
            return split_centre;
        if (node_.is_point() && count_.equations == 4 && held_by_two_equal_pairs(stacked()))
            return closed_form;
        return as_part_of_something();
    }

    solve_code of_curve() {
        const int own = count_.own_parameters.all, foreign = count_.foreign_parameters.all;
        if (count_.drivers > 0) {
            const bool otherwise_free = own + foreign + count_.angular + count_.equations == 0;
            return otherwise_free && structure_resolved(node_) ? dependent_curve : none;
        }
        if (own >= 2 || foreign >= 2) return none;

        const bool turns_with_line = own == 1 && count_.own_parameter_meets_line;
        if (count_.angular > count_.orientation) {
            if (count_.equations == 1 && !turns_with_line) return split_part;
        } else if (own == 1 && count_.equations == 1) {
            if (count_.angular == 0 || !turns_with_line) return closed_form;
        } else {
            const bool identical =
                count_.equations == 3 && stacked().size() == 1 && !is_dependent_curve(node_);
            return count_.equations < 2 || identical ? closed_form : fallback();
        }
        return count_.unknown_values > 0 ? fallback() : none;
    }

    g_node& node_;
    g_node** representative_;
    edge_stack& edges_;
    bool edges_kept_;
    bool unstacked_ = false;              // the ring is still to be stacked, for a test that reads it
    const edge_stack* besides_ = nullptr; // while set, the values are read from these
    freedom_count count_;
    bool asked_for_representative_ = false;
};

// Which of the kinds that few sketches hold the current partition may hold. Outside a partition every kind
// may be there. Geometry is counted before the resolution asks, and a constraint when it is activated, so a
// zero here is never stale.
struct rare_kinds {
    rare_kinds() {
        const partition_counts* counts = partition_scope::counts_or_null();
        splines = !counts || counts->splines > 0;
        curve_lengths = !counts || counts->curve_lengths > 0;
        profiles = !counts || counts->profiles > 0;
    }
    bool splines, curve_lengths, profiles;
};

void compare_with_fresh_answer(g_node& node, const edge_stack& edges, const answer_alone& shared) {
    edge_stack fresh = edges, served = edges;
    const solve_code code = free_node_analysis(node, nullptr, fresh, true).run(true);
    for (half_edge& edge : node.attached_edges()) served.push(&edge);
    bool same = code == shared.code && node.reason == shared.reason && fresh.size() == served.size();
    for (int i = 0; same && i < fresh.size(); ++i) same = fresh[i] == served[i];
    ++answers_alone.check->served;
    answers_alone.check->differing += !same;
}

} // namespace

solve_code g_node::solvability(g_node** representative, edge_stack* edges, bool may_split_centre) {
    // Asked of nearly every node, and most partitions hold none of the kinds that the first tests look for:
    // where the counts say so, those tests are not asked.
    const rare_kinds present;
    if (present.profiles && has_idle_profile_companion(*this)) return none;
    reason = cluster_relation::none;
    if (g_node* set = parent_set()) return set->solvability(representative);
    // A copy shows the shape of its source, so a shape that is still to be computed is solved first. Rigid
    // geometry must not wait: either side of a split may be the one that can take up the relation.
    if (is_parametric_or_spline() && is_dependent_curve(*this))
        for (const g_node* proxy : sub_nodes())
            if (!proxy->is_resolved()) return none;
    if (representative) *representative = this;

    edge_stack own_edges;
    if (!edges) edges = &own_edges;
    if (present.splines && condition_replay_candidate(*this, representative, *edges))
        return solve_code::condition_replay;
    if (has_attached_terms(*this)) return member_subproblem(*this).balance();
    if (has_spline_condition_constraint(*this) ||
        (present.curve_lengths && has_curve_length_constraint(*this)))
        return solvability_by_subproblem(*this, false);
    if (is(node_status::not_resolvable) || waits_for_scalable_set(*this)) return none;

    if (is_held_geometry()) {
        const bool nothing_to_solve = constrained_freedoms(*this) < 1 && !tied_to_curve_length(*this);
        return nothing_to_solve && !any_offset_unresolved(*this) ? closed_form : none;
    }

    const bool edges_kept = edges != &own_edges;
    if (representative) {
        free_node_analysis analysis(*this, representative, *edges, edges_kept);
        const solve_code code = analysis.run(may_split_centre);
        if (analysis.decided_alone() && may_split_centre && answers_alone.on)
            answers_alone.asked = {this, graph_revision, code, reason};
        return code;
    }
    if (const answer_alone* offered =
            edges_kept && may_split_centre ? answers_alone.offered.take(*this) : nullptr) {
        if (answers_alone.check) compare_with_fresh_answer(*this, *edges, *offered);
        for (half_edge& edge : attached_edges()) edges->push(&edge);
        reason = offered->reason;
        remember_solvability(*this, may_split_centre, {offered->code, reason, true});
        return offered->code;
    }
    // A caller that keeps the edges wants them filled. An analysis that took no other node as a possible
    // representative only stacks the ring, so its answer is handed on with the ring; no caller reads the
    // edges of a node that cannot be solved; any other answer is computed again.
    if (const auto known = recall_solvability(*this, may_split_centre);
        known && (!edges_kept || known->decided_alone || known->code == none)) {
        if (edges_kept && known->decided_alone)
            for (half_edge& edge : attached_edges()) edges->push(&edge);
        reason = known->reason;
        return known->code;
    }
    free_node_analysis analysis(*this, nullptr, *edges, edges_kept);
    const solve_code code = analysis.run(may_split_centre);
    remember_solvability(*this, may_split_centre, {code, reason, analysis.decided_alone()});
    return code;
}

} // namespace rkn
