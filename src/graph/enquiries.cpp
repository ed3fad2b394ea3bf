/*
 * Answers the host's questions about how nodes are related by reading the links in the graph and
 * leaving out the engine's own nodes. Geometry reached through constraints, equations and offsets
 * is mapped by `reported` to the host's node before it is listed. Repeats are dropped by a
 * `node_set` or by the search in `add_once`. Related geometry is built from `get_d_of_g` and then
 * `get_g_of_d`, so a change to either filter changes `get_g_of_g` too.
 */
#include "graph/enquiries.h"

#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/profile_constraint.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"

#include <algorithm>

namespace rkn {
namespace {

bool is_reported_geometry(const g_node& node) { return !node.is_internal() && !node.is_parameter_like(); }

// Follows the proxies within the partition first, then goes from a partition copy to the host's
// node. The filter looks at that last node, not at the one passed in, so an internal proxy of a
// host's point answers the point.
g_node* reported(g_node& node) {
    g_node& original = node.original_node().proxy_original();
    return is_reported_geometry(original) ? &original : nullptr;
}

// Keeps the order of first arrival and passes over null, so callers can hand in links that are
// unset.
template <class T>
void add_once(std::vector<T*>& found, T* item) {
    if (item && std::find(found.begin(), found.end(), item) == found.end()) found.push_back(item);
}

bool is_reported_constraint(const d_node& constraint) {
    return constraint.is_profile_constraint() || (constraint.data() && !constraint.data()->extension_owned);
}

bool stands_on(const p_node& parameter, const d_node& constraint) {
    return parameter.made_by_host &&
           (&parameter.constraint() == &constraint || parameter.own_constraint() == &constraint);
}

// The ring also holds links that are not an equation's, such as the one to a variable's dimension,
// hence the test of the holder. An equation with two terms in the node is listed once.
std::vector<e_node*> equations_naming(const g_node& node) {
    std::vector<e_node*> found;
    node_set seen;
    for (half_edge& term : node.terms.all())
        if (e_node* equation = term.holder().as_e_node();
            equation && !equation->is_internal() && seen.set(*equation))
            found.push_back(equation);
    return found;
}

} // namespace

// The mark is set on the mapped node, so two proxies of one line give one entry. A node marked
// beforehand is not listed, which `get_g_of_g` uses.
void related_nodes::add(g_node& node) {
    if (g_node* geometry = reported(node); geometry && seen.set(*geometry)) nodes.push_back(geometry);
}

void add_related_offsets(g_node& node, related_nodes& found) {
    for (g_node* offset : node.offsets())
        if (!offset->is_internal()) found.add(*offset);
    for (const g_node* proxy : node.sub_nodes())
        for (g_node* offset : proxy->offsets())
            if (!offset->is_internal()) found.add(*offset);
}

// A constraint gives this node back among its ends; the mark that `get_g_of_g` sets first keeps it
// out.
void add_related_dependants(g_node& node, related_nodes& found) {
    for (g_node* attached : node.dependants.attached) found.add(*attached);
    for (d_node* constraint : get_d_of_g(node))
        for (g_node* end : get_g_of_d(*constraint)) found.add(*end);
}

void g_node::collect_related_geometry(related_nodes& found) {
    add_related_offsets(*this, found);
    add_related_dependants(*this, found);
}

std::vector<g_node*> get_g_of_g(g_node& node) {
    related_nodes found;
    found.seen.set(node);
    node.collect_related_geometry(found);
    for (g_node* copy : node.partition_copies()) copy->collect_related_geometry(found);
    return found.nodes;
}

std::vector<d_node*> get_d_of_g(g_node& node) {
    std::vector<d_node*> found;
    for (d_node_base* dependant : node.dependants.constraints)
        if (d_node* constraint = dependant->as_d_node(); constraint && is_reported_constraint(*constraint))
            found.push_back(constraint);
    return found;
}

std::vector<r_node*> get_r_of_g(g_node& node) {
    std::vector<r_node*> found;
    for (d_node_base* dependant : node.dependants.constraints)
        if (r_node* radius = dependant->as_r_node()) found.push_back(radius);
    return found;
}

// Proxies are asked while nothing has been found, and lists are not merged: with no equation on
// the node or its first proxy and two on the second, the answer is those two.
std::vector<e_node*> get_e_of_g(g_node& node) {
    std::vector<e_node*> found = equations_naming(node);
    for (g_node* proxy : node.sub_nodes())
        if (found.empty()) found = get_e_of_g(*proxy);
    return found;
}

std::vector<p_node*> get_p_of_g(g_node& node) {
    std::vector<p_node*> found;
    for (p_node& parameter : node.p_nodes())
        if (parameter.made_by_host) found.push_back(&parameter);
    return found;
}

g_node* get_s_of_g(g_node& node) { return node.dependants.set; }

// The order in the braces is the order of the answer. The test for a profile comes first because
// an extension's constraint can be one too; other extension constraints give an empty list.
std::vector<g_node*> get_g_of_d(d_node& constraint) {
    std::vector<g_node*> named;
    if (constraint.is_profile_constraint())
        named = static_cast<profile_constraint&>(constraint).geometries();
    else if (!constraint.is_extension_constraint())
        named = {constraint.end_1(),        constraint.end_2(),
                 constraint.third_end(),    constraint.fourth_end(),
                 constraint.mid_geometry(), constraint.symmetry_axis(),
                 constraint.pattern_node(), distance_direction(constraint).line};
    std::vector<g_node*> found;
    for (g_node* node : named)
        if (node) add_once(found, reported(*node));
    return found;
}

std::vector<p_node*> get_p_of_d(d_node& constraint) {
    std::vector<p_node*> found;
    for (p_node* parameter : {constraint.first_p_node(), constraint.second_p_node()})
        if (parameter && parameter->made_by_host) add_once(found, parameter);
    // For these two sorts the parameters that the constraint names itself are the whole answer.
    // The others go on to the ends, both of which must be there.
    if (constraint.is(d_type::equal_parameter) || constraint.is_extension_constraint()) return found;
    for (g_node* end : {constraint.end_1(), constraint.end_2()})
        for (p_node& parameter : end->p_nodes())
            if (stands_on(parameter, constraint)) add_once(found, &parameter);
    return found;
}

v_node* get_v_of_d(d_node& constraint) {
    if (constraint.is_profile_constraint())
        return static_cast<profile_constraint&>(constraint).value_variable;
    return constraint.variable();
}

// The ends are compared by address, so a proxy or copy of an end gives null.
p_node* p_node_of_d_at_g(d_node& constraint, g_node& end) {
    if (&end != constraint.end_1() && &end != constraint.end_2()) return nullptr;
    for (p_node& parameter : end.p_nodes())
        if (stands_on(parameter, constraint)) return &parameter;
    return nullptr;
}

g_node* get_g_of_r(r_node& radius) { return reported(*radius.geometry); }
v_node* get_v_of_r(r_node& radius) { return radius.variable(); }

std::vector<d_node*> get_d_of_v(v_node& variable) {
    std::vector<d_node*> found;
    d_node* tied = variable.dimension() ? variable.dimension()->as_d_node() : nullptr;
    if (tied && !is_internal_constraint(*tied)) found.push_back(tied);
    add_once<d_node>(found, variable.owner_object);
    for (d_node* constraint : get_d_of_g(variable)) add_once(found, constraint);
    return found;
}

std::vector<e_node*> get_e_of_v(v_node& variable) { return equations_naming(variable); }

r_node* get_r_of_v(v_node& variable) {
    r_node* radius = variable.dimension() ? variable.dimension()->as_r_node() : nullptr;
    return radius && !radius->is_internal() ? radius : nullptr;
}

std::vector<g_node*> get_g_of_e(e_node& equation) {
    related_nodes found;
    for (const equation_term* term : equation.terms) found.add(term->node());
    return found.nodes;
}

std::vector<v_node*> get_v_of_e(e_node& equation) {
    std::vector<v_node*> found;
    node_set seen;
    for (const equation_term* term : equation.terms)
        if (auto* variable = node_cast<v_node>(term->node());
            variable && !variable->is_internal() && seen.set(*variable))
            found.push_back(variable);
    return found;
}

std::vector<p_node*> get_p_of_e(e_node& equation) {
    std::vector<p_node*> found;
    for (p_node* parameter : equation.parameters)
        if (parameter->made_by_host && !is_internal_constraint(parameter->constraint()) &&
            get_g_of_p(*parameter))
            add_once(found, parameter);
    return found;
}

g_node* get_g_of_p(p_node& parameter) { return reported(parameter.curve()); }

// The constraint that the parameter belongs to leads the list and is not filtered; the equalities
// are.
std::vector<d_node*> get_d_of_p(p_node& parameter) {
    std::vector<d_node*> found{&parameter.constraint()};
    for (d_node* equality : parameter.equal_parameters)
        if (!is_internal_constraint(*equality)) found.push_back(equality);
    return found;
}

// Reads the uses from the last to the first and lists an equation per use, without dropping
// repeats.
std::vector<e_node*> get_e_of_p(p_node& parameter) {
    std::vector<e_node*> found;
    for (auto use = parameter.equations.rbegin(); use != parameter.equations.rend(); ++use)
        found.push_back(use->equation);
    return found;
}

} // namespace rkn
