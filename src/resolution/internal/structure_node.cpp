/*
 * Ties three geometries through one graph node, with an edge to each of the two members and one to
 * the midpoint, axis or pattern. make() builds the node and then its edges, which keep a reference
 * back to it, so a status change or detachment asked of one edge is worked out over all three. Two
 * flags record whether the structure still relates positions and directions; as other constraints
 * take these parts over, release() clears them, and giving up the last one retires the structure.
 * The node has nothing to compute itself: it can be solved once no edge is attached to it, and
 * applying its solution takes over the quality of its neighbours.
 */
#include "resolution/internal/structure_node.h"

#include "curves/placement/structure_codes.h"
#include "curves/placement/symmetry_replace.h"
#include "geometry/relations/distances.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/implied_constraints.h"
#include "graph/node_predicates.h"
#include "numeric/subproblem.h"
#include "partition/partition.h"
#include "resolution/internal/internal_node.h"

#include <algorithm>

namespace rkn {

// ---- The edges

structure_constraint::structure_constraint(d_type type, g_node& geometry, structure_node& structure,
                                           constraint_ring& owner)
    : d_node(type, geometry, structure, owner, {std::make_unique<value_holder>(type)}),
      structure_(structure) {
    note_names_further_geometry();
}

g_node* structure_constraint::symmetry_axis() const { return &structure_.reference(); }

// The edge counts as angular once the structure has given up positions but still relates
// directions, and then just for a geometry that has a direction.
bool structure_constraint::is_angular() const {
    return !structure_.relates_positions() && structure_.relates_directions() && shape_has_direction(first());
}

// The stored count runs from the first member to the second, so the opposite way negates it: 3
// steps forward are -3 back.
int structure_constraint::pattern_multiplier(const g_node& from, const g_node& to) {
    const int steps = structure_.decomposed_constraint().data()->pattern_multiplier();
    // The members may have been replaced by proxies since the constraint was made.
    if (&from == &structure_.first() && &to == &structure_.second()) return steps;
    if (&from == &structure_.second() && &to == &structure_.first()) return -steps;
    // Nodes that are not the present members are looked up by their geometry instead of their
    // address.
    return structure_.decomposed_constraint().data()->pattern_multiplier(from.geometry(), to.geometry());
}

// Each value comes from the opposite member as it stands now: if the other end lies 5 from the
// midpoint, this end must lie 5 from it too. other_end() is not null here, because make() gives
// these two edge types to members. The remaining edge types carry no distance and answer 0.
std::optional<double> structure_constraint::target_value() {
    const internal_geometry& reference = structure_.reference().geometry();
    if (is(d_type::midpoint_end))
        return point_distance_to_g(reference.generic_point(), structure_.other_end(first())->geometry());
    if (is(d_type::symmetry_member))
        return signed_offset_from_line(structure_.other_end(first())->geometry(), reference);
    return 0.0;
}

// The members of a linear pattern are parallel.
bool structure_constraint::add_implied_constraints(constraint_ring& implied, bool even_if_same_class) {
    // first() is the geometry of this edge, not of the structure, so an edge that ends at a line
    // adds nothing while the one at the linear pattern does.
    g_node &a = structure_.first(), &b = structure_.second();
    if (!first().is(geometry_kind::linear_pattern) || !shape_has_direction(a, true) ||
        !shape_has_direction(b, true))
        return false;
    // Without the caller's insistence, members already known to be parallel get no second
    // constraint.
    if (!even_if_same_class && (parallel_partner(*this) || same_direction_id(a, b))) return false;
    make_implied_parallel(a, b, implied);
    return true;
}

// A geometry outside any set has a null parent, which must not count as a group shared with the
// others.
bool structure_constraint::ends_in_same_group() {
    const g_node* set = structure_.first().parent_set();
    return set && structure_.second().parent_set() == set && structure_.reference().parent_set() == set;
}

fixity structure_constraint::ends_fixed_relation() {
    return three_node_fixity(structure_.first(), structure_.second(), structure_.reference());
}

void structure_constraint::reset(bool keep_help_positions) {
    d_node::reset(keep_help_positions);
    // The third edge takes its count from the first edge as that stands now, so the first must be
    // reset before it. make() resets them in that order.
    if (this == &structure_.reference_edge()) freedoms_removed = structure_.first_edge().freedoms_removed;
}

bool structure_constraint::set_status_and_detach(node_status status) {
    structure_.retire(status);
    return true;
}

void structure_constraint::release_unknown() {
    for (d_node* edge : structure_.edges()) {
        edge->set_status(node_status::resolved);
        // On an edge, first_edge() is the half-edge at the geometry; on the structure, the same
        // name gives a whole edge. The other two geometries are let go here, while this edge stays
        // attached to its own.
        if (edge != this) edge->first_edge().detach();
    }
}

// The structure goes into the plan as resolved, and the geometries at the other two edges, or the
// sets that contain them, are queued because what holds them has changed.
void structure_constraint::pass_to_unknown(node_list& revisit) {
    structure_.set_status(node_status::resolved);
    enter_into_plan(structure_, structure_.owner_partition()->resolved_list);
    for (d_node* edge : structure_.edges())
        if (edge != this) edge->first().containing_set_or_self().queue_for_resolution(revisit);
}

void structure_constraint::set_status_and_release(node_status status) {
    for (d_node* edge : structure_.edges()) edge->set_status(status);
}

void structure_constraint::detach_outside(subproblem& problem) {
    for (d_node* edge : structure_.edges())
        if (!subproblem_has_member(problem, edge->first().containing_set_or_self()))
            edge->first_edge().detach();
    // This must follow the first loop, whose result it reads. An edge to a geometry outside has
    // lost its half there and keeps the one at the structure; an edge still attached at its
    // geometry loses the half at the structure. No edge stays attached at both ends.
    for (d_node* edge : structure_.edges())
        if (edge->first_edge().is_attached()) edge->second_edge().detach();
}

void structure_constraint::notify_outside(subproblem& problem, node_list& revisit) {
    // The status test keeps the structure from entering the plan twice when more than one of its
    // edges is notified.
    if (!subproblem_has_member(problem, structure_) && !structure_.is_resolved()) {
        structure_.set_status(node_status::resolved);
        enter_into_plan(structure_, structure_.owner_partition()->resolved_list);
    }
    for (d_node* edge : structure_.edges())
        if (g_node& end = edge->first().containing_set_or_self(); !subproblem_has_member(problem, end))
            end.queue_for_resolution(revisit);
}

// ---- The node

structure_node::structure_node(d_node& decomposed, node_list& nodes)
    : g_node(nodes, geometry_kind::structure), decomposed_(decomposed),
      directions_(!decomposed.is(d_type::midpoint)) {
    add_class(class_tag);
    // is_symmetry() and is_pattern() read this second class, and make() relies on them to choose
    // the edge types. Whatever is neither a midpoint nor a symmetry counts as a pattern.
    add_class(decomposed.is(d_type::midpoint)    ? node_class::midpoint_structure
              : decomposed.is(d_type::symmetric) ? node_class::symmetry_structure
                                                 : node_class::pattern_structure);
}

structure_node& structure_node::make(d_node& decomposed, g_node& first, g_node& second, g_node& reference,
                                     node_list& nodes, constraint_ring& internal) {
    structure_node& node = *new structure_node(decomposed, nodes);
    node.reset_solving_state();
    node.set_cluster_id(-1);

    const d_type member = node.is_symmetry()  ? d_type::symmetry_member
                          : node.is_pattern() ? d_type::pattern_member
                                              : d_type::midpoint_end;
    const d_type third = node.is_symmetry()  ? d_type::symmetry_axis
                         : node.is_pattern() ? d_type::pattern_member
                                             : d_type::midpoint_centre;
    // The order is fixed: first member, second member, reference. The accessors find the edges by
    // these positions.
    node.edges_ = {new structure_constraint(member, first, node, internal),
                   new structure_constraint(member, second, node, internal),
                   new structure_constraint(third, reference, node, internal)};
    // Making the later edges links them at the structure and its geometry, which changes nothing that the
    // classification of the earlier ones reads: each is reset as it was made.
    for (d_node* edge : node.edges_) edge->reset_as_made();
    return node;
}

g_node* structure_node::other_end(const g_node& member) const {
    return &member == &first() ? &second() : &member == &second() ? &first() : nullptr;
}

bool structure_node::all_edges_attached() const {
    return std::all_of(edges_.begin(), edges_.end(),
                       [](const d_node* edge) { return edge->is_fully_attached(); });
}

// Read from the side that the pattern's member rule stored.
bool structure_node::copy_runs_against() const {
    return pattern_copy_runs_against(static_cast<int>(first_edge().governing_data().current_sign().value));
}

// All or nothing: when the second edge refuses, the first is reattached and both parts stay as
// they were.
bool structure_node::retire(node_status status) {
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        // The base version is named explicitly because the override in structure_constraint calls
        // retire() again and would recurse without end.
        if (edges_[i]->d_node::set_status_and_detach(status)) continue;
        while (i > 0) edges_[--i]->reattach();
        return false;
    }
    positions_ = directions_ = false;
    return true;
}

// A line in a symmetry starts with both parts. Releasing its direction clears that flag and takes
// 1 from the count of each edge; releasing its position then finds no other part, retires the
// structure and takes 1 more. A part already gone answers false and changes nothing, so no freedom
// is subtracted twice.
bool structure_node::release(bool& part, bool other_part, int freedoms) {
    if (!part) return false;
    if (other_part)
        part = false;
    else
        retire();
    for (d_node* edge : edges_) edge->freedoms_removed -= freedoms;
    return true;
}

// A midpoint never has a direction part, so for it this answers false.
bool structure_node::release_direction() { return release(directions_, positions_, 1); }

bool structure_node::release_position() {
    // Passing false for the other part retires the structure at once, even if the direction flag
    // is still set, and leaves the freedom counts alone.
    if (first().is_point() || first().is(geometry_kind::circle)) return release(positions_, false, 0);
    return (first().is_line() || first().is_ellipse()) && release_position_to_proxy();
}

bool structure_node::release_position_to_proxy() {
    // Other shapes answer true with both parts and all counts left as they are.
    if (!shape_is_basic(first()) && !first().is_circle()) return true;
    // An ellipse gives up two freedoms with its position, a basic shape or circle one.
    return release(positions_, directions_, first().is_ellipse() ? 2 : 1);
}

// Unlike resolve(), this does not wait for the edges to be detached, and it marks them resolved
// along with the node.
void structure_node::resolve_into(node_list& resolved) {
    set_status(node_status::resolved);
    enter_into_plan(*this, resolved);
    for (d_node* edge : edges_) edge->set_status(node_status::resolved);
}

void structure_node::detach_all_edges() {
    for (d_node* edge : edges_) edge->detach_halves();
}

void structure_node::attach_all_edges() {
    for (d_node* edge : edges_) edge->attach_halves();
}

solve_code structure_node::solvability(g_node** representative, edge_stack*, bool) {
    // An attached edge means that a geometry still has to be dealt with first. With none left, the
    // structure follows from its geometries and counts as closed form.
    if (incident.attached_count() > 0) return solve_code::none;
    if (representative) *representative = this;
    return code = solve_code::closed_form;
}

resolution_level structure_node::update_solvability(g_node** representative, bool, bool) {
    return solvability(representative, nullptr, true) != solve_code::none ? resolution_level::immediate
                                                                          : resolution_level::unresolvable;
}

bool structure_node::resolve(node_list& resolved, node_list&, constraint_ring&) {
    if (incident.attached_count() > 0) return false;
    set_status(node_status::resolved);
    enter_into_plan(*this, resolved);
    return true;
}

bool structure_node::apply_solution(const solve_request&) {
    demote_resolved();
    mode_result quality = mode_result::full;
    // One partial neighbour is enough: two full ones and one partial give partial.
    for (const half_edge& edge : attached_edges())
        if (edge.far_node().current_mode_word() == mode_result::partial) quality = mode_result::partial;
    set_mode_value(quality);
    return true;
}

} // namespace rkn
