/*
 * Couples measurements between pairs of geometries through a ring of constraints, where
 * next_relation leads from member to member and back to the start. carrier() chooses the member to
 * measure, and the value, the sign record and the mode are read from it. Members become inactive
 * as they are released; when a single active one remains, it is pruned, and its unresolved ends
 * can be queued for another visit.
 */
#include "graph/constraints/kinds/relation.h"

#include "curves/measure/relation_values.h"
#include "curves/pairs/pair_problem.h"
#include "graph/component_walk.h"
#include "graph/walks/search_visitors.h"
#include "resolution/resolve.h"

#include <algorithm>

namespace rkn {
namespace {

// A node that has not been placed does not count against the relation.
mode_result placed_result(const g_node& node) {
    return node.current_mode_word() == mode_result::failed ? mode_result::full : node.current_mode_word();
}

bool stays_put(const g_node& line) { return line.is_fixed_geometry() && !line.is_moved(); }

void rejoin(g_node& proxy, g_node& original) {
    if (&proxy == &original) return;
    // The original joins the proxy's set before the merge, while the proxy can still be asked for
    // it.
    if (g_node* set = proxy.parent_set()) original.move_to(*set->member_list());
    proxy.merge_into(original);
}

// A set that a drag translates keeps its size: a length between its members is then kept like any other.
bool takes_any_size(const g_node* set) {
    return set && set->is(geometry_kind::scalable_set) && !set->is_translated();
}

} // namespace

relation_d_node::relation_d_node(d_type type, g_node& first, g_node& second, constraint_ring& owner)
    : d_node(type, first, second, owner) {}

// Puts `member` directly behind this one: A, B becomes A, C, B. Its previous link is overwritten,
// so it must not belong to another ring.
void relation_d_node::link_after(relation_d_node& member) {
    member.next_relation = next_relation;
    next_relation = &member;
}

void relation_d_node::unlink() {
    // The links run one way, so the predecessor is found by going round. This ends only if the
    // ring is closed; a lone member finds itself.
    relation_d_node* before = this;
    while (before->next_relation != this) before = before->next_relation;
    before->next_relation = next_relation;
    d_node::unlink();
}

// Looks at this member and the next only; callers must cope with null when both are inactive.
relation_d_node* relation_d_node::carrier() {
    return active ? this : next_relation->active ? next_relation : nullptr;
}

// Null for no active member and also for two or more.
relation_d_node* relation_d_node::only_active_member() {
    relation_d_node* found = active ? this : nullptr;
    for (relation_d_node* member = next_relation; member != this; member = member->next_relation) {
        if (!member->active) continue;
        if (found) return nullptr;
        found = member;
    }
    return found;
}

bool relation_d_node::closure() {
    if (!is(d_type::perpendicular) || !first().is_line() || !second().is_line()) return false;
    if (stays_put(first()) && stays_put(second())) return true;
    // Both lines of this pair are marked beforehand, which keeps the walk from passing through
    // them: the other pair must be connected by a route of its own.
    rigid_target_visitor search(next_relation->second());
    search.mark().set(first());
    search.mark().set(second());
    visit_component(next_relation->first(), search);
    return search.found;
}

// Scaling a set leaves its angles alone, so only distances and relative positions can be governed
// by one. Both measured ends must lie in that same set.
g_node* relation_d_node::governing_scalable_set() {
    const relation_d_node* measured = carrier();
    if (!measured || !(is(d_type::distance) || is(d_type::relative_position))) return nullptr;
    g_node* set = measured->first().parent_set();
    return set && set == measured->second().parent_set() && takes_any_size(set) ? set : nullptr;
}

bool relation_d_node::links_to_scalable_set() const {
    if (!is(d_type::distance) && !is(d_type::relative_position)) return false;
    for (const relation_d_node* member = next_relation; member != this; member = member->next_relation) {
        const g_node* set = member->first().parent_set();
        if (set && takes_any_size(set) && set == member->second().parent_set()) return true;
    }
    return false;
}

const relation_d_node* relation_d_node::held_in_a_set() const {
    for (const relation_d_node* member = next_relation; member != this; member = member->next_relation) {
        // Two ends outside any set both give null, which must not pass for a common set.
        const g_node* set = member->first().parent_set();
        if (set && set == member->second().parent_set() && !takes_any_size(set)) return member;
    }
    return nullptr;
}

bool relation_d_node::acts_on_centre(const g_node& node) const { return node.is_circle(); }

void relation_d_node::plan_walk(walk_plan& plan) {
    for (relation_d_node* member = next_relation; member != this; member = member->next_relation) {
        plan.enter(member->first(), &first_edge());
        plan.enter(member->second(), &second_edge());
    }
}

// The qualified call is essential: a virtual one would ask the next member's neighbour in turn and
// go round the ring without end.
bool relation_d_node::ends_in_same_cluster() {
    return d_node::ends_in_same_cluster() || next_relation->d_node::ends_in_same_cluster();
}

std::optional<double> relation_d_node::target_value() {
    // During stepping the trial value takes the place of the measurement, even if no member is
    // active.
    if (stepping) return trial_value;
    const relation_d_node* measured = carrier();
    if (!measured) return std::nullopt;
    return current_relation_value(measure_kind(), measured->first().geometry(),
                                  measured->second().geometry());
}

vec2 relation_d_node::relation_point(bool reversed) {
    // Unlike carrier(), this falls back on the next member whether or not it is active, so there
    // is always an offset.
    const relation_d_node& measured = active ? *this : *next_relation;
    const vec2 offset = generic_point_difference(measured.first().geometry(), measured.second().geometry());
    return reversed ? -offset : offset;
}

dimension_data& relation_d_node::sign_record() {
    relation_d_node* measured = carrier();
    if (!measured) return *data();
    // Without related ends the measured pair is placed first, so that the record is read after
    // placement.
    if (!related_ends) place_by_one_constraint(measured->first_edge());
    return *measured->data();
}

mode_result relation_d_node::variable_mode() {
    const relation_d_node* measured = carrier();
    if (!measured) return mode_result::failed;
    return std::min(placed_result(measured->first()), placed_result(measured->second()));
}

void relation_d_node::release_unknown() {
    // Cleared before counting, so that this member is not found itself. In a ring of two,
    // releasing one leaves the other with nothing to equal, and it is pruned.
    active = false;
    if (relation_d_node* last = only_active_member()) last->set_status_and_detach(node_status::pruned);
}

void relation_d_node::attach_unknown() {
    if (relation_d_node* measured = carrier()) measured->attach_halves();
}

void relation_d_node::detach_if_unknown_owner() {
    if (relation_d_node* measured = carrier()) measured->detach_halves();
}

// Does nothing while two or more members are active; otherwise the last one's ends are queued
// unless already resolved.
void relation_d_node::pass_to_unknown(node_list& revisit) {
    const relation_d_node* last = only_active_member();
    if (!last) return;
    for (g_node* end : {&last->first_edge().node_or_set(), &last->second_edge().node_or_set()})
        if (!end->is_resolved()) end->queue_for_resolution(revisit);
}

void merge_relation_ring(relation_d_node& split) {
    // Taken before any unlinking, since that rewrites next_relation. The ends are rejoined while
    // both members still exist to name them. Only this member and the next are merged, so the ring
    // should hold just two.
    relation_d_node& other = *split.next_relation;
    rejoin(split.first(), other.first());
    rejoin(split.second(), other.second());
    other.unlink();
    split.unlink();
}

} // namespace rkn
