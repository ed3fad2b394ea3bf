#include "graph/walks/status_visitors.h"

#include "geometry/relations/identity_tests.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/constraints/kinds/shared_value.h"
#include "graph/g_node_update.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "resolution/proxy/internal_unknown.h"

namespace rkn {
namespace {

// A constraint that is out of the graph, but by which something was placed all the same.
bool works_while_detached(const d_node& constraint) {
    const auto holds = [&](const g_node& end) {
        return end.resolving_node && end.resolving_node->holds_constraint(constraint);
    };
    return constraint.value_link() || constraint.is(d_type::equal_distance) ||
           constraint.is(d_type::equal_parameter) || holds(constraint.first()) || holds(constraint.second());
}

bool passes_failure_on(const half_edge& edge, bool strict) {
    return !edge.both_detached() || (!strict && works_while_detached(edge.constraint()));
}

bool has_own_status(const g_node& placed) {
    const internal_node_kind family = placed.resolving_kind();
    return family != internal_node_kind::none && family != internal_node_kind::kept_subproblem;
}

// Whether the curve is built from the node.
bool is_driver_of(const g_node& curve, const g_node& node) {
    return std::ranges::any_of(curve.all_edges(), [&](const half_edge& edge) {
        const d_node& constraint = edge.constraint();
        return constraint.is_dependence() && &constraint.first() == &curve && &constraint.second() == &node;
    });
}

// A curve that nothing holds but the geometry it is built from (its dependences, and what the engine itself
// ties between the curve and its drivers, as an end control point lying on it) takes whatever shape that
// geometry gives it. Where one of its drivers stays where it was, the curve is built again from where they
// all end, so a failure does not pass through it to the others.
bool follows_its_drivers_anywhere(const d_node& constraint) {
    if (!constraint.is_dependence()) return false;
    const g_node& curve = constraint.first();
    if (curve.parent_set() || curve.is_fixed_or_frozen()) return false;
    return std::ranges::all_of(curve.all_edges(), [&](const half_edge& edge) {
        const d_node& held_by = edge.constraint();
        if (held_by.is_dependence()) return &held_by.first() == &curve;
        return !held_by.application_pointer() && is_driver_of(curve, edge.far_node());
    });
}

// Held where it is as its set sees it: a frozen member of a free set moves with the set, so a walk goes on
// through it to the set and the rest of its body.
bool stays_put(const g_node& node) { return !node.is_parameter_like() && node.is_fixed_or_frozen(); }

// A copy hands its status to the node it stands for, so a walk that leaves the copy where it was must leave
// that node where it was too. The flag marks the copy that its split marker has carried onto the node, but
// the marker carries every copy of that copy's cluster along with it.
bool stands_for_its_source(const g_node& proxy) {
    return proxy.proxy_flag() || proxy.is_a(node_class::member_proxy);
}

// A member of a rigid set that stays put is one body with it: the set holds it where its fixed members are,
// and a fixed member that the host moved took the body there. A scalable set that its fixed members keep in
// place may still have been scaled by the pass about where they meet, and its members go back as free
// geometry does.
bool held_with_its_set(const g_node& member) {
    const g_node* set = member.parent_set();
    return set && !set->is(geometry_kind::scalable_set) && stays_put(*set);
}

half_edge* giver_of(const half_edge& entry) {
    return static_cast<internal_unknown&>(entry.node()).single_owner();
}

// Whether the coincidence that a zero added between the ends of this length still stands in the graph. One
// that the plan set aside, because other constraints place the ends, placed nothing.
bool joined_in_the_plan(const d_node& length) {
    for (const half_edge& edge : length.first().all_edges()) {
        const d_node& join = edge.constraint();
        if (&join == &length || &edge.far_node() != &length.second() || edge.both_detached()) continue;
        if (is_internal_constraint(join) && (join.is(d_type::coincident) || join.is(d_type::identical)))
            return true;
    }
    return false;
}

// The length that showed the zero still shows it where the walk leaves its ends if they coincide and have
// not moved in the pass; then what was joined for the zero was joined rightly. Ends that moved are judged
// by where they were, which is not known here, so the zero is taken as gone.
bool zero_holds_where_left(const d_node& witness) {
    for (const g_node* end : {&witness.first(), &witness.second()})
        if (end->is_parameter_like() || !end->mode_transform_negligible()) return false;
    return point_coincides_with_g(witness.first().geometry(), witness.second().geometry());
}

} // namespace

void followed_length_unknowns::see(const g_node& node) {
    const g_node* set = node.is(geometry_kind::scalable_set) ? &node : node.parent_set();
    if (!set || !set->is(geometry_kind::scalable_set) || node.mode_transform_negligible()) return;
    moved_sets_.insert(set);
}

bool followed_length_unknowns::enter(const half_edge& arrived_by) {
    const d_node* length = arrived_by.holder().as_d_node();
    const bool by_witness = length &&
                            static_cast<const internal_unknown&>(arrived_by.node()).zero_witness == length &&
                            !zero_holds_where_left(*length);
    if (by_witness) zero_by_witness_.insert(&arrived_by.node());
    const g_node* set = length ? length->first().home_set() : nullptr;
    if (!set || set != length->second().home_set() || !set->is(geometry_kind::scalable_set))
        return by_witness;
    if (!moved_sets_.contains(set) && giver_of(arrived_by) != &arrived_by) return by_witness;
    entered_.insert(&arrived_by.node());
    return true;
}

bool followed_length_unknowns::follows(const half_edge& entry) const {
    if (entered_.contains(&entry.node())) return true;
    d_node* length = entry.holder().as_d_node();
    const shared_value_d_node* shared = length ? length->shared_value() : nullptr;
    return shared && shared->ends_joined_as_zero && zero_by_witness_.contains(&entry.node()) &&
           joined_in_the_plan(*shared);
}

bool status_propagate_visitor::visit_node(g_node& node) {
    if (node.is_variable()) node.classify_not_consistent(code_);
    return true;
}

bool status_propagate_visitor::visit_e_node(e_node& equation) {
    equation.lower_status(code_);
    return true;
}

bool status_propagate_visitor::accept_constraint(half_edge& edge) {
    d_node& constraint = edge.constraint();
    if (edge.is_detached())
        return constraint.relation() && constraint.relation()->active && !edge.both_detached();
    constraint.lower_status(code_);
    return true;
}

bool status_propagate_visitor::accept_second_edge(half_edge& edge) {
    if (edge.is_attached()) edge.holder().lower_status(code_);
    return edge.is_attached();
}

g_node* status_propagate_visitor::node_behind_constraint(half_edge& edge) {
    return edge.is_attached() ? &edge.constraint().relation()->next_relation->first() : nullptr;
}

bool status_propagate_visitor::accept_resolving_node(g_node& placed) {
    const bool cluster = placed.resolving_kind() == internal_node_kind::rigid_cluster;
    if (cluster) placed.resolving_node->lower_status(code_);
    return cluster;
}

bool status_propagate_visitor::enter_internal_unknown(half_edge& arrived_by) {
    const half_edge* giver = giver_of(arrived_by);
    if (!giver || giver == &arrived_by) return false;
    arrived_by.node().lower_status(code_);
    return true;
}

bool status_propagate_visitor::follow_unknown_entry(half_edge& entry) { return giver_of(entry) == &entry; }

void parameter_walk_visitor::leave_unchanged(g_node& node) {
    if (deferred_) deferred_->set(node);
    node.set_not_changed(!deferred_);
}

bool parameter_walk_visitor::visit_node(g_node& node) {
    followed_lengths_.see(node);
    leave_unchanged(node);
    if (move_back_ && node.under_defined.current > 0) node.under_defined.current = 0;
    return !stays_put(node);
}

bool parameter_walk_visitor::visit_e_node(e_node& equation) {
    equation.lower_status(node_status::not_changed);
    return true;
}

bool parameter_walk_visitor::accept_constraint(half_edge& edge) {
    if (!passes_failure_on(edge, strict_) || follows_its_drivers_anywhere(edge.constraint())) return false;
    edge.holder().lower_status(node_status::not_changed);
    return true;
}

bool parameter_walk_visitor::accept_proxied_node(g_node& proxy) { return stands_for_its_source(proxy); }

g_node* parameter_walk_visitor::node_behind_constraint(half_edge& edge) {
    const d_node& other_side = *edge.constraint().relation()->next_relation;
    return walk_through_same_parent_set(other_side) ? &other_side.first() : nullptr;
}

bool parameter_walk_visitor::accept_resolving_node(g_node& placed) {
    if (has_own_status(placed)) leave_unchanged(*placed.resolving_node);
    return false;
}

bool parameter_walk_visitor::accept_list_constraint(r_node& radius) { return !radius.is_first_of_carrier(); }

bool parameter_walk_visitor::enter_internal_unknown(half_edge& arrived_by) {
    arrived_by.node().lower_status(node_status::not_changed);
    followed_lengths_.enter(arrived_by);
    return true;
}

void put_back_if_marked(g_node& node, traversal_mark& mark) {
    if (!mark.is_set(node)) return;
    if (carried_by_a_dragged_set(node) || in_a_scalable_set_carried_by_its_member(node))
        put_back(node);
    else if (!node.is_fixed_or_frozen() && !held_with_its_set(node))
        node.refresh_mode_transform(true);
    mark.clear(node);
}

void walk_back_from_second_pair(const d_node& constraint) {
    g_node* third = constraint.third_end();
    if (!third) return;
    g_node* fourth = constraint.fourth_end();
    third->walk_parameters(true, fourth, fourth != nullptr, nullptr);
}

void refresh_marked_visitor::refresh(g_node& node) { put_back_if_marked(node, deferred_); }

bool refresh_marked_visitor::visit_node(g_node& node) {
    followed_lengths_.see(node);
    refresh(node);
    return !stays_put(node);
}

bool refresh_marked_visitor::accept_proxied_node(g_node& proxy) { return stands_for_its_source(proxy); }

bool refresh_marked_visitor::accept_constraint(half_edge& edge) { return passes_failure_on(edge, false); }

bool refresh_marked_visitor::accept_resolving_node(g_node& placed) {
    if (has_own_status(placed)) refresh(*placed.resolving_node);
    return false;
}

bool status_reset_visitor::visit_node(g_node& node) {
    if (node.is_resolved() || (reference_ && same_geometry_by_ids(node, *reference_))) return false;
    if (node.status() < node_status::not_consistent_dimensions) return true;
    node.set_status(node_status::non_algebraic);
    if (move_back_) node.refresh_mode_transform(true);
    for (half_edge& edge : node.radius_edges.attached()) edge.holder().set_status(node_status::non_algebraic);
    return true;
}

bool status_reset_visitor::accept_constraint(half_edge& edge) {
    if (edge.both_detached() || edge.far_node().is_resolved()) return false;
    if (edge.holder().status() >= node_status::not_consistent_dimensions)
        edge.holder().set_status(node_status::non_algebraic);
    return true;
}

} // namespace rkn
