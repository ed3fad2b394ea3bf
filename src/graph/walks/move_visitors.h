// Walks that move what they reach.
#pragma once

#include "foundation/pointer_set.h"
#include "foundation/transform.h"
#include "graph/component_walk.h"
#include "graph/g_node.h"

#include <array>
#include <vector>

namespace rkn {

// Moves a solved piece of the graph as one body, with the pieces that have been joined to it before. Geometry
// at the position of `pivot` stays, and the walk ends there.
class keyed_walk_visitor final : public component_visitor {
public:
    // With `keeps_direction` angular constraints are not crossed. With `spare_invariant`, nor are those that
    // a pure translation leaves satisfied. A motion that keeps sizes never crosses equal radii. No walk
    // crosses a retired constraint, other than a weld, into geometry that the pass leaves unplaced.
    keyed_walk_visitor(const transform& motion, bool keeps_direction, const g_node* pivot,
                       bool spare_invariant, mode_result quality);

    bool visit_node(g_node& node) override;
    bool accept_constraint(half_edge& edge) override;
    bool accept_term(half_edge& term) override { return !term.node().is_variable(); }
    // A set that has been split goes along only with a copy that stands in it: reached through a member of
    // its own, it is left to the split that places it. A whole set goes with any member.
    bool accept_set(g_node& set) override;
    bool accept_proxied_node(g_node& proxy) override;
    bool accept_sub_node(g_node& proxy) override { return proxy.proxy_flag(); }
    bool enter_internal_unknown(half_edge& arrived_by) override;
    // The walk neither moves these nodes, nor the twins that lie on either and that live coincidences weld to
    // it, nor goes on through them; either may be null.
    void leave_alone(const g_node* first, const g_node* second);
    // Walks as the motion would, moving nothing, to learn what the motion would do.
    void only_look() { looking_ = true; }
    // Carries the piece that a sub-problem solved only in part has kept where it was, as one body with a move
    // of the host's, so far as the host is not told that it stayed.
    void carry_what_failures_left() { carries_failures_ = true; }
    // The sets that the walk carries, as far as it has gone: the copies that stand in them have been reached.
    const pointer_set<g_node>& carried_sets() const { return carried_sets_; }
    // The sets that a look at the whole walk found it carries. A member out of its set for the solve that the
    // pass leaves unplaced goes along only with its set.
    void carry_members_with(const pointer_set<g_node>& sets) { sets_the_walk_carries_ = &sets; }
    // Whether the walk met a member of a set, or geometry that a split took out of a set, left where a
    // failure put it, or a member solved outside its set where a failure put back any of the set or of the
    // copies that stand for its members: moving the rest would carry the set away from it.
    bool met_set_member_left_unchanged() const { return set_member_left_unchanged_; }
    // Whether the walk that carries what failures left met fixed geometry that the host leaves where it is,
    // or a copy that stands for such geometry, and the motion would take it off its place. A piece so held
    // stays where the failure left it, whatever the host does to its other geometry.
    bool met_fixed_geometry_it_would_leave() const { return fixed_geometry_left_; }
    // Whether the motion scales and the walk met a rigid set, which keeps its size whatever carries it.
    bool met_rigid_set_it_would_scale() const { return rigid_set_scaled_; }
    // The copies in sets, standing in for geometry elsewhere, that the walk has met: those it reached, and
    // those it left at the pivot, which still go wherever the walk carries their set through another member.
    const std::vector<g_node*>& set_copies_met() const { return set_copies_met_; }
    // The copies outside sets that stand for a member of a set, that their own split has placed, and that the
    // walk has carried.
    const std::vector<g_node*>& placed_copies_carried() const { return placed_copies_carried_; }
    // The sets outside any other, standing in for none, that the walk has carried whole, or would carry where
    // it only looks.
    const std::vector<const g_node*>& whole_sets_carried() const { return whole_sets_carried_; }

private:
    bool crosses(half_edge& edge);
    void note_fixed_hold(const g_node& node);
    bool copy_of_geometry_a_failure_took_back(const g_node& copy) const;
    void add_welded_twins(const g_node& held);

    transform motion_;
    bool keeps_direction_;
    const g_node* pivot_;
    std::array<const g_node*, 2> left_alone_{};
    pointer_set<g_node> welded_twins_;
    // The sets that hold a copy which the walk has reached: the copy's place in its set is the set's place.
    pointer_set<g_node> carried_sets_;
    const pointer_set<g_node>* sets_the_walk_carries_ = nullptr;
    // The node at the far end of the angular constraint that the walk has just crossed, if it has. The walk
    // enters the far node right after it accepts the constraint, so `visit_node` reads this for that step.
    const g_node* reached_by_an_angle_ = nullptr;
    // The copies, outside sets, that stand for other geometry and that the walk has carried.
    pointer_set<g_node> copies_moved_;
    bool translation_;
    bool turns_;
    bool keeps_sizes_;
    mode_result quality_;
    bool looking_ = false;
    bool carries_failures_ = false;
    bool set_member_left_unchanged_ = false;
    bool fixed_geometry_left_ = false;
    bool rigid_set_scaled_ = false;
    std::vector<g_node*> set_copies_met_;
    std::vector<g_node*> placed_copies_carried_;
    std::vector<const g_node*> whole_sets_carried_;
};

// Whether the walks that find and carry a component that nothing pins down cross the constraint, angles
// aside. A distance that equals others ties its two ends like a plain one: a rigid motion of both keeps it,
// and so keeps it equal to the others. Any other shared value is not crossed.
bool ties_a_free_component(const d_node& constraint);

// Moves a component that nothing pins down; the walk ends at held geometry.
class set_or_apply_visitor final : public component_visitor {
public:
    set_or_apply_visitor(const transform& motion, bool crosses_angles)
        : motion_(motion), crosses_angles_(crosses_angles) {}

    bool visit_node(g_node& node) override;
    bool accept_constraint(half_edge& edge) override;
    bool accept_term(half_edge& term) override { return !term.node().is_variable(); }
    bool accept_set(g_node&) override { return true; }
    bool accept_proxied_node(g_node& proxy) override { return !proxy.proxied_node()->is_fixed_or_frozen(); }

private:
    transform motion_;
    bool crosses_angles_;
};

// Moves the free geometry that is not solved.
class apply_value_visitor final : public component_visitor {
public:
    apply_value_visitor(traversal_mark& moved, const transform& motion)
        : component_visitor(moved), motion_(motion) {}

    bool visit_node(g_node& node) override;
    bool accept_constraint(half_edge& edge) override { return edge.is_attached(); }

private:
    transform motion_;
};

} // namespace rkn
