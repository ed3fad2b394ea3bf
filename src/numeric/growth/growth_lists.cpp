/*
 * Builds the lists of a growing sub-problem, with one set of marks that keeps an element from
 * entering twice. Seeding turns a failed node into the free nodes that it stands for, and growing
 * from a listed node then follows its edges, radii and equation terms back to what it was placed
 * from. The private adders call each other recursively, so one constraint can bring in further
 * nodes, a shared unknown and the constraint that gives its value. A false result stops the chain
 * at once and takes nothing back, so the lists are then only partly extended.
 */
#include "numeric/growth/growth_lists.h"

#include "graph/constraints/kinds/shared_value.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "kinds/offsets/offset_tree.h"
#include "numeric/entries.h"
#include "numeric/growth/growth_search.h"
#include "resolution/internal/mirror_node.h"
#include "resolution/internal/rigid_cluster_node.h"
#include "resolution/internal/step_chain_node.h"
#include "resolution/internal/structure_node.h"
#include "resolution/profile/profile_node.h"
#include "resolution/proxy/internal_unknown.h"
#include "resolution/proxy/split_marker.h"

namespace rkn {
namespace {

// Needs a node for which places_group holds: the last cast is dereferenced without a test.
std::span<half_edge* const> placing_edges_of(const g_node& group) {
    if (const auto* cluster = node_cast<rigid_cluster_node>(group)) return cluster->leaving_edges();
    if (const auto* mirror = node_cast<mirror_node>(group)) return mirror->placing_edges();
    return node_cast<step_chain_node>(group)->placing_edges();
}

// The nodes that a set, a group or a sub-problem stands for; nothing for any other node.
std::optional<std::vector<g_node*>> represented_nodes(const g_node& node) {
    std::vector<g_node*> nodes;
    if (node.member_list())
        for (g_node& member : *node.member_list()) nodes.push_back(&member);
    else if (places_group(node))
        for (const half_edge* edge : placing_edges_of(node)) nodes.push_back(&edge->node());
    else if (const subproblem* own = node.subproblem_object())
        for (const member_record& member : own->members) nodes.push_back(member.node);
    else
        return std::nullopt;
    // An empty list is not the same as nullopt: a set without members still counts as standing for
    // others, and seeding it then fails.
    return nodes;
}

} // namespace

bool places_group(const g_node& node) {
    return node.is_a(node_class::rigid_cluster) || node.is_a(node_class::mirror) ||
           node.is_a(node_class::step_chain);
}

bool growth_eligible(const g_node& node) {
    return !node.is(geometry_kind::internal) || places_group(node) || node.is_subproblem_node();
}

// Reads from the attachment of the two ends which node was placed from the other. With one end
// attached, the node at the attached end is the one that was placed.
edge_dependency half_edge_dependency(const half_edge& edge) {
    if (edge.both_detached()) return edge_dependency::none;
    if (!edge.both_attached())
        return edge.is_attached() ? edge_dependency::placed_from_far_node
                                  : edge_dependency::far_node_placed_from_here;
    // With both ends attached, a held node counts as the source of one that is not. A structure
    // counts as placed from the other end, and the near end is tested first, so between two
    // structures the answer is placed_from_far_node. Two held nodes, neither a structure, give
    // none.
    const bool held_here = is_held_fixed(edge.node()), held_there = is_held_fixed(edge.far_node());
    if ((held_there && !held_here) || edge.node().is(geometry_kind::structure))
        return edge_dependency::placed_from_far_node;
    if ((held_here && !held_there) || edge.far_node().is(geometry_kind::structure))
        return edge_dependency::far_node_placed_from_here;
    return edge_dependency::none;
}

// Copied contents arrive without marks, so each element is marked here; otherwise has() would miss
// it and a later call would list it again.
growth_lists::growth_lists(const growth_contents& start) : growth_contents(start) {
    for (g_node* node : free) mark_.set(*node);
    for (g_node* node : held) mark_.set(*node);
    for (d_node_base* constraint : constraints) mark_.set(*constraint);
    for (d_node* relation : relations) mark_.set(*relation);
}

void growth_lists::list_node(g_node& node, bool as_held) {
    // The first listing decides: a node already listed as free stays free even if a later call
    // asks for it as held.
    if (!mark_.set(node)) return;
    (as_held ? held : free).push(&node);
    changed = true;
}

void growth_lists::list_constraint(d_node_base& constraint) {
    if (!mark_.set(constraint)) return;
    if (constraint.walk_through() && constraint.is_d_node())
        relations.push(constraint.as_d_node());
    else
        constraints.push(&constraint);
    changed = true;
}

// ---- Seeding

template <class Nodes>
bool growth_lists::seed_all(const Nodes& nodes) {
    // An empty list has to be refused explicitly, since all_of is true for it and the search would
    // start with no node.
    return !nodes.empty() && all_of(nodes, [&](g_node* node) { return seed(*node); });
}

bool growth_lists::seed(g_node& node) {
    // Comes first, so a set or group is never listed itself here; its nodes are seeded in its
    // place, recursively where they stand for others too.
    if (const auto nodes = represented_nodes(node)) return seed_all(*nodes);
    if (node.is_a(node_class::internal_unknown)) return seed_unknown(node);
    if (const auto* split = node_cast<pair_split_marker>(node))
        return split->bound_node() && seed(*split->bound_node());

    if (has(node)) return true;
    // The base of a fixed offset is held as fixed geometry is, whatever its status: the offset keeps it where
    // it is, and a sub-problem that moved it would move the offset with it.
    if (!growth_eligible(node) || is_held_fixed(node) || depends_on_fixed_node(node) || node.is_moved() ||
        status_open_unless_held(node))
        return false;
    // Listed directly rather than through list_node, so `changed` stays as it is.
    mark_.set(node);
    free.push(&node);
    if (!origin) origin = &node;
    return true;
}

bool growth_lists::seed_unknown(g_node& node) {
    const internal_unknown& unknown = *node_cast<internal_unknown>(node);
    for (const half_edge& link : unknown.owners.all()) {
        const d_node& owner = link.constraint();
        // With a single owner only that owner's link counts; otherwise the first owner whose two
        // ends are both defined or held does. Its result is final: if one of its ends cannot be
        // seeded, no later owner is tried.
        const bool gives_value =
            unknown.single_owner() ? &link == unknown.single_owner()
                                   : is_defined_or_held(owner.first()) && is_defined_or_held(owner.second());
        if (gives_value) return seed(owner.first()) && seed(owner.second());
    }
    return false;
}

// ---- Closure

bool growth_lists::grow_from(g_node& node) {
    const bool is_profile = node.is_a(node_class::profile);
    if (is_profile && !grow_from_profile(node)) return false;

    // A profile has already brought in its own constraints and members, so its edges and terms are
    // not followed; its radius edges are.
    if (!is_profile)
        for (half_edge& edge : node.all_edges())
            if (half_edge_dependency(edge) == edge_dependency::placed_from_far_node ||
                is_single_owner_of_unknown(edge.constraint()))
                if (!add_constraint(edge.holder()) || !add_member(edge.far_node())) return false;
    for (half_edge& edge : node.radius_edges.all())
        if (!add_constraint(edge.holder())) return false;
    if (!is_profile)
        for (half_edge& term : node.terms.attached())
            if (!add_constraint(term.holder()) || !add_ends(term.holder())) return false;
    return true;
}

bool growth_lists::grow_from_profile(g_node& node) {
    const profile_node& profile = *node_cast<profile_node>(node);
    return all_of(profile.member_constraints(), [&](d_node* edge) { return add_constraint(*edge); }) &&
           all_of(profile.own_members(), [&](g_node* member) { return add_member(*member); });
}

bool growth_lists::add_member(g_node& node) {
    if (const auto* structure = node_cast<structure_node>(node)) {
        // The nodes at the edges join before the constraints, and the structure itself comes last,
        // so it is not listed when one of them cannot join.
        if (!all_of(structure->edges(), [&](d_node* edge) { return add_member(edge->first()); }) ||
            !all_of(structure->edges(), [&](d_node* edge) { return add_constraint(*edge); }))
            return false;
    }
    return add_plain_member(node);
}

bool growth_lists::add_plain_member(g_node& node) {
    if (has(node)) return true;
    // Unlike seed, this accepts fixed nodes, which enter as held. It refuses a node that is still
    // free or open, as nothing can be placed from it yet.
    if (!growth_eligible(node) || resolved_free_or_open(node)) return false;
    // Structures and internal unknowns stay free even while hold_new_nodes is set.
    const bool always_free = node.is(geometry_kind::structure) || node.is_a(node_class::internal_unknown);
    list_node(node, !always_free &&
                        (hold_new_nodes || is_held_fixed_or_moved(node) || depends_on_fixed_node(node)));
    return true;
}

bool growth_lists::add_ends(d_node_base& constraint) {
    if (const d_node* edge = constraint.as_d_node())
        return add_member(edge->first()) && add_member(edge->second());
    // An equation has no ends to add here and passes; add_constraint brings in the nodes of its
    // detached terms.
    return !constraint.is_r_node() || add_member(constraint.as_r_node()->node());
}

bool growth_lists::add_constraint(d_node_base& constraint) {
    if (const e_node* equation = constraint.as_e_node()) {
        // The nodes come before the equation, so a term whose node cannot join keeps the equation
        // off the lists.
        for (const equation_term* term : equation->terms)
            if (term->is_detached() && !add_member(term->node())) return false;
        list_constraint(constraint);
        return true;
    }
    d_node* edge = constraint.as_d_node();
    return add_plain_constraint(constraint) && (!edge || !edge->value_link() || add_shared_value(*edge));
}

bool growth_lists::add_plain_constraint(d_node_base& constraint) {
    const half_edge* link = constraint.variable_link;
    if (link && link->is_detached() && !add_member(link->node())) return false;
    list_constraint(constraint);
    return true;
}

// Brings in the constraint on which its parameter stands, and the one that gives the shared value.
bool growth_lists::add_shared_value(d_node& constraint) {
    if (const p_node* parameter = constraint.valued_p_node()) {
        // The contact is added by the plain route, so a shared value of its own is not followed
        // from here.
        d_node& contact = parameter->constraint();
        if (!contact.is_fully_detached() && !(add_plain_constraint(contact) && add_ends(contact)))
            return false;
    }
    internal_unknown& unknown = *constraint.shared_unknown();
    const half_edge* giver = unknown.single_owner();
    // Also ends the recursion. If A gives a value that B shares, adding B brings in the unknown
    // and then A, and the call for A stops here because A is the giver.
    if (!giver || giver == constraint.value_link()) return true;
    return add_member(unknown) && add_constraint(giver->holder()) && add_ends(giver->holder());
}

} // namespace rkn
