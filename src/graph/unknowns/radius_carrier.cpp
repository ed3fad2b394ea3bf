/*
 * Lets several geometries share one unknown radius. Each internal radius node has two half-edges,
 * one in the ring of its geometry and one in the `members` of the carrier. As geometries are
 * resolved their carrier edges are detached, and when none is attached the carrier can be resolved
 * itself. The member resolved last then supplies the target for the others. Roles set by
 * `decide_driver` override the count of attached members until `forget_driver` clears them.
 */
#include "graph/unknowns/radius_carrier.h"

#include "curves/measure/dimension_values.h"
#include "host/context.h"
#include "partition/partition.h"

#include <algorithm>

namespace rkn {
namespace {

internal_r_node& radius_at(const half_edge& member) { return member.constraint<internal_r_node>(); }

// Internal nodes are skipped, or the link to the carrier would itself count as a dimension.
bool has_own_radius(const g_node& geometry, d_type type) {
    for (half_edge& edge : geometry.radius_edges.attached())
        if (edge.holder().is(type) && !edge.holder().walk_through()) return true;
    return false;
}

// Nothing but the carrier depends on the radius of the circle.
bool held_by_centre_only(const g_node& circle) {
    // A circle without attached edges passes as well.
    return std::all_of(circle.attached_edges().begin(), circle.attached_edges().end(), half_edge_circle_test);
}

// A carrier that none of its members waits for any more can be resolved, and then hands on the radius of the
// member resolved last.
void release_carrier(radius_carrier_node& carrier) {
    if (carrier.members.attached_count() == 0 && carrier.is(node_status::unresolved))
        carrier.move_to_list(carrier.owner_partition()->unknown_list);
}

} // namespace

radius_carrier_node::radius_carrier_node(node_list& list, g_node& of, d_type radius_type, bool in_set)
    : g_node(list, geometry_kind::internal), carried(of), type(radius_type), set_member(in_set) {
    add_class(class_tag);
    set_status(node_status::unresolved);
}

// Erasing a member takes its edge out of the ring, which is what ends the loop.
void radius_carrier_node::unlink() {
    while (!members.empty()) members.first()->holder().unlink();
    g_node::unlink();
}

bool radius_carrier_node::radius_is_known() const {
    if (carried.is_fixed_geometry() || set_member || has_own_radius(carried, type)) return true;
    // Looks one equality away and no further. If A has a radius, B equals A and C equals B, the
    // carrier of B finds it here but the carrier of C does not.
    for (half_edge& end : carried.attached_edges())
        if (end.constraint().is(d_type::equal_radius) && has_own_radius(end.far_node(), type)) return true;
    return false;
}

// The ring must not be empty, as the member is dereferenced.
g_node& radius_carrier_node::giver() const {
    return radius_at(*(is(node_status::unresolved) ? members.first() : members.last())).node();
}

resolution_level radius_carrier_node::update_solvability(g_node** representative, bool, bool) {
    if (representative) *representative = this;
    return members.attached_count() > 0 ? resolution_level::unresolvable : resolution_level::immediate;
}

bool radius_carrier_node::resolve(node_list& resolved, node_list& unknown, constraint_ring&) {
    if (members.attached_count() > 0) return false;
    move_to(resolved);
    serial = owner_partition()->next_resolution_number();
    set_status(node_status::resolved);
    requeue_neighbours(unknown);
    return true;
}

// The carrier has no position to update. It takes over the mode word of the last member, from
// which `variable_mode` tells partial from full.
bool radius_carrier_node::apply_solution(const solve_request&) {
    demote_resolved();
    if (const half_edge* last = members.last()) set_mode_value(radius_at(*last).node().current_mode_word());
    return true;
}

void radius_carrier_node::demote_resolved() {
    if (!in_trial_mode() && is_resolved()) set_status(node_status::under_defined);
}

// ---- The links to the carrier

internal_r_node::internal_r_node(g_node& on, radius_carrier_node& to, radius_ring& owner)
    : r_node(to.type, on, owner), carrier_edge(*this, to.members) {}

radius_carrier_node* internal_r_node::carrier() const {
    return static_cast<radius_carrier_node*>(&carrier_edge.node());
}

// The count includes detached members. With two, erasing the carrier erases both nodes; with
// three, only this one goes. Either way the node is gone on return.
void internal_r_node::remove() {
    if (carrier()->members.total_count() == 2)
        carrier()->unlink();
    else
        unlink();
}

// Without a decided role, each attached member takes a freedom until only one is left. Of three
// members, once two are detached, the third takes none, as its geometry is to give the radius.
bool internal_r_node::removes_freedom() const {
    if (state != role::undecided) return state == role::follows;
    return carrier_edge.is_detached() ? first_half_edge->is_attached()
                                      : carrier()->members.attached_count() != 1;
}

bool internal_r_node::is_known(bool now) const {
    return now ? removes_freedom() : carrier()->radius_is_known();
}

bool internal_r_node::is_first_of_carrier() const { return carrier()->members.first() == &carrier_edge; }

// A circle that nothing else sizes can give the radius; so can the only one that is sized, unless it is
// known.
void internal_r_node::decide_driver() {
    if (!is(d_type::radius)) return;
    stack<internal_r_node*> sized;
    for (half_edge& member : carrier()->members.attached()) {
        internal_r_node& radius = radius_at(member);
        radius.state = held_by_centre_only(radius.node()) ? role::drives : role::follows;
        if (radius.state == role::follows) sized.push(&radius);
    }
    // If two circles are held by their centres only and a third is sized otherwise, the third
    // drives too, unless the radius is known; then it follows.
    if (sized.size() == 1 && !carrier()->radius_is_known()) sized.top()->state = role::drives;
}

void internal_r_node::forget_driver() {
    // Covers detached members too, since one may have been detached after its role was decided.
    for (half_edge& member : carrier()->members.all()) radius_at(member).state = role::undecided;
}

// The member that was resolved last is solved first, and gives the radius.
std::optional<double> internal_r_node::target_value() {
    return radius_dimension_value(type(), carrier()->giver().geometry());
}

mode_result internal_r_node::variable_mode() {
    return carrier()->current_mode_word() == mode_result::partial ? mode_result::partial : mode_result::full;
}

// The carrier edge is detached before the carrier is tested, so the last member to be resolved is
// the one that releases it.
void internal_r_node::resolve_and_detach() {
    carrier_edge.detach();
    r_node::resolve_and_detach();
    release_carrier(*carrier());
}

void internal_r_node::resolve_and_release_variable() {
    carrier_edge.detach();
    r_node::resolve_and_release_variable();
    release_carrier(*carrier());
}

void internal_r_node::set_status_and_release(node_status status) {
    carrier_edge.detach();
    set_status(status);
}

// When one member is left attached it can give the radius, so its geometry is queued. Unlike the
// plain radius, this node detaches nothing.
void internal_r_node::pass_on_unless_resolved(node_list& revisit) {
    const edge_ring& members = carrier()->members;
    if (!carrier()->is_resolved() && members.attached_count() == 1)
        radius_at(*members.first()).notify_ends(revisit);
}

// With one member left, its geometry is queued; with none, the carrier itself is, and this node
// lets go of its geometry. With more, nothing can be decided yet.
void internal_r_node::pass_to_unknown(node_list& revisit) {
    const edge_ring& members = carrier()->members;
    if (members.attached_count() == 1) radius_at(*members.first()).notify_ends(revisit);
    if (members.attached_count() > 0) return;
    carrier()->move_to_list(revisit);
    first_half_edge->detach();
}

bool takes_part_in_subproblem(const r_node& radius) {
    return current_options().solve_all_over_rigid && radius.walk_through();
}

} // namespace rkn
