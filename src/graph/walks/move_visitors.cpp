#include "graph/walks/move_visitors.h"

#include "curves/pairs/moved_copy.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/identity_tests.h"
#include "graph/analysis/rigid_motion.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/g_node_update.h"
#include "kinds/offsets/offset_tree.h"
#include "resolution/proxy/internal_unknown.h"
#include "resolution/proxy/split_marker.h"

#include <algorithm>

namespace rkn {

keyed_walk_visitor::keyed_walk_visitor(const transform& motion, bool keeps_direction, const g_node* pivot,
                                       bool spare_invariant, mode_result quality)
    : motion_(motion), keeps_direction_(keeps_direction), pivot_(pivot),
      translation_(spare_invariant && motion.is_translation(precision::rounding) && motion.cos > 0),
      turns_(!transform{.cos = motion.cos, .sin = motion.sin}.is_translation(precision::rounding) ||
             motion.cos < 0),
      keeps_sizes_(motion.scale_is_one(precision::rounding) && motion.offset0_negligible() &&
                   motion.offset1_negligible()),
      quality_(quality) {}

namespace {

bool belongs_to_a_set(const g_node& node) {
    if (node.parent_set()) return true;
    return node.has_sub_nodes() && std::any_of(node.sub_nodes().begin(), node.sub_nodes().end(),
                                               [](const g_node* proxy) { return proxy->parent_set(); });
}

// A copy in a set that stands for geometry outside it: a member proxy, or, in a rigid set, the stand-in that
// a fixed member leaves in its place while the member itself is solved outside. A scalable set's carry keeps
// such a stand-in on its geometry by itself, or lets it go with the free copy of the geometry it is tied to.
bool set_copy_of_geometry_elsewhere(const g_node& node) {
    const g_node* set = node.parent_set();
    if (!set || !node.stands_in()) return false;
    return node.proxied_node() ||
           (node.is_a(node_class::cluster_proxy) && !set->is(geometry_kind::scalable_set));
}

// A member that has left its set for the solve is one body with the set: where a failure has put back a
// member of the set, or a copy that stands for one (its own copy among them), this one stays with them.
bool left_with_its_set(const g_node& node) {
    const g_node* set = node.set_left_for_the_solve();
    if (!set || !set->member_list()) return false;
    for (const g_node& member : *set->member_list())
        for (const g_node* copy = &member; copy; copy = copy->proxied_node())
            if (left_where_a_failure_put_it(*copy)) return true;
    return false;
}

// Whether a split that the pass has yet to carry binds the copy of a set to `set` itself, as where a piece
// was cut off at the set.
bool bound_to_the_set_by_a_split_to_come(const g_node& copy, const g_node& set) {
    const split_marker* split = copy.binding_split();
    if (!split || split->proxy_flag()) return false;
    for (int i = 0; i < 2; ++i)
        if (split->bound_node_at(i) == &copy && split->proxied_at(i) == &set) return true;
    return false;
}

// Whether each member of the copy of a set stands for a member of `set` itself.
bool holds_only_members_of(const g_node& copy, const g_node& set) {
    if (!copy.member_list()) return false;
    return std::all_of(copy.member_list()->begin(), copy.member_list()->end(),
                       [&](const g_node& member) { return member.original_node().parent_set() == &set; });
}

// Whether the set holds nothing that another set holds too, `copy` aside: no copy of geometry outside it, and
// no member that another set holds through a copy of its own. Carried alone, it takes no other set out of
// shape.
bool shares_nothing_with_another_set(const g_node& set, const g_node& copy) {
    if (!set.member_list()) return false;
    for (const g_node& member : *set.member_list()) {
        if (member.stands_in()) return false;
        if (any_set_holding_a_copy_of(member,
                                      [&](const g_node& other) { return &other != &set && &other != &copy; }))
            return false;
    }
    return true;
}

// A copy of a whole set that stands for its members alone, where a failure left it, holds its piece back as a
// member of a set does, once the set shares anything with another set: the piece hangs on the set there, and
// a walk that leaves the copy behind carries the rest of the piece off it. A set that shares nothing takes no
// other set out of shape, and its split answers for the copy.
bool holds_its_piece_back(const g_node& node) {
    if (belongs_to_a_set(node)) return true;
    const g_node* set = node.member_list() ? node.proxied_node() : nullptr;
    return set && holds_only_members_of(node, *set) && !shares_nothing_with_another_set(*set, node);
}

// So is a node that another set holds through a copy, as the set of a spline holds each of its control
// points, where a failure has put that set back: carried, the node would part from it. The copy of the node's
// own set that a split still to come binds to the set is no other body, but that split does not take it from
// where the failure put it either: where it stands for that set's members alone and the set shares nothing
// with another set, the node may part from it without taking any set out of shape, and the split answers for
// the copy.
bool held_by_a_set_put_back(const g_node& node) {
    return any_set_holding_a_copy_of(node, [&](const g_node& set) {
        if (&set == node.parent_set() || !left_where_a_failure_put_it(set)) return false;
        const g_node* own = node.parent_set();
        return !(own && bound_to_the_set_by_a_split_to_come(set, *own) && holds_only_members_of(set, *own) &&
                 shares_nothing_with_another_set(*own, set));
    });
}

// Geometry outside any set that an internal node places later in the plan, as the body of a rigid cluster,
// has its place there though it is not resolved itself: a carry that took it along now would leave it where
// that node then puts it, apart from what the carry brought with it.
bool placed_later_in_the_plan(const g_node& node) {
    return !node.parent_set() && node.resolving_node && node.resolving_node->is_resolved();
}

// The marker of the split that the edge belongs to, if any: a split ties a member out of its set for the
// solve to the set, and can place the set on it again.
g_node* split_marker_at(const half_edge& edge) {
    const relation_d_node* relation = edge.constraint().relation();
    return relation ? relation->split_marker : nullptr;
}

bool has_split_from_its_set(const g_node& node) {
    for (const half_edge& edge : node.all_edges())
        if (split_marker_at(edge)) return true;
    return false;
}

// Whether the copies that stand in a set all stand for members that the pass leaves unplaced: then no split
// brings the set anywhere.
bool stood_in_by_unplaced_members_alone(const g_node& set) {
    if (!set.member_list()) return false;
    for (const g_node& member : *set.member_list()) {
        if (!member.stands_in()) continue;
        const g_node* source = member.proxied_node();
        if (!source || source->is_fixed_geometry() || !left_unplaced(*source)) return false;
    }
    return true;
}

// A member out of its set for the solve goes where its set goes. Where the pass leaves both unplaced and the
// walk does not carry the set, no split brings the set anywhere, neither one from this member nor one of a
// copy in the set that stands for placed geometry: the member stays with the set. Only a walk that has looked
// at the whole of itself knows the sets it carries.
bool stays_with_its_unplaced_set(const g_node& node, const pointer_set<g_node>* sets_the_walk_carries) {
    const g_node* set = node.set_left_for_the_solve();
    if (!set || !sets_the_walk_carries || sets_the_walk_carries->contains(set)) return false;
    if (!left_unplaced(node) || !left_unplaced(*set)) return false;
    return !has_split_from_its_set(node) && stood_in_by_unplaced_members_alone(*set);
}

// A member out of its set for the solve that a motion carries leaves the place where its split put the set:
// the split is marked changed, so that the pass that solves the changed nodes places the set on it again, or
// says that it cannot, as where the set holds fixed geometry that the motion would take off itself.
void place_its_set_again(const g_node& node) {
    if (!node.set_left_for_the_solve()) return;
    for (const half_edge& edge : node.all_edges())
        if (g_node* marker = split_marker_at(edge)) marker->mark_changed();
}

// Whether a copy stands in for the member outside its set: a control point that another set's spline holds.
bool has_copy_in_another_set(const g_node& member) {
    for (const half_edge& edge : member.all_edges()) {
        const g_node& copy = edge.far_node();
        if (&copy.original_node() == &member && copy.stands_in() && copy.parent_set() != member.parent_set())
            return true;
    }
    return false;
}

// A node that a sub-problem solved only in part keeps where it was, which the host is not told it left: the
// host reads no numbers of it, or it is reported other than not changed. A member out of its set for the
// solve is the set's still: the set that the failure left where it was does not follow, and carried alone the
// member would part from it.
bool follows_its_piece_solved_in_part(const g_node& node) {
    if (node.resolving_kind() != internal_node_kind::kept_subproblem || node.set_left_for_the_solve())
        return false;
    return !node.is(node_status::not_changed) || node.not_application_owned();
}

} // namespace

// The twins that live coincidences make one geometry with `held`, one after another, and that lie on it: a
// twin carried would part from the geometry that the walk does not move, and so would every twin welded to it
// in turn. A twin that lies elsewhere goes with the motion, which may be what brings the two together.
void keyed_walk_visitor::add_welded_twins(const g_node& held) {
    std::vector<const g_node*> reached{&held};
    while (!reached.empty()) {
        const g_node& node = *reached.back();
        reached.pop_back();
        for (const half_edge& edge : node.all_edges()) {
            const d_node& constraint = edge.constraint();
            if (!constraint.bundle || constraint.retired || edge.both_detached()) continue;
            const g_node& twin = edge.far_node();
            if (&twin == &held || !sits_on(twin.geometry(), held.geometry(), placed_by::kind)) continue;
            if (welded_twins_.insert(&twin)) reached.push_back(&twin);
        }
    }
}

void keyed_walk_visitor::leave_alone(const g_node* first, const g_node* second) {
    left_alone_ = {first, second};
    for (const g_node* held : left_alone_)
        if (held) add_welded_twins(*held);
}

void keyed_walk_visitor::note_fixed_hold(const g_node& node) {
    const g_node& original = node.original_node();
    if (original.is_fixed_or_frozen() && !original.is_moved() && !unmoved_by(node.geometry(), motion_))
        fixed_geometry_left_ = true;
}

// A copy in a set of geometry that a failure has taken back in this pass, with the set: the failure left the
// two together where the last solve had them, and a motion that does not bring the copy onto that geometry
// would part them again.
bool keyed_walk_visitor::copy_of_geometry_a_failure_took_back(const g_node& copy) const {
    if (!copy.parent_set() || !copy.stands_in()) return false;
    const g_node& original = copy.original_node();
    if (!taken_back_by_a_failure(original)) return false;
    return !sits_on(moved_copy(copy.geometry(), motion_), original.geometry(), placed_by::kind);
}

bool keyed_walk_visitor::visit_node(g_node& node) {
    if (carries_failures_) note_fixed_hold(node);
    // The base of a fixed offset is held where it is as firmly as the offset.
    if (node.is_resolved() || node.is_fixed_or_frozen() || depends_on_fixed_node(node)) return false;
    if (placed_later_in_the_plan(node)) return false;
    if ((left_where_a_failure_put_it(node) || left_with_its_set(node) || held_by_a_set_put_back(node) ||
         copy_of_geometry_a_failure_took_back(node)) &&
        !(carries_failures_ && follows_its_piece_solved_in_part(node))) {
        set_member_left_unchanged_ = set_member_left_unchanged_ || holds_its_piece_back(node);
        return false;
    }
    if (stays_with_its_unplaced_set(node, sets_the_walk_carries_)) return false;
    // Held as the fixed member at whose place it left its set: carried, it would part from its copy there.
    if (tied_to_fixed_twin(node, &motion_)) return false;
    const bool at_pivot = pivot_ && same_position_by_ids(node, *pivot_);
    if (!at_pivot && (&node == left_alone_[0] || &node == left_alone_[1])) return false;
    if (!at_pivot && welded_twins_.contains(&node)) return false;
    if (set_copy_of_geometry_elsewhere(node)) set_copies_met_.push_back(&node);
    if (at_pivot) return false;
    if (node.is(geometry_kind::set) && !motion_.scale_is_one(precision::rounding)) rigid_set_scaled_ = true;
    // A member reached inside its set brings the set along: a copy that stands in it for geometry outside,
    // or a control point that another set's spline holds through a copy of its own. So does a member reached
    // over an angular constraint while the motion turns: the set takes its direction from the geometry that
    // the walk is turning, and left behind it would keep the old one.
    if (g_node* set = node.parent_set()) {
        if (node.stands_in() || has_copy_in_another_set(node) || &node == reached_by_an_angle_)
            carried_sets_.insert(set);
    } else {
        if (node.is_set() && !node.stands_in()) whole_sets_carried_.push_back(&node);
        if (looking_) return true;
        if (node.stands_in() && node.proxy_flag() && node.proxied_node() && node.proxied_node()->parent_set())
            placed_copies_carried_.push_back(&node);
        node.carry(motion_, copies_moved_);
        place_its_set_again(node);
        node.lower_mode_value(quality_);
        if (node.stands_in()) copies_moved_.insert(&node);
    }
    return true;
}

bool keyed_walk_visitor::accept_constraint(half_edge& edge) {
    const bool crossed = crosses(edge);
    reached_by_an_angle_ = crossed && turns_ && edge.constraint().is_angular() ? &edge.far_node() : nullptr;
    return crossed;
}

bool keyed_walk_visitor::crosses(half_edge& edge) {
    d_node& constraint = edge.constraint();
    if (edge.both_detached() || constraint.is(d_type::curve_parameter)) return false;
    // A retired constraint holds by others and ties nothing by itself, and geometry that the pass leaves
    // unplaced stays where it is: the walk does not take such geometry along over one, as over the square
    // that a set drew between two members that have both left it. A weld makes one body of twins, retired
    // or not.
    if (constraint.retired && !d_node_clusterable(constraint) && left_unplaced(edge.far_node())) return false;
    if (keeps_direction_ && constraint.is_angular()) return false;
    // Sizes that a motion keeps tie no place: a circle of the same radius lies wherever its other
    // constraints put it.
    if (keeps_sizes_ && is_equal_size_d_type(constraint.type())) return false;
    // A relation whose split has been closed already is crossed by way of the proxies.
    const relation_d_node* relation = constraint.relation();
    if (relation && relation->split_marker && relation->split_marker->proxy_flag()) return false;
    if (!translation_) return true;
    if (constraint.is_angular()) return false;
    // A line slides along itself.
    return !line_end_parallel_to(constraint, motion_.translation());
}

// A copy whose split has closed leads to what it stands for. So does a copy of geometry that no rule can
// place, which nothing else brings to its piece: left behind, it would stay where the piece was, and the
// piece would be carried as far again from it at every evaluation.
bool keyed_walk_visitor::accept_proxied_node(g_node& proxy) {
    if (proxy.proxy_flag()) return true;
    if (proxy.parent_set()) return false;
    const g_node* source = proxy.proxied_node();
    return source && !source->parent_set() && source->is(node_status::not_resolvable);
}

bool keyed_walk_visitor::accept_set(g_node& set) {
    if (carried_sets_.contains(&set)) return true;
    if (const node_list* members = set.member_list())
        for (const g_node& member : *members)
            if (member.stands_in()) return false;
    return true;
}

bool keyed_walk_visitor::enter_internal_unknown(half_edge& arrived_by) {
    if (translation_ || !arrived_by.constraint().derivative_link()) return false;
    if (looking_) return true;
    static_cast<internal_unknown&>(arrived_by.node()).transform_value(motion_);
    return true;
}

bool ties_a_free_component(const d_node& constraint) {
    return !constraint.value_link() || constraint.is(d_type::distance);
}

bool set_or_apply_visitor::visit_node(g_node& node) {
    if (node.is_fixed_or_frozen()) return false;
    if (!node.parent_set()) node.compose_transform(motion_, true);
    return true;
}

bool set_or_apply_visitor::accept_constraint(half_edge& edge) {
    const d_node& constraint = edge.constraint();
    return ties_a_free_component(constraint) && (crosses_angles_ || !constraint.is_angular()) &&
           !edge.far_node().is_fixed_or_frozen();
}

bool apply_value_visitor::visit_node(g_node& node) {
    const bool unsolved = node.status() <= node_status::over_defined || node.is(node_status::not_changed);
    if (unsolved && !node.is_fixed_or_frozen() && !node.parent_set()) node.compose_transform(motion_, false);
    return true;
}

} // namespace rkn
