// Solving one node of the plan: its radii, then its position, then what the host and its neighbours must
// know.

#include "resolution/apply_solution.h"

#include "curves/measure/dependence.h"
#include "foundation/scoped_value.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/kinds.h"
#include "graph/analysis/rigid_motion.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/r_node.h"
#include "graph/walks/relation_regions.h"
#include "host/context.h"
#include "kinds/patterns/member_edges.h"
#include "kinds/patterns/pattern_node.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_refresh.h"
#include "numeric/subproblem.h"
#include "partition/partition.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/structure_node.h"
#include "resolution/proxy/split_marker.h"

#include <algorithm>

namespace rkn {
namespace {

// The trial pass placed the node, so if what it is placed from has kept its shape the dimensions are to
// blame.
node_status radius_failure(g_node& node) {
    node_stack known;
    if (in_trial_mode() || !node.flags.solved_in_trial || !component_search(node, known))
        return node_status::not_consistent_unknown;
    return moved_rigidly(known) ? node_status::not_consistent_dimensions : node_status::not_consistent_other;
}

mode_result apply_ellipse_radii(g_node& ellipse) {
    mode_result result = mode_result::full;
    std::optional<double> major, minor;
    for (const half_edge& edge : ellipse.radius_edges.attached()) {
        r_node& radius = edge.constraint<r_node>();
        std::optional<double>& wanted = radius.is(d_type::major_radius) ? major : minor;
        if (wanted) return mode_result::failed;
        wanted = radius.target_value().value_or(0);
        if (std::abs(*wanted) < res_linear()) radius.set_status(radius_failure(ellipse));
        result = std::min(result, radius.variable_mode());
    }
    if (major) ellipse.geometry().set_ellipse_major_radius(*major, true);
    if (minor) ellipse.geometry().set_ellipse_minor_radius(*minor, true);
    return result;
}

// The circle's only radius record, or else its only radius of its own: a link to a radius carrier gives way
// to that.
r_node* sizing_radius(const g_node& circle) {
    if (!circle.may_have_radius_edges_or_terms()) return nullptr;
    if (circle.radius_edges.attached_count() == 1) return &circle.radius_edges.first()->constraint<r_node>();
    r_node* own = nullptr;
    for (const half_edge& edge : circle.radius_edges.attached()) {
        r_node& radius = edge.constraint<r_node>();
        if (radius.walk_through()) continue;
        if (own) return nullptr;
        own = &radius;
    }
    return own;
}

mode_result apply_circle_radius(g_node& circle, r_node& radius) {
    if (!radius.is_resolved()) return mode_result::full;
    const std::optional<double> wanted = radius.target_value();
    if (!wanted || !is_beyond_resolution(circle.geometry(), *wanted)) {
        radius.set_status(radius_failure(circle));
        return mode_result::failed;
    }
    circle.geometry().set_circle_radius(*wanted, true);
    return radius.variable_mode();
}

void mark_over_defined(std::initializer_list<graph_element*> elements) {
    for (graph_element* element : elements) element->lower_status(node_status::over_defined);
}

// A line takes its direction from its proxy and its position from another line. They can disagree only when
// the direction is over defined. A tie that the engine made itself, as between the members that leave a set
// together or between a stand-in and the fixed member it stands for, over defines nothing: marked over
// defined there, the tie would take the blame while the pass went on, and the line would stay where the
// solve left it, away from the set's direction, with the constraints that turned it reported solved. The
// line is placed from its tie instead, and a disagreement is found as a failure of that placement.
bool line_pair_consistent(g_node& line) {
    half_edge *position = line.incident.first(), *tie = &*std::next(line.attached_edges().begin());
    if (!tie->constraint().is(d_type::parallel)) std::swap(position, tie);
    g_node& proxy = tie->far_node();
    if (!tie->constraint().is(d_type::parallel) || proxy.proxy_source() != &line) return true;

    d_node& constraint = position->constraint();
    if (is_line_line_constraint(constraint)) {
        if (is_internal_constraint(constraint) ||
            directions_parallel(position->far_node().geometry(), proxy.geometry()))
            return true;
        mark_over_defined({&line, &position->far_node(), &constraint, &tie->constraint()});
        return false;
    }
    g_node* partner = constraint.is(d_type::pattern_member) ? structure_partner_of_end(*position) : nullptr;
    if (!partner || status_is_failed(proxy.status()) || status_is_defined(proxy.status())) return true;
    const auto& edges = constraint.structure()->edges();
    mark_over_defined({&line, partner, &tie->constraint(), edges[0], edges[1], edges[2]});
    return false;
}

bool can_be_solved(g_node& node, solve_request request) {
    request.check_only = true;
    return node.apply_solution(request);
}

// Whether the node could be placed if it did not have to keep the length.
bool solvable_without(g_node& node, d_node& relation, const solve_request& request) {
    const node_status status = relation.status();
    const bool first = relation.first_edge().is_attached(), second = relation.second_edge().is_attached();
    relation.detach_halves();
    const bool solvable = can_be_solved(node, request);
    if (first) relation.first_edge().attach();
    if (second) relation.second_edge().attach();
    relation.set_status(status);
    return solvable;
}

// The set can be scaled, so the length within it goes only as far towards its value as the node can follow.
bool scale_to_fit(g_node& node, relation_d_node& relation, const solve_request& request) {
    constexpr int most_halvings = 30;
    constexpr double relative_tolerance = 1e-5;
    if (!node.flags.changed) {
        relation.set_status_and_detach(node_status::pruned);
        return node.apply_solution(request);
    }
    if (!solvable_without(node, relation, request)) return false;

    double bad = relation.current_value();
    double good = relation.measured_value({.use_hint = true}).value_or(bad);
    const double tolerance = std::abs(bad) * relative_tolerance;
    const scoped_value stepping(relation.stepping, true);
    for (int i = 0; i < most_halvings && std::abs(good - bad) > tolerance; ++i) {
        relation.trial_value = (good + bad) / 2;
        (can_be_solved(node, request) ? good : bad) = relation.trial_value;
    }
    relation.trial_value = good;
    return node.apply_solution(request);
}

bool driver_has_changed(const g_node& node) {
    return find_attached_edge(node, [&](const d_node& constraint) {
        return constraint.is_dependence() && &constraint.first() == &node &&
               constraint.second().flags.changed;
    });
}

void mark_changes(g_node& node, const transform& before) {
    if (node.is_parametric_or_spline()) current_partition().value_state = changed_values::all_affected;
    if (node.is_point() && current_counts().splines > 0) {
        for (const half_edge& edge : node.attached_edges()) {
            auto* spline = node_cast<spline_g_node>(edge.far_node());
            if (spline && edge.constraint().is(d_type::coincident) && spline->condition_index(node))
                spline_mark_condition_nodes_changed(*spline);
        }
    }
    if (!before.is_negligible() || !node.geometry().mode_transform().is_negligible() || node.is_internal() ||
        driver_has_changed(node))
        node.mark_changed();
}

// Whether the pass in progress has placed the node already.
bool placed_in_this_pass(const g_node& node) {
    const partition* part = node.owner_partition();
    return part && part->solved_mark && part->solved_mark->is_set(node);
}

// A pattern that this pass has placed already took its centre from its members, and a node placed after it
// was placed from it. Measuring the step puts the pattern's record back to where the pass began but for the
// step, and the centre is put back where the placement moved it.
// A pattern that the pass has not placed may still have been moved in it, carried with its members as a
// split brings a piece onto the geometry it was cut from; a node placed from it has been placed where it
// stands now. Put back, the pattern would leave that node, and whatever carries the piece on from the node
// would carry the pattern as far again: the step is measured where the pattern and its members stand, and
// the pattern stays there.
// A pattern without a pair of members, as one placed from its reference alone, has nothing to measure: its
// step stays the one that the analysis chose.
void measure_step_in_place(circular_pattern_node& pattern, bool placed_from_it) {
    if (member_pairs(pattern).empty()) return;
    if (!placed_in_this_pass(pattern)) return pattern.compute_pattern_step_in_pass(placed_from_it);
    transform placed = pattern.geometry().mode_transform();
    pattern.compute_pattern_step_in_pass(false);
    placed.offset0 = pattern.geometry().mode_transform().offset0;
    pattern.geometry().set_mode_transform(placed);
}

// A circular pattern that is placed from this node, or that this node is placed from, learns its step from
// where the node now is.
void update_pattern_step(const g_node& node) {
    for (const half_edge& edge : node.all_edges()) {
        auto* pattern = node_cast<circular_pattern_node>(edge.far_node());
        if (pattern && !edge.both_attached() && !pattern->step_known())
            return measure_step_in_place(*pattern, edge.is_attached());
    }
}

// A set that stays where it was in this pass: a failure has put it back, or the pass has left it unplaced and
// unmoved. A set that a split still to land places is not left unplaced: it goes where the split puts it.
bool stays_where_it_was(const g_node& set) {
    return set.is(node_status::not_changed) ||
           (status_is_unresolved(set.status()) && set.geometry().mode_transform().is_negligible() &&
            !placed_by_a_split_still_to_land(set));
}

// A control point of a spline that a set holds is held by that set as well, and goes where the set goes.
bool defines_a_spline_of_a_set_that_stays(const g_node& point) {
    if (!point.is_point()) return false;
    return std::ranges::any_of(point.dependants.attached, [&](const g_node* spline) {
        const g_node* set = spline->is(geometry_kind::spline) ? spline->parent_set() : nullptr;
        return set && set != point.parent_set() && stays_where_it_was(*set);
    });
}

// A control point that another set holds is a copy in the set of its spline, tied to it as the same point:
// once a failure has put that other set back, the copy cannot move without parting from it, nor the set.
bool copies_a_control_point_of_a_set_put_back(const g_node& set) {
    return std::ranges::any_of(*set.member_list(), [&](const g_node& member) {
        const auto* spline = node_cast<spline_g_node>(&member);
        if (!spline) return false;
        for (int i = 0; i < spline->control_point_count(); ++i) {
            const g_node* copy = spline->control_point_node(i);
            if (!copy || !copy->stands_in()) continue;
            const g_node* other = copy->original_node().parent_set();
            if (other && other != &set && other->is(node_status::not_changed)) return true;
        }
        return false;
    });
}

} // namespace

bool left_a_set_not_changed(const g_node& node) {
    const g_node* set = node.set_left_for_the_solve();
    if (set && set->member_list() &&
        (set->is(node_status::not_changed) || copies_a_control_point_of_a_set_put_back(*set)))
        return true;
    return defines_a_spline_of_a_set_that_stays(node);
}

bool g_node::apply_solution(const solve_request& request) {
    if (!request.check_only) notify_constraints();
    if (!is_resolved() || orientation == no_orientation || (is_held_geometry() && !is_dependent_curve(*this)))
        return true;
    // A member that left its set for the solve is one body with it, as a control point is with the set of its
    // spline: once a failure earlier in this pass has put the set back and reported it not changed, the
    // member stays where it was too.
    if (left_a_set_not_changed(*this)) {
        if (!request.check_only) set_not_changed(true);
        return true;
    }
    if (is_line() && incident.attached_count() == 2 && !line_pair_consistent(*this)) {
        if (request.mark_changed) current_partition().value_state = changed_values::all_affected;
        return true;
    }

    // Only a change that is to be marked needs to know where the node was.
    const bool marking = request.mark_changed && !request.check_only;
    const transform before = marking ? geometry().mode_transform() : transform{};
    const mode_result radius_result = apply_own_dimension();
    const mode_result result = recompose(request.move);
    if (request.check_only) return result != mode_result::failed;
    if (result == mode_result::failed) {
        if (in_trial_mode()) current_statistics().add(counter::n_jig_compute_fails);
        d_node* relation = governing_set_relation(*this);
        if (relation && !relation->relation()->stepping)
            return scale_to_fit(*this, *relation->relation(), request);
    }
    set_mode_value(result);
    if (result == mode_result::failed) return false;

    demote_resolved();
    if (radius_result == mode_result::failed)
        set_status(radius_failure(*this));
    else if (marking)
        mark_changes(*this, before);
    if (current_counts().patterned > 0) update_pattern_step(*this);
    return true;
}

mode_result g_node::apply_own_dimension() {
    if (is_ellipse()) return apply_ellipse_radii(*this);
    if (!is(geometry_kind::circle)) return mode_result::full;
    r_node* radius = sizing_radius(*this);
    return radius ? apply_circle_radius(*this, *radius) : mode_result::full;
}

void g_node::demote_resolved() {
    if (!is_resolved()) return;
    set_status(node_status::under_defined);
    // While no parameter node lives, no constraint holds one.
    if (p_node::live_count() > 0) set_incident_p_node_statuses(*this, node_status::under_defined);
}

void g_node::notify_constraints() {
    // Only the kinds that hold an `unknown_owned_count` attach anything with their unknown.
    if (unknown_owned_count::live() == 0) return;
    for (const half_edge& edge : attached_edges()) edge.constraint().attach_unknown();
}

void g_node::reevaluate_dependants(bool) {
    for (const half_edge& edge : attached_edges())
        if (edge.constraint().is_dependence()) owner_partition()->node_stack.push(&edge.far_node());
}

bool node_reevaluate(g_node& node, bool deep, bool undo, const subproblem* solved) {
    const scoped_value regenerating(current_context->regeneration_suspended, true);
    partition& p = *node.owner_partition();
    node.reevaluate_dependants(true);
    const bool rebuilt = node.regenerate(deep, undo);
    p.node_stack.clear();
    if (!rebuilt) return false;

    reset_node_tree_transforms(node, true);
    if (deep && p.step_index < 2 && !node.geometry().as_spline())
        reload_help_positions_around(node.original_node(), solved);
    return true;
}

void reset_node_tree_transforms(g_node& node, bool recurse) {
    node_set seen;
    node_stack pending;
    pending.push(&node);
    while (!pending.empty()) {
        g_node* next = pending.pop();
        if (!next || !seen.set(*next)) continue;
        next->geometry().reset_transforms_and_buffers();
        if (!recurse) return;
        pending.push(next->proxied_node());
        for (g_node* proxy : next->sub_nodes()) pending.push(proxy);
    }
}

void reload_help_positions_around(g_node& node, const subproblem* solving) {
    node_stack pending;
    pending.push(&node);
    while (!pending.empty()) {
        const g_node& next = *pending.pop();
        for (const half_edge& edge : next.all_edges()) {
            d_node& constraint = edge.constraint();
            if (constraint.data() && !(solving && subproblem_has_entry(*solving, constraint)))
                constraint.data()->reload_curve_help_positions(!in_trial_mode());
        }
        for (g_node* proxy : next.sub_nodes()) pending.push(proxy);
    }
}

d_node* governing_set_relation(const g_node& node) {
    if (current_counts().scalable_sets == 0) return nullptr;
    const half_edge* edge = find_attached_edge(node, [](d_node& constraint) {
        return constraint.relation() && constraint.relation()->governing_scalable_set();
    });
    return edge ? &edge->constraint() : nullptr;
}

d_node* scalable_set_relation(const g_node& member, bool detached_too) {
    if (!in_scalable_set(member)) return nullptr;
    const auto gives_length = [](const d_node& constraint) {
        return constraint.walk_through() && constraint.ends_in_same_set() &&
               (constraint.is(d_type::distance) || constraint.is(d_type::relative_position));
    };
    if (!detached_too) {
        const half_edge* edge = find_attached_edge(member, gives_length);
        return edge ? &edge->constraint() : nullptr;
    }
    for (half_edge& edge : member.all_edges())
        if (gives_length(edge.constraint())) return &edge.constraint();
    return nullptr;
}

} // namespace rkn
