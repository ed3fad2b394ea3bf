/*
 * Ties several equal measurements to one internal unknown through a third half-edge on each
 * constraint, the value link, which sits in the unknown's ring of owners. A constraint takes its
 * target from the unknown, writes it into its own data and then answers from there. Detaching the
 * link takes the constraint out of the ring's count, and the methods here use that count, or the
 * ring's single owner, to decide whether the remaining constraint should be attached or taken out
 * too. The free functions make constraints ready for use and find them again by their ends.
 */
#include "graph/constraints/kinds/shared_value.h"

#include "graph/constraints/kinds/internal_edges.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "partition/partition.h"
#include "resolution/proxy/internal_unknown.h"

#include <cmath>

namespace rkn {
namespace {

edge_stack shared_distances(g_node& node) {
    edge_stack edges;
    collect_incident_distance_edges(node, edges);
    return edges;
}

// Both makers end here, so neither returns a constraint before it is reset and its implied
// constraints are added with the same owner ring.
value_d_node& made_ready(value_d_node& distance, constraint_ring& owner) {
    distance.reset();
    distance.add_implied_constraints(owner, true);
    return distance;
}

} // namespace

shared_value_d_node::shared_value_d_node(d_type type, g_node& first, g_node& second,
                                         internal_unknown& unknown, constraint_ring& owner, d_node* made_from,
                                         std::unique_ptr<value_holder> holder)
    : d_node(type, first, second, owner, {std::move(holder)}), source(made_from),
      value_link_(*this, unknown.owners) {
    // The holder argument may be null, while later steps such as `activate` write through
    // `data()`, so one is made sure of here.
    data()->ensure_holder();
}

// Null when the link is not linked. Methods that dereference the result untested, such as
// `attach_unknown` and `target_value`, need the link in place.
internal_unknown* shared_value_d_node::shared_unknown() const {
    return value_link_.is_linked() ? static_cast<internal_unknown*>(&value_link_.node()) : nullptr;
}

void shared_value_d_node::activate() {
    d_node::activate();
    // A measurement that fails leaves the stored value as it was.
    if (const std::optional<double> measured = measured_value()) data()->set_value(*measured);
}

// The link is released first, so that the count below covers only the others. With three owners,
// the first to go leaves two and nothing more happens; the second leaves one, which is taken out
// with the same status and finds a count of zero, so the recursion ends.
bool shared_value_d_node::set_status_and_detach(node_status status) {
    release_unknown();
    detach_halves();
    set_status(status);
    taken_out = true;
    const edge_ring& owners = value_link_.end_ring();
    if (owners.attached_count() == 1) owners.first()->constraint().set_status_and_detach(status);
    return true;
}

void shared_value_d_node::release_unknown() { value_link_.detach(); }

// Attaches the halves of the unknown's single owner when that is another constraint. This
// constraint's own link is not attached here.
void shared_value_d_node::attach_unknown() {
    half_edge* giver = shared_unknown()->single_owner();
    if (giver && giver != &value_link_) giver->constraint().attach_halves();
}

void shared_value_d_node::pass_to_unknown(node_list& revisit) { shared_unknown()->cleanup(revisit); }

void shared_value_d_node::pass_if_unlinked(node_list& revisit) {
    if (shared_unknown()->is_resolved())
        shared_unknown()->resolved_by_rule = true;
    else
        pass_to_unknown(revisit);
}

// Unlike `set_status_and_detach`, this keeps the halves attached, leaves `taken_out` alone and
// does not touch the other owners.
void shared_value_d_node::set_status_and_release(node_status status) {
    set_status(status);
    release_unknown();
}

void shared_value_d_node::detach_if_unknown_owner() {
    if (shared_unknown()->single_owner() == &value_link_) detach_halves();
}

void shared_value_d_node::attach_if_unknown_owner() {
    if (shared_unknown()->single_owner() == &value_link_) attach_halves();
}

// A set fixes the value only through another constraint of the unknown between the same two members.
bool shared_value_d_node::ends_in_same_group() {
    // Two ends outside any set would compare equal as null, so the first end's set is tested on
    // its own.
    if (!first().parent_set() || first().parent_set() != second().parent_set()) return false;
    for (half_edge& owner : value_link_.end_ring().all())
        if (&owner != &value_link_ && owner.constraint().other_end(first()) == &second()) return true;
    return false;
}

fixity shared_value_d_node::ends_fixed_relation() { return fixity::free; }

value_d_node::value_d_node(g_node& first, g_node& second, internal_unknown& unknown, constraint_ring& owner,
                           d_node* made_from, std::unique_ptr<value_holder> holder)
    : shared_value_d_node(d_type::distance, first, second, unknown, owner, made_from, std::move(holder)) {}

std::optional<double> value_d_node::target_value() {
    const internal_unknown& unknown = *shared_unknown();
    if (!unknown.has_value()) return std::nullopt;
    // Only a pair of points takes its sign from the flipped side: an unknown of 5 is stored and
    // returned as -5.
    const bool points = first().is_point() && second().is_point();
    if (points) {
        const double value = data()->side_flipped ? -unknown.value : unknown.value;
        data()->set_value(value);
        return value;
    }
    // The unknown is the gap that the distance measures; at a circle end the target folds the radius in by
    // the sides, as it does for any distance. Between points and circles the gap has no side, and a length
    // taken from a pair with sides may come signed.
    const bool without_side = is_point_or_circle(first().kind()) && is_point_or_circle(second().kind());
    // Stored before the base method is called, because that reads the value back from the data. An
    // unknown of -3 goes in as 3 between a point and a circle, but as -3 between a point and a
    // line.
    data()->set_value(without_side ? std::abs(unknown.value) : unknown.value);
    return d_node::target_value();
}

p_node_d_node::p_node_d_node(p_node& parameter, internal_unknown& unknown, constraint_ring& owner,
                             d_node* made_from)
    : shared_value_d_node(d_type::curve_parameter, parameter.curve(), parameter.far_geometry(), unknown,
                          owner, made_from),
      parameter_(parameter) {
    // The parameter keeps a plain pointer to this constraint, and `unlink` takes it out again.
    parameter.users.push_back(this);
}

void p_node_d_node::unlink() {
    std::erase(parameter_.users, this);
    shared_value_d_node::unlink();
}

bool p_node_d_node::set_status_and_detach(node_status status) {
    shared_value_d_node::set_status_and_detach(status);
    mark_p_node_edges(parameter_.constraint());
    return true;
}

// The link needs its own attach, since taking the constraint out detached it as well. Another
// owner that was taken out along with this one is not brought back here.
void p_node_d_node::reattach() {
    d_node::reattach();
    value_link()->attach();
    parameter_.constraint().p_node_edge_at_end = true;
    taken_out = false;
}

value_d_node& make_value_constraint(g_node& first, g_node& second, internal_unknown& unknown,
                                    constraint_ring& owner, d_node* source) {
    return made_ready(*new value_d_node(first, second, unknown, owner, source), owner);
}

value_d_node& make_value_distance(g_node& first, const position_record* on_first, g_node& second,
                                  const position_record* on_second, internal_unknown& unknown,
                                  constraint_ring& owner, d_node* source) {
    auto holder = std::make_unique<value_holder>(d_type::distance);
    if (on_first) holder->set_first_position(position_like(*on_first, first.geometry()), first.geometry());
    if (on_second)
        holder->set_second_position(position_like(*on_second, second.geometry()), second.geometry());
    return made_ready(*new value_d_node(first, second, unknown, owner, source, std::move(holder)), owner);
}

// ---- Queries

bool has_value_distance_edges(g_node& node) { return !shared_distances(node).empty(); }

d_node* constraint_to_cluster(g_node& a, const g_node& b) {
    const half_edge* found = first_edge_into_cluster(shared_distances(a), b);
    return found ? &found->constraint() : nullptr;
}

// Compares the unknowns and not their values, so two pairs count as equal before the common value
// is known. False means only that no such equality was found.
bool equal_distance_pairs(g_node& a, const g_node& b, g_node& c, const g_node& d) {
    const d_node *first = constraint_to_cluster(a, b), *second = constraint_to_cluster(c, d);
    return first && second && first->shared_unknown() == second->shared_unknown();
}

// Matches the node `b` itself, where `constraint_to_cluster` also accepts one identical to it.
// `except` lets a caller look for a second constraint beside the one it holds.
d_node* find_value_constraint(g_node& a, const g_node& b, sign_code side, const d_node* except) {
    for (half_edge& end : a.attached_edges()) {
        d_node& edge = end.constraint();
        if (edge.value_link() && edge.is(d_type::distance) && &end.far_node() == &b && edge.sign == side &&
            &edge != except)
            return &edge;
    }
    return nullptr;
}

void prepare_internal_unknowns(partition& part) {
    for (g_node& node : part.unknown_list)
        if (internal_unknown* unknown = node_cast<internal_unknown>(node)) unknown->analyse_owners();
}

} // namespace rkn
