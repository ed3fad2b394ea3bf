/*
 * Decides how far a growth search spreads through the graph: the free functions at the end start
 * component walks, and a visitor answers link by link whether the walk may go on. The four walks
 * list a round's members, look for a way into the joined set, gather what has to follow a move,
 * and look for a second way from a split's copy to its source. They share constraint_growth_test,
 * called with different flags, so a change there reaches all four. The chains mark is only read
 * here, while the round lists and the visited mark belong to the caller and are written by the
 * intake walk.
 */
#include "numeric/growth/growth_walks.h"

#include "graph/component_walk.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/constraints/kinds/shared_value.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/radius_carrier.h"
#include "kinds/offsets/offset_tree.h"
#include "numeric/entries.h"
#include "numeric/growth/growth_search.h"
#include "resolution/internal/mirror_node.h"
#include "resolution/proxy/internal_unknown.h"
#include "resolution/proxy/split_marker.h"

namespace rkn {
namespace {

// The constraint must have a relation, as the pointers are followed without a test.
d_node& other_side_of(const half_edge& relation) { return *relation.constraint().relation()->next_relation; }

bool ends_defined_or_held(const d_node& constraint) {
    return is_defined_or_held(constraint.first()) && is_defined_or_held(constraint.second());
}

// The link is to an unknown that another constraint gives its value.
bool takes_shared_value(const half_edge& link) {
    // The link must lead to an internal unknown. One without a single owner, or whose single owner
    // is this very link, takes its value from nobody else.
    const half_edge* giver = node_cast<internal_unknown>(link.node())->single_owner();
    return giver && giver != &link;
}

// For a constraint that is out of the graph at both ends: whether the node that has taken it over needs it.
bool mirror_pair_test(const half_edge& edge, bool skip_clusters) {
    d_node& constraint = edge.constraint();
    const g_node &here = edge.node(), &there = edge.far_node();
    if (placed_with_component(here) || placed_with_component(there)) return false;
    // The flag matters only here: the intake and the source search stop at a rigid cluster, the
    // join and follower walks pass through it.
    if (here.resolving_kind() == internal_node_kind::rigid_cluster ||
        there.resolving_kind() == internal_node_kind::rigid_cluster)
        return !skip_clusters;

    const auto* own = node_cast<mirror_node>(here.resolving_node);
    const auto* other = node_cast<mirror_node>(there.resolving_node);
    if (!own && !other)
        return is_single_owner_of_unknown(constraint) && !constraint.shared_value()->taken_out;
    // At least one of the two mirrors exists by now, so equality means that the same mirror placed
    // both nodes, never that both are null.
    if (own == other && constraint.is(d_type::equal_radius)) return true;
    const mirror_node& mirror = own ? *own : *other;
    // The front edge is read only once the mirror is known to be dimensioned. The comparison is by
    // address, so this half-edge has to be the front one itself; its partner does not pass.
    return mirror.is_dimensioned() && mirror.placing_edges().front() == &edge;
}

// Reasons to cross that hold in both directions, whichever end was placed first. The intake also
// uses them to excuse a far node that still has a free move.
bool constraint_joins_related(const half_edge& edge, const traversal_mark& chains) {
    const g_node &here = edge.node(), &there = edge.far_node();
    return chains.is_set(edge.holder()) || is_single_owner_of_unknown(edge.constraint()) ||
           here.proxy_source() == &there || there.proxy_source() == &here ||
           (in_scalable_set(here) && in_scalable_set(there)) || placed_with_others(here) ||
           placed_with_others(there);
}

// Whether a walk may cross to the far node: to one that was placed from this one or, with `backwards`, also
// to one that this one was placed from.
bool constraint_growth_test(const half_edge& edge, const traversal_mark& chains, bool skip_clusters,
                            bool backwards) {
    // Comes before all the other tests, so not even a holder marked as walk-through leads into or
    // out of a chain's interior.
    if (edge.node().flags.chain_interior || edge.far_node().flags.chain_interior) return false;
    if (edge.holder().walk_through()) return true;
    // The answer for a fully detached constraint is final: neither the chains nor the dependency
    // between its ends is asked after it.
    if (edge.both_detached()) return mirror_pair_test(edge, skip_clusters);
    if ((edge.both_attached() && edge.holder().variable_link) || constraint_joins_related(edge, chains))
        return true;
    // If this node was placed from the far one, the dependency is placed_from_far_node: a walk
    // without backwards stops here, one with it crosses. If the far node was placed from this one,
    // both cross.
    const edge_dependency dependency = half_edge_dependency(edge);
    return dependency == edge_dependency::far_node_placed_from_here ||
           (backwards && dependency == edge_dependency::placed_from_far_node);
}

class growth_visitor : public component_visitor {
protected:
    // An unknown that is refused by way of one owner may still be entered by way of another.
    bool refuse_for_now(const half_edge& link) {
        mark().clear(link.node());
        return false;
    }
};

// Fills the round's lists while it walks. A refusal normally closes one way only; give_up ends the
// whole walk, because the geometry met there can be neither taken in nor left out. A permissive
// round also goes back to what a node was placed from and accepts links that a strict one refuses.
class intake_visitor final : public growth_visitor {
public:
    intake_visitor(growth_lists& round, traversal_mark& visited, const traversal_mark& chains,
                   bool permissive)
        : round_(round), visited_(visited), chains_(chains), permissive_(permissive) {}

    bool skip_node() override { return !result.ok; }

    bool visit_node(g_node& node) override {
        if (visited_.is_set(node)) return false;
        // A node that places a group is walked through without being listed or marked as visited.
        if (places_group(node)) return true;
        const bool held = is_held_fixed_or_moved(node);
        if (!growth_eligible(node) || (held && resolved_free_or_open(node))) return give_up();
        round_.list_node(node, held || depends_on_fixed_node(node));
        return visited_.set(node);
    }

    bool accept_constraint(half_edge& edge) override {
        // A failed test is no reason to give up by itself; only a tie to a failed member of the
        // same set makes it one.
        if (!constraint_growth_test(edge, chains_, true, permissive_)) {
            if (placed_from_failed_member(edge)) give_up();
            return false;
        }
        if (!is_defined_or_held(edge.far_node())) {
            if (ties_to_failed_node(edge)) give_up();
            return false;
        }
        // In a strict round a far node with a free move ends the search, unless the two are
        // related closely enough to be taken in together.
        if (!permissive_ && has_free_move(edge.far_node()) && !constraint_joins_related(edge, chains_))
            return give_up();
        // Listed only after every refusal above, so that the round holds no constraint whose far
        // node was turned away.
        round_.list_constraint(edge.holder());
        return true;
    }

    bool accept_second_edge(half_edge& edge) override {
        const internal_node_kind placed_by = edge.node().resolving_kind();
        if (edge.is_detached() && placed_by != internal_node_kind::rigid_cluster &&
            placed_by != internal_node_kind::mirror)
            return false;
        r_node& radius = edge.constraint<r_node>();
        // Whether the radius is listed does not affect the walk, which goes on either way. The
        // carrier has to be tested first, since shared_with_set reads it.
        if (permissive_ && (!radius.carrier() || (!edge.node().parent_set() && shared_with_set(radius))))
            round_.list_constraint(radius);
        return true;
    }

    bool visit_e_node(e_node& equation) override {
        // One detached term on an undefined node keeps the whole equation out, while an attached
        // term never does. With two attached terms and one detached on an open node, nothing is
        // listed.
        for (const equation_term* term : equation.terms)
            if (term->is_detached() && !is_defined_or_held(term->node())) return false;
        round_.list_constraint(equation);
        return true;
    }

    bool accept_variable_node(half_edge& link) override {
        const d_node* constraint = link.holder().as_d_node();
        if (!permissive_ && link.is_detached() && !(constraint && constraint->edge_p_node())) return false;
        return is_defined_or_held(link.node());
    }

    bool accept_term(half_edge& term) override {
        if (term.is_attached() && !permissive_) return false;
        // A dimension needs both of its ends placed, a radius its one node. Any other holder
        // passes here; visit_e_node tests equations itself.
        if (const d_node* dimension = term.holder().as_d_node()) return ends_defined_or_held(*dimension);
        const r_node* radius = term.holder().as_r_node();
        return !radius || is_defined_or_held(radius->node());
    }

    bool accept_set(g_node& set) override {
        round_.list_node(set, is_held_fixed_or_moved(set));
        return true;
    }

    bool accept_proxied_node(g_node& proxy) override { return accept_sub_node(*proxy.proxied_node()); }

    bool accept_sub_node(g_node& node) override {
        return status_open_unless_held(node) ? give_up() : cross_over(is_defined_or_held(node));
    }

    g_node* node_behind_constraint(half_edge& edge) override {
        const d_node& other = other_side_of(edge);
        // Both ends of the related constraint must be placed, although the walk goes on from the
        // first alone.
        return cross_over(ends_defined_or_held(other)) ? &other.first() : nullptr;
    }

    bool accept_resolving_node(g_node& placed) override {
        // Being placed with the component only closes this way. A resolver that is itself placed
        // by something else, and places no group, ends the search.
        if (placed_with_component(placed)) return false;
        const g_node& resolver = *placed.resolving_node;
        return resolver.resolving_kind() == internal_node_kind::none || places_group(resolver) || give_up();
    }

    bool accept_list_constraint(r_node& radius) override {
        const half_edge& link = static_cast<internal_r_node&>(radius).carrier_edge;
        // The radius must be an internal one for the cast to hold. Only the next member of the
        // carrier's list is tested.
        const r_node& next = static_cast<half_edge*>(link.next_member())->constraint<r_node>();
        return cross_over(is_defined_or_held(next.node()));
    }

    bool enter_internal_unknown(half_edge& link) override {
        // The mark is cleared so that a strict round can still enter the unknown through the
        // constraint that gives it its value.
        if (!permissive_ && takes_shared_value(link)) return refuse_for_now(link);
        round_.list_node(link.node(), false);
        return true;
    }

    bool follow_unknown_entry(half_edge& link) override {
        const d_node& owner = link.constraint();
        if ((!permissive_ && is_single_owner_of_unknown(owner)) || owner.is_fully_detached()) return false;
        // Fully detached owners are gone by now, so one that does not count as attached is judged
        // by its second edge.
        const half_edge& placing = owner.is_attached() ? owner.first_edge() : owner.second_edge();
        if (!is_defined_or_held(placing.node())) return false;
        if (placing.both_attached() && !is_defined_or_held(placing.far_node())) return false;
        return !resolved_free_or_open(placing.far_node()) || give_up();
    }

    bool accept_offset(g_node& offset) override { return is_defined_or_held(offset); }

    // Within a walk ok is only ever cleared and found_other_side only ever set, so the order of
    // visits cannot hide either.
    intake result;

private:
    static bool shared_with_set(const r_node& radius) {
        return any_of(radius.carrier()->members.all(), [](const half_edge& link) {
            const g_node& node = link.constraint<r_node>().node();
            return node.parent_set() && is_defined_or_held(node);
        });
    }

    // A node that may move is placed with the far node, which is placed but has failed: nothing will solve
    // the constraint again, and a sub-problem without it would move the node off it.
    static bool ties_to_failed_node(const half_edge& edge) {
        return edge.both_attached() && !is_held_fixed_or_moved(edge.node()) &&
               status_open_unless_held(edge.far_node());
    }

    // The same where a member that left its set for the solve was placed from another that left with it,
    // by the tie that keeps their places in the set: the walk does not go back to the other, and a
    // sub-problem without the tie would move the member off it, and the set would lose its shape.
    static bool placed_from_failed_member(const half_edge& edge) {
        const g_node* set = edge.node().set_left_for_the_solve();
        // The test for null matters: two nodes that left no set would otherwise compare as equal.
        return set && set == edge.far_node().set_left_for_the_solve() &&
               is_internal_constraint(edge.constraint()) && !edge.both_attached() &&
               half_edge_dependency(edge) == edge_dependency::placed_from_far_node &&
               !is_held_fixed_or_moved(edge.node()) && status_open_unless_held(edge.far_node());
    }

    // Returns false so that a hook can give up and refuse in one expression.
    bool give_up() { return result.ok = false; }

    bool cross_over(bool solved_there) {
        result.found_other_side |= solved_there;
        return solved_there;
    }

    growth_lists& round_;
    traversal_mark& visited_;
    const traversal_mark& chains_;
    bool permissive_;
};

// Goes wherever a move of the node would have to be passed on.
class follower_visitor : public growth_visitor {
public:
    bool accept_variable_node(half_edge&) override { return true; }
    bool accept_term(half_edge&) override { return true; }
    bool accept_set(g_node&) override { return true; }
    bool accept_resolving_node(g_node&) override { return true; }
    bool accept_list_constraint(r_node&) override { return true; }
    g_node* node_behind_constraint(half_edge& edge) override { return &other_side_of(edge).first(); }
    bool follow_unknown_entry(half_edge& link) override {
        return !is_single_owner_of_unknown(link.constraint());
    }
};

// Stops at the first joined node it arrives at. Arrival is tested on crossing a link, so the node
// that the walk starts from does not count.
class join_visitor final : public follower_visitor {
public:
    join_visitor(const traversal_mark& joined, const traversal_mark& chains)
        : joined_(joined), chains_(chains) {}

    bool skip_node() override { return found; }
    bool accept_set(g_node& set) override { return !arrives_at(set); }

    bool accept_constraint(half_edge& edge) override {
        // Arrival is tested before the status, so a joined node counts even when it is not
        // defined.
        return constraint_growth_test(edge, chains_, false, false) && !arrives_at(edge.far_node()) &&
               is_defined_or_held(edge.far_node());
    }

    bool enter_internal_unknown(half_edge& link) override {
        if (arrives_at(link.node())) return false;
        return (is_single_owner_of_unknown(link.constraint()) && is_defined_or_held(link.node())) ||
               refuse_for_now(link);
    }

    bool found = false;

private:
    bool arrives_at(const g_node& node) {
        found |= joined_.is_set(node);
        return joined_.is_set(node);
    }

    const traversal_mark& joined_;
    const traversal_mark& chains_;
};

// Keeps no test of status, so nodes that are not solved are collected too. One visitor serves all
// the starts, and its list grows from one to the next.
class collecting_visitor final : public follower_visitor {
public:
    explicit collecting_visitor(const traversal_mark& chains) : chains_(chains) {}

    bool visit_node(g_node& node) override {
        collected.push_back(&node);
        return true;
    }

    bool accept_constraint(half_edge& edge) override {
        // Asked before the growth test, so a variable link with both ends in the same state passes
        // even at a chain's interior or when fully detached.
        return (edge.is_attached() == edge.partner().is_attached() && edge.holder().variable_link) ||
               constraint_growth_test(edge, chains_, false, false);
    }

    bool enter_internal_unknown(half_edge& link) override {
        // Goes through visit_node so that the unknown is collected as well as entered.
        return takes_shared_value(link) ? refuse_for_now(link) : visit_node(link.node());
    }

    std::vector<g_node*> collected;

private:
    const traversal_mark& chains_;
};

class source_search_visitor final : public component_visitor {
public:
    source_search_visitor(const g_node& source, const growth_lists& round, const traversal_mark& chains,
                          bool skip_angular)
        : source_(source), round_(round), chains_(chains), skip_angular_(skip_angular) {}

    bool skip_node() override { return found; }
    bool accept_set(g_node& set) override { return !set.is(geometry_kind::scalable_set); }
    bool accept_term(half_edge&) override { return true; }
    bool accept_sub_node(g_node&) override { return false; }
    // The copy's direct way to its source is closed; left open, it would count as the second way
    // that this walk looks for.
    bool accept_proxied_node(g_node&) override { return false; }

    bool visit_node(g_node& node) override {
        found |= &node == &source_;
        return is_defined_or_held(node) || round_.has(node);
    }

    bool accept_constraint(half_edge& edge) override {
        const d_node& constraint = edge.constraint();
        // A split that keeps its direction is not tied down by angular constraints, so they do not
        // count as a way to the source.
        if (skip_angular_ && constraint.is_angular()) return false;
        return !walk_through_same_parent_set(constraint) && constraint_growth_test(edge, chains_, true, true);
    }

    bool found = false;

private:
    const g_node& source_;
    const growth_lists& round_;
    const traversal_mark& chains_;
    bool skip_angular_;
};

} // namespace

// Nodes already in visited are not listed again, so the mark can be carried from one start to the
// next. When the result is not ok, the round keeps what was listed up to then.
intake take_in_neighbours(g_node& start, growth_lists& round, traversal_mark& visited,
                          const traversal_mark& chains, bool permissive) {
    intake_visitor visitor(round, visited, chains, permissive);
    visit_component(start, visitor);
    return visitor.result;
}

bool joins_back(g_node& node, const traversal_mark& joined, const traversal_mark& chains) {
    const auto found_from = [&](g_node& start) {
        join_visitor visitor(joined, chains);
        visit_component(start, visitor);
        return visitor.found;
    };
    // Tries the node first, then each structure behind an edge whose far half is detached, with a
    // new visitor for each start.
    return found_from(node) || any_of(node.all_edges(), [&](const half_edge& edge) {
               return edge.partner().is_detached() && edge.far_node().is(geometry_kind::structure) &&
                      found_from(edge.far_node());
           });
}

bool split_stays_free(const split_marker& split, const growth_lists& round, const traversal_mark& chains) {
    g_node& copy = *split.bound_node();
    const g_node* source = copy.proxied_node();
    // Without a source, with either node outside the round, or with both in the same set or in
    // none, there is nothing to search for.
    if (!source || !round.has(copy) || !round.has(*source) || copy.parent_set() == source->parent_set())
        return true;
    source_search_visitor visitor(*source, round, chains, split.keeps_direction);
    visit_component(copy, visitor);
    // Finding the source means that other constraints already join it to the copy. With the copy
    // tied to a third node and that one to the source, the split is not free.
    return !visitor.found;
}

std::vector<g_node*> collect_followers(const std::vector<g_node*>& nodes, const traversal_mark& chains) {
    collecting_visitor visitor(chains);
    for (g_node* node : nodes)
        if (!node->is_a(node_class::internal_unknown)) visit_component(*node, visitor);
    // The list is a member of the visitor, so without the move it would be copied.
    return std::move(visitor.collected);
}

} // namespace rkn
