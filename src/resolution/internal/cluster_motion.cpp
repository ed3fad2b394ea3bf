#include "resolution/internal/cluster_motion.h"

#include "foundation/pointer_set.h"
#include "foundation/small_vector.h"
#include "foundation/transform.h"
#include "geometry/relations/identity_tests.h"
#include "graph/analysis/rigid_motion.h"
#include "graph/class_ids.h"
#include "graph/component_walk.h"
#include "graph/constraints/d_predicates.h"
#include "graph/g_node_update.h"
#include "graph/walks/relation_regions.h"
#include "resolution/cluster_recogniser.h"
#include "resolution/edge_tests.h"

#include <algorithm>
#include <optional>

namespace rkn {
namespace {

// Moves one member; a member of a set stays where the set has it. Only `sized_circle`, what is identical to
// it and circular patterns take the change of radius or step.
class member_motion {
public:
    member_motion(const transform& motion, mode_result quality, const g_node* sized_circle)
        : motion_(motion), rigid_motion_(motion), quality_(quality), sized_circle_(sized_circle) {
        rigid_motion_.offset0 = rigid_motion_.offset1 = 0;
    }

    // Geometry that a failure has taken back already stands where the body goes: the body moves onto it
    // (see `would_move_a_node_left_unchanged`), and composing the motion as well would carry it on twice.
    void move(g_node& node) const {
        if (node.parent_set() || taken_back_by_a_failure(node)) return;
        const bool resized = node.is(geometry_kind::circular_pattern) || &node == sized_circle_ ||
                             (sized_circle_ && same_cluster(node, *sized_circle_));
        node.compose_transform(resized ? motion_ : rigid_motion_, true);
        node.lower_mode_value(quality_);
    }

    // A set goes along whole, its members with it.
    void carry(g_node& set) const {
        set.compose_transform(rigid_motion_, true);
        set.lower_mode_value(quality_);
    }

private:
    transform motion_;
    transform rigid_motion_;
    mode_result quality_;
    const g_node* sized_circle_;
};

bool unplaced_set(const g_node& set) { return set.is(node_status::unresolved); }

// A set that the pass leaves unplaced does not follow a node it holds through a copy: as a member that a
// split has taken out of it, or a control point of the set's spline. Nor does it follow a copy outside any
// set of a member of its own. Carried off by a cluster, such a node would leave the rest of the set behind.
bool held_by_an_unplaced_set(const g_node& node) {
    const g_node* source = node.parent_set() ? nullptr : node.proxied_node();
    const g_node* set_of_source = source ? source->parent_set() : nullptr;
    return (set_of_source && unplaced_set(*set_of_source)) || any_set_holding_a_copy_of(node, unplaced_set);
}

// What a walk does with a node that an unplaced set holds through a copy: the mover stops at it, and the
// check before the motion reaches it, so that the cluster can stay whole rather than move without it.
enum class held_node { stops, reached };

// A node that is held or still to be solved stays, and the walk does not go on through it.
bool stays(const g_node& node, held_node held) {
    return node.is_resolved() || node.is_held_geometry() || tied_to_fixed_twin(node) ||
           (held == held_node::stops && held_by_an_unplaced_set(node));
}

// A copy that a split has not yet carried onto its source is not where the source is: moving one says
// nothing of the other. Once carried, the two go together.
bool goes_with_source(const g_node& copy) {
    return !copy.is_a(node_class::member_proxy) || copy.proxy_flag();
}

// A copy in a set that its split has not yet carried stays where the set has it: the split carries the set
// later, so that the copy lands on the node it stands for. What the copy is constrained to outside the set
// goes with the set, not with the cluster: the walk reaches the copy but goes no further through it.
bool waits_for_its_set(const g_node& node) { return node.parent_set() && !goes_with_source(node); }

bool moves_across(const half_edge& edge, cluster_relation relation) {
    return !edge.both_detached() &&
           (joins_by(edge.constraint(), relation) || edge.far_node().proxy_source() == &edge.node());
}

// The component walk with the mover's answers: over the cluster's own constraints and proxies only. Each node
// that moves is handed to `reached`.
template <class Reached>
class cluster_walk final : public component_visitor {
public:
    cluster_walk(const g_node& start, cluster_relation relation, held_node held, Reached reached)
        : start_(start), relation_(relation), held_(held), reached_(reached) {
        rule_out(never_taken);
        decline_detached_constraints();
    }

    bool visit_node(g_node& node) override {
        if (stays(node, held_)) return false;
        reached_(node);
        return true;
    }

    bool accept_constraint(half_edge& edge) override {
        return (&edge.node() == &start_ || !waits_for_its_set(edge.node())) && moves_across(edge, relation_);
    }
    bool accept_second_edge(half_edge&) override { return false; }
    bool accept_proxied_node(g_node& proxy) override { return goes_with_source(proxy); }
    bool accept_sub_node(g_node& proxy) override { return !proxy.is_resolved(); }

private:
    static constexpr std::uint32_t never_taken = walk_steps(
        {walk_step::proxy_source, walk_step::resolving_node, walk_step::set, walk_step::radius_edge,
         walk_step::behind_constraint, walk_step::behind_radius, walk_step::term});

    const g_node& start_;
    cluster_relation relation_;
    held_node held_;
    Reached reached_;
};

// The kinds of node whose walk goes on beyond their constraints, proxies and offsets (to the members of a
// set, the root of an offset, the owners of a shared unknown, the terms of a variable, the nodes of a
// placement).
bool walks_beyond_its_edges(const g_node& node) {
    using enum node_class;
    static constexpr node_class kinds[] = {
        set, scalable_set, offset, variable, linked_variable, internal_unknown, rigid_cluster};
    return std::any_of(std::begin(kinds), std::end(kinds), [&](node_class kind) { return node.is_a(kind); });
}

// Found without the component walk's plan. Where the cluster reaches neither a node of a kind that walks
// beyond its edges nor a shared unknown, whose steps are left to the component walk, the mover's answers
// depend on no order of visiting, so the nodes are those that it moves.
bool collect_nodes_moved(g_node& start, cluster_relation relation, held_node held, node_stack& moved) {
    node_set seen;
    node_stack pending;
    const auto reach = [&](g_node& node) {
        if (seen.set(node)) pending.push(&node);
    };
    reach(start);
    while (!pending.empty()) {
        g_node& node = *pending.pop();
        if (stays(node, held)) continue;
        if (walks_beyond_its_edges(node)) return false;
        moved.push(&node);
        if (&node != &start && waits_for_its_set(node)) continue;
        const g_node* set = node.parent_set();
        // Only scaling can change a constraint inside a set.
        const bool set_keeps_its_own = set && !set->is(geometry_kind::scalable_set);
        for (half_edge& edge : node.all_edges()) {
            if (set_keeps_its_own && edge.constraint().ends_in_same_set()) continue;
            if (!moves_across(edge, relation)) continue;
            if (!tied_to_variable(edge.constraint()) && edge.constraint().value_link()) return false;
            reach(edge.far_node());
        }
        if (node.has_sub_nodes())
            for (g_node* proxy : node.sub_nodes())
                if (!proxy->is_resolved()) reach(*proxy);
        if (g_node* proxied = node.proxied_node(); proxied && goes_with_source(node)) reach(*proxied);
        if (node.has_offsets())
            for (g_node* offset : node.offsets()) reach(*offset);
    }
    return true;
}

} // namespace

bool collect_moved_nodes(g_node& start, cluster_relation relation, node_stack& moved) {
    return collect_nodes_moved(start, relation, held_node::stops, moved);
}

void collect_moved_nodes_by_walk(g_node& start, cluster_relation relation, node_stack& moved) {
    cluster_walk walk(start, relation, held_node::stops, [&](g_node& node) { moved.push(&node); });
    visit_component(start, walk);
}

namespace {

// Hands `reached` each node that the cluster's motion moves, in the order the mover takes them.
template <class Reached>
void for_each_moved_node(g_node& start, cluster_relation relation, held_node held, Reached reached) {
    node_stack moved;
    if (collect_nodes_moved(start, relation, held, moved)) {
        for (g_node* node : moved) reached(*node);
        return;
    }
    cluster_walk walk(start, relation, held, reached);
    visit_component(start, walk);
}

// Whether the motion keeps the shape of what it moves as one body, as a rigid set must be moved.
bool keeps_shapes(const transform& motion) { return motion.scale_is_one(precision::rounding); }

template <class Nodes>
bool listed(const Nodes& nodes, const g_node* node) {
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// A set that its split has placed in this pass, and that can go wherever the cluster goes: nothing of it is
// held, no failure has put it back, and it stands for no other set.
bool free_to_go_along(const g_node& set) {
    if (set.is_resolved() || unplaced_set(set) || left_where_a_failure_put_it(set) ||
        set.is_fixed_or_frozen() || set.stands_in() || !set.member_list())
        return false;
    return std::none_of(set.member_list()->begin(), set.member_list()->end(), [](const g_node& member) {
        return member.is_held_geometry() || member.original_node().is_held_geometry();
    });
}

// Whether the copy is a set's own, marked carried: the split has carried the set onto the node that the copy
// stands for, and the set has rejoined that node.
bool rejoins_its_source(const g_node& copy) { return copy.parent_set() && copy.proxy_flag(); }

// Whether a set that has rejoined the node stays out of the body. A member that a split has taken out of its
// set is rejoined by the set once the split has carried the set onto it, and so is geometry in no set that a
// set holds through a copy of a copy, as when a split has cut the node out and a set's spline holds the piece
// cut off. Either way the node and the set are one body, and no split follows later to bring the one to the
// other: where the cluster takes the node, the set has to go too.
bool rejoined_by_a_set_left_behind(const g_node& node, const carried_body& body) {
    return any_copy_of(node, [&](const g_node& copy) {
        return rejoins_its_source(copy) && !listed(body.sets, copy.parent_set());
    });
}

// A copy outside any set of a member that its set has rejoined stands where the set holds the member: it goes
// where the member goes.
bool copy_of_a_rejoined_member(const g_node& node) {
    const g_node* source = node.parent_set() ? nullptr : node.proxied_node();
    return source && source->has_sub_nodes() &&
           std::any_of(source->sub_nodes().begin(), source->sub_nodes().end(),
                       [](const g_node* copy) { return rejoins_its_source(*copy); });
}

// Whether the body holds together once it moves: each set that has rejoined a node of it goes along, each
// copy outside sets of a rejoined member goes with that member, and each set that goes along takes with it
// the geometry that its rejoined copies stand for. Sets go along only with a motion that may carry them.
bool holds_together(const carried_body& body, set_carry carry) {
    if (!body.sets.empty() && carry == set_carry::none) return false;
    for (const g_node* node : body.nodes) {
        if (rejoined_by_a_set_left_behind(*node, body)) return false;
        if (copy_of_a_rejoined_member(*node) && !body.nodes.contains(node->proxied_node())) return false;
    }
    for (const g_node* set : body.sets) {
        if (!free_to_go_along(*set)) return false;
        for (const g_node& member : *set->member_list())
            if (member.proxy_flag() && member.proxied_node() && !body.nodes.contains(member.proxied_node()))
                return false;
    }
    return true;
}

// The body of the cluster. A set goes along from a member of its own that the walk reaches, a copy that its
// split has carried onto a node of the cluster; the walk then goes on from each member of the set, to what
// the set holds.
carried_body body_of(g_node& start, cluster_relation relation, held_node held) {
    carried_body body;
    const auto take = [&](g_node& node) { body.nodes.take(node); };
    for_each_moved_node(start, relation, held, take);
    for (int i = 0; i < body.nodes.size(); ++i) {
        const g_node& node = body.nodes[i];
        if (!rejoins_its_source(node)) continue;
        g_node* set = node.parent_set();
        if (listed(body.sets, set) || !set->member_list()) continue;
        body.sets.push_back(set);
        for (g_node& member : *set->member_list())
            if (!body.nodes.contains(&member)) for_each_moved_node(member, relation, held, take);
    }
    return body;
}

// Whether the motion takes a copy in the body, one that stands for geometry a failure has taken back, onto
// that geometry: the failure took it back to where the last solve left it, and the body, which holds the copy
// where the pass found it, moves there too, as it did in that solve.
bool brings_a_copy_onto(const carried_body& body, const g_node& taken_back, const transform* motion) {
    if (!motion) return false;
    return std::any_of(body.nodes.begin(), body.nodes.end(), [&](const g_node* copy) {
        return copy != &taken_back && &copy->original_node() == &taken_back &&
               !taken_back_by_a_failure(*copy) &&
               sits_on(copy->geometry(), taken_back.geometry(), placed_by::centre, motion);
    });
}

// Whether moving the body, found by the walk that reaches the nodes held by an unplaced set, by the motion
// would move a node left unchanged.
bool leaves_a_node_behind(const carried_body& body, set_carry carry, const transform* motion) {
    if (!holds_together(body, carry)) return true;
    return std::any_of(body.nodes.begin(), body.nodes.end(), [&](const g_node* node) {
        if (taken_back_by_a_failure(*node) && !brings_a_copy_onto(body, *node, motion)) return true;
        return left_where_a_failure_put_it(*node) || held_by_an_unplaced_set(*node);
    });
}

set_carry carry_of(const transform& motion) {
    return keeps_shapes(motion) ? set_carry::placed_sets : set_carry::none;
}

} // namespace

bool would_move_a_node_left_unchanged(g_node& start, cluster_relation relation, const transform* carrying) {
    const set_carry carry = carrying ? carry_of(*carrying) : set_carry::none;
    return leaves_a_node_behind(body_of(start, relation, held_node::reached), carry, carrying);
}

cluster_body::cluster_body(g_node& start, cluster_relation relation, const transform& motion)
    : motion_(motion), body_(body_of(start, relation, held_node::reached)),
      leaves_a_node_(leaves_a_node_behind(body_, carry_of(motion), &motion_)) {}

void cluster_body::move(mode_result quality, const g_node* sized_circle) const {
    const member_motion member(motion_, quality, sized_circle);
    for (g_node* node : body_.nodes) member.move(*node);
    for (g_node* set : body_.sets) member.carry(*set);
}

void move_cluster(g_node& start, cluster_relation relation, const transform& motion, mode_result quality,
                  const g_node* sized_circle, set_carry carry) {
    const member_motion member(motion, quality, sized_circle);
    if (carry == set_carry::placed_sets && keeps_shapes(motion)) {
        const carried_body body = body_of(start, relation, held_node::stops);
        if (holds_together(body, carry)) {
            for (g_node* node : body.nodes) member.move(*node);
            for (g_node* set : body.sets) member.carry(*set);
            return;
        }
    }
    // A motion too small to be checked, or one that cannot carry sets, moves the cluster's own nodes alone.
    for_each_moved_node(start, relation, held_node::stops, [&](g_node& node) { member.move(node); });
}

void start_cluster_from_last_solve(g_node& start, cluster_relation relation) {
    node_set seen;
    node_stack nodes;
    collect_by_end_test(start, nodes, relation, seen);
    for (g_node* node : nodes) node->refresh_geometry(false, false, true);
}

void take_over_constraints(std::span<half_edge* const> edges) {
    for (half_edge* edge : edges) {
        edge->constraint().set_status(node_status::resolved);
        edge->partner().detach();
        edge->constraint().release_unknown();
    }
}

mode_result far_end_quality(std::span<half_edge* const> edges) {
    const bool degenerate = std::any_of(edges.begin(), edges.end(), [](const half_edge* edge) {
        return edge->far_node().current_mode_word() == mode_result::partial;
    });
    return degenerate ? mode_result::partial : mode_result::full;
}

edge_stack as_stack(std::span<half_edge* const> edges) {
    edge_stack stacked;
    for (half_edge* edge : edges) stacked.push(edge);
    return stacked;
}

} // namespace rkn
