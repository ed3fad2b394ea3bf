// The ways of filling a sub-problem.
#include "graph/component_walk.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "graph/queries/collections.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/radius_carrier.h"
#include "graph/unknowns/v_node.h"
#include "kinds/sets/set_node.h"
#include "numeric/entries.h"
#include "resolution/profile/profile_node.h"
#include "resolution/proxy/internal_unknown.h"

namespace rkn {
namespace {

bool is_settled(const graph_element& node) {
    return node.is(node_status::non_algebraic) || node.is(node_status::resolved);
}

// A length between members of a scalable set changes with the set's scale, which is an unknown here when
// fixed members keep the set in place but leave it a scale: then even a length that shares its value with
// others, which the set holds elsewhere, is a row.
bool scaled_by_its_set(const subproblem& sub, d_node& constraint) {
    const g_node* set = constraint.first().parent_set();
    return set && constraint.is_dimension() && !constraint.is_angular() && frees_held_set(sub, *set);
}

// A drag that takes the set, or a member of it, somewhere asks the set to follow, which the scale or the turn
// alone seldom can: such a set is held as its fixed members make it.
bool dragged_along(const g_node& set) {
    const node_list* members = set.member_list();
    return set.is_moved() || (members && std::any_of(members->begin(), members->end(),
                                                     [](const g_node& member) { return member.is_moved(); }));
}

} // namespace

bool frees_held_set(const subproblem& sub, const g_node& node) {
    return sub.frees_held_sets && pivot_left_by_fixed_members(node) && !dragged_along(node);
}

namespace {

// Fixed geometry (the base of a fixed offset with it), or a set that its fixed members keep in place where
// this sub-problem holds it as they make it. A set that the sub-problem frees is one they leave a pivot,
// which no fixed or frozen set has.
bool held_in_place(const subproblem& sub, const g_node& node) {
    return held_where_it_lies(node) && !frees_held_set(sub, node);
}

// Sorts a component into what can move, what holds it, and the constraints between them.
class gathering_visitor final : public component_visitor {
public:
    explicit gathering_visitor(const subproblem& sub)
        : sub_(sub), through_proxies_(sub.scope == gather_scope::component) {}

    node_stack members, fixed_members;
    stack<d_node_base*> entries;
    constraint_stack relations;

    bool visit_node(g_node& node) override {
        if (is_settled(node)) return true;
        // Fixed members can hold a scalable set in place and leave it a scale, which is then an unknown.
        if (held_in_place(sub_, node)) return add(fixed_members, node), false;
        if (is_held_variable(node)) return add(fixed_members, node), true;
        if (in_plain_set(node)) return true;
        if (!node.parent_set()) add(members, node);
        for (half_edge& edge : node.radius_edges.attached())
            if (r_node& radius = edge.constraint<r_node>(); takes_part(radius)) add(entries, radius);
        return true;
    }

    bool accept_constraint(half_edge& edge) override {
        d_node& constraint = edge.constraint();
        if (!edge.both_attached()) return false;
        if (is_settled(edge.node())) return true;
        if (constraint.retired) return false;
        // What the set keeps by itself asks nothing of it; as an entry it would pass for an equation that
        // places the set, and hand the relation on the other side of a split over as solved.
        if (held_by_its_set(constraint) && !scaled_by_its_set(sub_, constraint)) return true;
        if (over_defined_by_held_set(edge)) return false;
        // A constraint between two members is met from both ends, and taken from its first. What holds the
        // sub-problem in place is never walked past (see `visit_node`), so a constraint whose first end it is
        // is taken from the member's end.
        const g_node& other = edge.far_node();
        if (&edge != &constraint.first_edge() && !held_in_place(sub_, other) && !is_settled(other) &&
            mark().is_set(other))
            return true;
        if (constraint.walk_through())
            add(relations, constraint);
        else
            add(entries, constraint);
        return true;
    }

    bool visit_e_node(e_node& equation) override {
        if (!is_settled(equation)) add(entries, equation);
        return true;
    }

    bool enter_internal_unknown(half_edge& entry) override {
        if (!entry.node().is_resolved()) add(members, entry.node());
        return true;
    }

    g_node* node_behind_constraint(half_edge& edge) override {
        d_node& near_side = edge.constraint();
        d_node& far_side = *near_side.relation()->next_relation;
        if (!through_proxies_ || walk_through_same_parent_set(near_side, true) ||
            walk_through_same_parent_set(far_side, true))
            return nullptr;
        return &edge == &near_side.first_edge() ? &far_side.first() : &far_side.second();
    }

    bool follow_unknown_entry(half_edge& entry) override { return entry.is_attached(); }
    bool accept_variable_node(half_edge& link) override { return link.is_attached(); }
    bool accept_term(half_edge& term) override { return term.is_attached(); }
    bool accept_set(g_node&) override { return true; }
    bool accept_sub_node(g_node& node) override { return through_proxies_ && !node.parent_set(); }
    bool accept_proxied_node(g_node& proxy) override { return through_proxies_ && !proxy.parent_set(); }
    bool accept_list_constraint(r_node&) override { return through_proxies_; }

private:
    // A scalable set that the sub-problem holds as its fixed members make it does not take the scale that
    // they leave it, so a tie of a member to held geometry that only a collapse of the set could meet is over
    // defined whatever the sub-problem does, as the set's own analysis finds it. As a row it could only be
    // found dependent, and would take down with it what hangs on the set.
    bool over_defined_by_held_set(const half_edge& edge) const {
        const auto* set = node_cast<scalable_set_g_node>(edge.node().parent_set());
        return set && held_in_place(sub_, *set) && only_a_collapse_meets(*set, edge);
    }

    static bool is_held_variable(const g_node& node) {
        const v_node* variable = node_cast<v_node>(node);
        return variable && variable->dimension() && variable->dimension()->value_fixed_by_ends();
    }

    bool takes_part(const r_node& radius) const {
        return !radius.walk_through() || takes_part_in_subproblem(radius);
    }

    template <class List, class Node>
    void add(List& list, Node& node) {
        if (taken_.set(node)) list.push(&node);
    }

    const subproblem& sub_;
    bool through_proxies_;
    node_set taken_;
};

// A relation needs no equation when the other side of its split is in the sub-problem too, or cannot move.
bool stays_relation(const subproblem& sub, d_node& relation, const traversal_mark& gathered) {
    const d_node& partner = *relation.relation()->next_relation;
    if (gathered.is_set(partner))
        return !relation.first().parent_set() && !relation.second().parent_set() &&
               !partner.first().parent_set() && !partner.second().parent_set();
    return sub.scope == gather_scope::component && partner.first().is_fixed_geometry() &&
           partner.second().is_fixed_geometry();
}

void clear_contents(subproblem& sub) {
    sub.members.clear();
    sub.fixed_members.clear();
    sub.entries.clear();
    sub.relations.clear();
    sub.forget_lookup();
}

} // namespace

void subproblem::gather() {
    gathering_visitor visitor(*this);
    visit_component(*owner, visitor);
    clear_contents(*this);
    for (g_node* node : visitor.members) add_member(*node);
    for (g_node* node : visitor.fixed_members) add_fixed_member(*node);
    for (d_node_base* node : visitor.entries) add_entry(*node);
    for (d_node* relation : visitor.relations) relations.push_back(relation);
}

void subproblem_collect_members(subproblem& sub) {
    node_set reaching_outside;
    for (const member_record& member : sub.members) {
        if (const profile_node* profile = node_cast<profile_node>(member.node))
            sub.has_external_profile |= profile->value_is_external();
        internal_unknown* unknown = node_cast<internal_unknown>(member.node);
        if (unknown && !all_members_in_subproblem(*unknown, sub)) reaching_outside.set(*unknown);
    }
    std::erase_if(sub.members, [&](const member_record& m) { return reaching_outside.is_set(*m.node); });

    node_set gathered;
    for (d_node* relation : sub.relations) gathered.set(*relation);
    constraint_stack to_solve;
    for (d_node* relation : sub.relations) {
        if (stays_relation(sub, *relation, gathered)) continue;
        gathered.clear(*relation);
        to_solve.push(relation);
    }
    std::erase_if(sub.relations, [&](d_node* relation) { return !gathered.is_set(*relation); });
    for (d_node* relation : to_solve) sub.add_entry(*relation);
}

bool subproblem_add_bundle(subproblem& sub, half_edge* first, half_edge* second, half_edge* third) {
    clear_contents(sub);
    half_edge* start = first ? first : second ? second : third;
    if (!start) return false;

    const node_stack bundle = bundle_nodes(start->node());
    edge_stack paths;
    for (int i = 1; i < bundle.size(); ++i)
        if (!find_bundle_path(*bundle[i], *bundle[0], &paths)) return false;

    for (g_node* node : bundle) sub.add_member(*node);
    node_set taken;
    for (half_edge* edge : {first, second, third}) {
        if (!edge) continue;
        if (taken.set(edge->far_node())) sub.add_fixed_member(edge->far_node());
        sub.add_entry(edge->constraint());
    }
    constraint_stack joins;
    for (half_edge* edge : paths)
        if (taken.set(edge->constraint())) joins.push(&edge->constraint());
    for (d_node* join : joins) sub.add_entry(*join);
    return true;
}

void subproblem_add_members(subproblem& sub, g_node& node, half_edge* first, half_edge* second,
                            half_edge* third, bool with_fixed_set_members) {
    clear_contents(sub);
    sub.add_member(node);
    node_set taken;
    const auto add_fixed = [&](g_node& fixed) {
        if (taken.set(fixed)) sub.add_fixed_member(fixed);
    };
    for (half_edge* edge : {first, second, third}) {
        if (!edge) continue;
        sub.add_entry(edge->constraint());
        add_fixed(edge->far_node_or_set());
        const g_node* set = edge->node().parent_set();
        if (!with_fixed_set_members || !set) continue;
        for (g_node& member : *set->member_list())
            if (member.is_fixed_geometry()) add_fixed(member);
    }
}

} // namespace rkn
