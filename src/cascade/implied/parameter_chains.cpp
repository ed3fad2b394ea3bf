/*
 * Gives parameter nodes on one curve a shared unknown. Activating an equal-parameter constraint
 * looks up the chain of each parameter through the curve's edges, makes or picks one chain, and
 * binds to it whichever parameter has none yet. The edges made by one activation are what the next
 * one finds, so a run of constraints a=b, b=c gathers on one chain. The preparation pass therefore
 * activates them all before it checks who owns each unknown.
 */
#include "cascade/implied/parameter_chains.h"

#include "cascade/match/match.h"
#include "graph/constraints/kinds/equal_distance.h"
#include "graph/constraints/kinds/shared_value.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/queries/relation_queries.h"
#include "partition/partition.h"
#include "resolution/proxy/internal_unknown.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// Searches the attached edges of the curve towards the far end of the parameter's own constraint.
// Null means that the parameter is not bound yet.
internal_unknown_chain* chain_of(const p_node& parameter) {
    const d_node& constraint = parameter.constraint();
    return find_p_node_in_list(parameter.curve(), *constraint.other_end(parameter.referenced->node()),
                               &parameter, true);
}

// Each known direction is compared with the first one found. The cross product ignores sense: (1,
// 0) and (-1, 0) give 0 and agree, while (1, 0) and (0, 1) give 1 and conflict. A line without a
// fixed direction is passed over.
bool conflicting_tangent_directions(const link_list& owners) {
    std::optional<vec2> first;
    for (link owner : owners) {
        if (!owner->is_line() || !owner.constraint->valued_p_node()->constraint().is(d_type::tangent))
            continue;
        const std::optional<vec2> direction = fixed_direction_of_line(owner);
        if (first && direction && std::abs(cross(*first, *direction)) > res_angular()) return true;
        if (!first) first = direction;
    }
    return false;
}

} // namespace

d_node* add_equal_parameter(partition& owner, void* application_pointer, p_node* a, p_node* b) {
    if (!a || !b || &a->curve() != &b->curve()) return nullptr;
    // Comes after the guard, so a refused request leaves the partition as it was.
    owner.forget_evaluation();
    auto* constraint = new equal_parameter_d_node(*a, *b, owner.constraint_list, application_pointer);
    for (g_node* end :
         {constraint->end_1(), constraint->end_2(), constraint->third_end(), constraint->fourth_end()})
        end->dependants.constraints.add(*constraint);
    return constraint;
}

// With neither parameter bound a new chain is made; with one bound the other joins its chain; with
// both bound to different chains the owners of the second move to the first.
void activate_equal_parameter(equal_parameter_d_node& constraint, node_list& nodes,
                              constraint_ring& implied) {
    p_node &first = *constraint.first_p_node(), &second = *constraint.second_p_node();
    constraint.unknown = nullptr;
    internal_unknown_chain *of_first = chain_of(first), *of_second = chain_of(second);
    internal_unknown_chain* chain = of_first ? of_first : of_second;
    if (!chain) {
        int& counter = implied.owner_partition()->internal_variable_counter;
        chain = new internal_unknown_chain(nodes, counter);
        // The chain takes the counter as it stands before the step: from 4, this chain gets 4 and
        // the counter goes on to 6.
        counter += 2;
        chain->reset_solving_state();
    }
    if (!of_first) bind_p_node_to_chain(first, *chain, implied, &constraint);
    // Both lookups were made before any binding, so a constraint between a parameter and itself
    // would otherwise be bound twice.
    if (!of_second && &second != &first) bind_p_node_to_chain(second, *chain, implied, &constraint);
    // If the first parameter had no chain, `chain` is already the second's and there is nothing to
    // move.
    if (of_second && of_second != chain) transfer_owner_refs(*chain, *of_second);
    constraint.unknown = chain;
    constraint.detach_halves();
    constraint.set_status(node_status::redundant);
}

void equal_parameter_preparation(partition& prepared) {
    if (prepared.counts.equal_parameters == 0) return;
    for (d_node* constraint : constraints_of(prepared.constraint_list, d_type::equal_parameter))
        if (constraint->is_attached())
            activate_equal_parameter(static_cast<equal_parameter_d_node&>(*constraint), prepared.unknown_list,
                                     prepared.internal_constraint_list);
    // Runs after the last activation, so that chains just made are in the list and merged ones are
    // judged by their final owners.
    for (g_node* node : prepared.unknown_list.snapshot())
        if (auto* unknown = node_cast<internal_unknown>(node)) check_parameter_owners(*unknown);
}

d_node& bind_p_node_to_chain(p_node& parameter, internal_unknown_chain& chain, constraint_ring& implied,
                             d_node* source) {
    auto* edge = new p_node_d_node(parameter, chain, implied, source);
    parameter.constraint().p_node_edge_at_end = true;
    edge->reset();
    edge->add_implied_constraints(implied, true);
    return *edge;
}

// The first matching edge ends the search: if its unknown is not a chain the answer is null, even
// where a later edge would match.
internal_unknown_chain* find_p_node_in_list(g_node& node, g_node& other, const p_node* parameter,
                                            bool attached_only) {
    for (half_edge& edge : attached_only ? node.attached_edges() : node.all_edges()) {
        const d_node& constraint = edge.constraint();
        if (constraint.value_link() && &edge.far_node() == &other &&
            (!parameter || constraint.valued_p_node() == parameter))
            return node_cast<internal_unknown_chain>(constraint.shared_unknown());
    }
    return nullptr;
}

void check_parameter_owners(internal_unknown& unknown) {
    // An unknown that is not a chain gets an empty owner list, passes both tests below and goes
    // straight to its analysis.
    const link_list owners = node_cast<internal_unknown_chain>(unknown) ? members(unknown) : link_list();
    const auto is_fixed = [](link owner) { return owner.constraint->valued_p_node()->is_fixed(); };
    if (std::count_if(owners.begin(), owners.end(), is_fixed) < 2 && !conflicting_tangent_directions(owners))
        return unknown.analyse_owners();
    // Nothing here tells which owner is to blame, so the failure is put on all of them.
    for (link owner : owners) mark_unresolvable({owner.from, owner}, {owner});
}

} // namespace rkn
