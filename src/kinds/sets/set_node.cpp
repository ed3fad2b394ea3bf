#include "kinds/sets/set_node.h"

#include "geometry/internal_geometry.h"
#include "graph/component_walk.h"
#include "graph/enquiries.h"
#include "graph/node_links.h"
#include "graph/queries/collections.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/sets/set_ties.h"
#include "partition/partition.h"

#include <algorithm>

namespace rkn {

set_g_node::set_g_node(node_list& list, std::unique_ptr<internal_geometry> geometry)
    : g_node(list, std::move(geometry)) {
    add_class(class_tag);
    set_member_list(&members);
}

void set_g_node::unlink() {
    while (!dependants.attached.empty()) {
        g_node& member = *dependants.attached.back();
        release_node(member);
        if (member.dependants.set == this) leave_set(member);
    }
    members.move_all(list());
    g_node::unlink();
}

void set_g_node::reset_internal_geometry() {
    // An offset of a proxy is erased with that proxy.
    for (g_node& member : members)
        if (const g_node& root = member.offset_root_node(); &root != &member && root.is_internal())
            member.move_to(owner_partition()->unknown_list);
    for (g_node* member : members.snapshot()) {
        if (member->is(geometry_kind::circle_variant)) member->set_kind(geometry_kind::circle);
        member->reset_internal_geometry();
    }
    recount_fixed_members();
    g_node::reset_internal_geometry();
}

// A copy goes, and its original comes back to the set that the original belongs to. One that no set of the
// host names is this set's own where the engine made it, or put it in this set that the engine made; the
// host's geometry that a copy stood for in a set of the host's, as a spline's control point that the set
// does not list, was never the set's, and stays where it is. So too where a split merged that copy back and
// handed the geometry the copy's place in the set: the place was for that solve, and kept, it would make the
// geometry a member at the next evaluation.
void set_g_node::restore_originals() {
    for (const g_node* proxy : members.snapshot()) {
        if (!proxy->stands_in()) continue;
        g_node& original = proxy->original_node();
        if (g_node* set = original.dependants.set)
            original.move_to_end_of(*set->member_list());
        else if (is_internal() || original.is_internal())
            original.move_to_end_of(members);
        if (proxy->fixity == fixed_state::frozen && original.fixity == fixed_state::free)
            original.set_fixity(fixed_state::frozen);
    }
    if (is_internal()) return;
    bool handed_back = false;
    for (g_node* member : members.snapshot())
        if (!member->stands_in() && !member->is_internal() && !member->dependants.set) {
            member->move_to(owner_partition()->unknown_list);
            handed_back = true;
        }
    if (handed_back) recount_fixed_members();
}

void set_g_node::use_original_control_points() {
    for (g_node& member : members) member.use_original_control_points();
}

void set_g_node::recount_fixed_members() {
    fixed_member_count = frozen_member_count = 0;
    single_fixed_member = nullptr;
    for (g_node& member : members) {
        frozen_member_count += member.is_frozen_geometry();
        if (member.is_fixed_geometry()) single_fixed_member = ++fixed_member_count == 1 ? &member : nullptr;
    }
}

bool set_g_node::is_fixed_or_frozen() const {
    return fixed_level() != fixed_state::free || held_by_fixed_members();
}

bool set_g_node::has_single_anchor() const {
    if (single_anchor_) return *single_anchor_;
    int anchors = 0;
    for (const g_node& member : members) {
        const bool pins = member.is_fixed_geometry() && !is_fixed_geometry();
        if ((pins || has_live_constraint(member)) && ++anchors > 1) break;
    }
    return anchors == 1;
}

void set_g_node::cache_single_anchor() {
    clear_single_anchor_cache();
    single_anchor_ = has_single_anchor();
}

void set_g_node::set_members_status(node_status s) {
    for (g_node& member : members) member.set_status(s);
}

void set_g_node::pass_status_to_members() {
    g_node_status passed = public_status.current;
    if (is_held_geometry()) {
        if (!is(node_status::unresolved) && !is(node_status::not_changed)) return;
        passed = is(node_status::unresolved) ? G_OVER_DEFINED : G_NOT_CHANGED;
    }
    if (passed == G_WELL_DEFINED || passed == G_UNDER_DEFINED) return;
    for (g_node& member : members) {
        member.lower_public_status(passed);
        if (member.proxied_node()) member.original_node().lower_public_status(passed);
    }
}

// The set is compared where it takes its first member: its members, not the origin of its numbers, are what
// its motion places. They are placed through its transform, and so no finer than the rounding that it leaves.
void set_g_node::classify_definedness(bool widen) {
    const g_node* first = members.first();
    const vec2 pivot = first ? first->geometry().generic_point(coords::base) : vec2{};
    classify_definedness_about(widen, pivot, 0.0);
    const double rounding = transform_rounding(geometry(), pivot);
    for (g_node& member : members) {
        if (member.member_list())
            member.classify_definedness(widen);
        else
            member.classify_definedness_about(widen, {}, rounding);
    }
}

void set_g_node::refresh_geometry(bool flag, bool with_constraints, bool with_parent_sets) {
    for (g_node& member : members) member.refresh_geometry(flag, with_constraints, false);
    g_node::refresh_geometry(flag, with_constraints, false);
    if (flag || !with_parent_sets) return;
    node_stack sets;
    collect_set_objects(*this, sets);
    for (g_node* set : sets.oldest_first())
        if (set != this) set->refresh_geometry(false, with_constraints, false);
}

void set_g_node::set_drag_level(int new_level, g_node* origin) {
    if (is_fixed_geometry() || origin == this || (level != no_level && level <= new_level)) return;
    level = new_level;
    set_level_distance(0);
    for (g_node& member : members) member.set_drag_level(new_level, origin ? origin : this);
}

void set_g_node::plan_walk(walk_plan& plan) {
    g_node::plan_walk(plan);
    for (g_node& member : members) plan.enter(member);
}

void set_g_node::collect_related_geometry(related_nodes& found) {
    for (g_node* member : dependants.attached)
        if (!member->is_parameter_like()) found.add(*member);
}

} // namespace rkn
