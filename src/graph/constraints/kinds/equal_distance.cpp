/*
 * Handles constraints that name four ends: equal distance and equal parameter. An equal distance
 * is decomposed into two value distances on one shared length unknown and is then detached itself;
 * from there on its status, difference and help points come from those two. Since a pair may take
 * over a distance that exists already, unknowns get merged, and the current one must be asked for
 * through shared_unknown. restore_ends drops the links to the decomposition, after which decompose
 * can run again.
 */
#include "graph/constraints/kinds/equal_distance.h"

#include "curves/measure/kind_rules.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/shared_value.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/node_predicates.h"
#include "host/routed_calls.h"
#include "partition/partition.h"
#include "resolution/proxy/internal_unknown.h"

#include <cmath>
#include <limits>

namespace rkn {
namespace {

// The shared distance of one pair. One that is there already is taken instead, with its unknown.
d_node& attach_pair(equal_distance_d_node& equality, g_node& a, g_node& b, const dimension_data& data,
                    constraint_ring& internal) {
    // The new distance is made before the search because its sign is part of what is looked for.
    // It is passed along as well, so that the search does not return it.
    value_d_node& fresh =
        make_value_distance(a, data.help_position_on(a.geometry()), b, data.help_position_on(b.geometry()),
                            *equality.unknown, internal, &equality);
    d_node* existing = find_value_constraint(a, b, fresh.sign, &fresh);
    if (!existing) return fresh;
    internal_unknown& kept = *existing->shared_unknown();
    // The owners move over to the unknown that is kept, and the equality follows. When this
    // happens for the first pair, the second pair is built on the kept unknown, which is what
    // makes the two equal.
    transfer_owner_refs(kept, *equality.unknown);
    equality.unknown = &kept;

    // Only the new one goes: the one it repeats must stay for the other pair.
    fresh.release_unknown();
    fresh.detach_halves();
    fresh.set_status(node_status::pruned);
    fresh.taken_out = true;
    return *existing;
}

// Such a distance has no side that could give it a sign.
bool is_unsigned_distance(const d_node& distance) {
    // True for two points, and for a point and a circle in either order. Two circles do not count.
    const g_node &a = distance.first(), &b = distance.second();
    return (a.is_point() && is_point_or_circle(b.kind())) || (a.is_circle() && b.is_point());
}

void copy_help_point(const dimension_data& from, dimension_data& to, const g_node& on) {
    // An undefined point is not copied, so the target keeps what it had.
    if (const std::optional<vec2> point = from.help_point_if_defined(on.geometry()))
        to.set_help_point_increment_on(on.geometry(), *point);
}

} // namespace

equality_d_node::equality_d_node(d_type type, g_node& first, g_node& second, g_node& third, g_node& fourth,
                                 constraint_ring& owner, value_source source)
    : d_node(type, first, second, owner, std::move(source)), third_(&third), fourth_(&fourth) {
    // The base class holds two ends. The note tells it that this constraint names more geometry
    // than those.
    note_names_further_geometry();
}

void equality_d_node::unlink() {
    // Undoes the registration at the third and fourth end. Internal constraints are left out of
    // it.
    if (!is_internal_constraint(*this))
        for (g_node* end : {third_, fourth_}) end->dependants.constraints.remove(*this);
    d_node::unlink();
}

void equality_d_node::restore_ends() {
    // The pointer is only dropped; the unknown itself is not deleted here.
    unknown = nullptr;
    d_node::restore_ends();
}

void equality_d_node::replace_end(g_node& old_node, g_node& new_node) {
    // Two separate tests, so a node that fills both places is replaced in both.
    if (third_ == &old_node) third_ = &new_node;
    if (fourth_ == &old_node) fourth_ = &new_node;
    d_node::replace_end(old_node, new_node);
}

d_status equality_d_node::worse_status(d_status status) {
    const d_status own = d_node::worse_status(status);
    // A constraint without an unknown has just its own status; otherwise the worse of the two
    // counts, so trouble with the shared value shows up here.
    return shared_unknown() ? worse_d_status(own, d_status_of(shared_unknown()->public_g_status())) : own;
}

fixity equality_d_node::ends_fixed_relation() {
    return four_node_fixity(first(), second(), *third_, *fourth_);
}

// ---- Equal distance

equal_distance_d_node::equal_distance_d_node(g_node& first, g_node& second, g_node& third, g_node& fourth,
                                             constraint_ring& owner, value_source source)
    : equality_d_node(d_type::equal_distance, first, second, third, fourth, owner, std::move(source)),
      second_data_(create_dimension_data(d_type::equal_distance, third, fourth,
                                         {nullptr, data()->host_item, data()->extension_owned})) {}

// Unknowns are merged as rules find their lengths equal, so the distances know best.
internal_unknown* equal_distance_d_node::shared_unknown() const {
    // Before the decomposition is complete, the unknown stored by decompose is the one to use.
    return second_value ? second_value->shared_unknown() : unknown;
}

void equal_distance_d_node::decompose(node_list& unknowns, constraint_ring& internal, int& counter) {
    unknown = new length_unknown(unknowns, counter++);
    unknown->reset_solving_state();
    // The order matters: each call may exchange the unknown of the equality, and the second has to
    // start from what the first left.
    first_value = &attach_pair(*this, first(), second(), *data(), internal);
    second_value = &attach_pair(*this, *third_end(), *fourth_end(), *second_data_, internal);
    // An unknown with one attached distance equates nothing, as when both pairs lead to the same
    // distance. That distance would then hold a value nobody else uses, so it is pruned.
    if (first_value->value_link()->end_ring().attached_count() == 1)
        first_value->set_status_and_detach(node_status::pruned);
    // The two distances now do its work. Being detached also keeps a later pass over attached
    // constraints from decomposing it twice.
    detach_halves();
    set_status(node_status::redundant);
}

bool equal_distance_d_node::links_pair(const g_node& a, const g_node& b) const {
    // Accepts each pair in either order. Nodes from different pairs, such as the first and the
    // third, are not linked by this constraint.
    return other_end(a) == &b || (&a == third_end() && &b == fourth_end()) ||
           (&a == fourth_end() && &b == third_end());
}

double equal_distance_d_node::distance_difference(bool use_recorded_ends) {
    // Without a decomposition there is nothing to compare, and the difference counts as zero.
    if (!first_value || !second_value) return 0.0;
    const measure_options how{.signed_by_side = true, .use_recorded_ends = use_recorded_ends};
    const std::optional<double> measured_a = first_value->measured_value(how);
    const std::optional<double> measured_b = second_value->measured_value(how);
    // A distance that cannot be measured, such as one between crossing lines, equals nothing.
    if (!measured_a || !measured_b) return std::numeric_limits<double>::infinity();
    const double a = *measured_a, b = *measured_b;
    // Sides matter only if both distances have one and neither is alone on its unknown. For 5 and
    // -5 the difference by size is 0, but with sides it is 10.
    const bool by_size = is_unsigned_distance(*first_value) || is_unsigned_distance(*second_value) ||
                         is_single_owner_of_unknown(*first_value) ||
                         is_single_owner_of_unknown(*second_value);
    return by_size ? std::abs(std::abs(a) - std::abs(b)) : std::abs(a - b);
}

// The solve moves the help points of the two distances; the constraint shows them as its own.
void equal_distance_d_node::copy_value_help_points() {
    if (!first_value || !second_value) return;
    copy_help_point(*first_value->data(), *data(), first());
    copy_help_point(*first_value->data(), *data(), second());
    copy_help_point(*second_value->data(), *second_data_, *third_end());
    copy_help_point(*second_value->data(), *second_data_, *fourth_end());
}

void equal_distance_d_node::reset(bool keep_help_positions) {
    // The base class looks after the data of the first pair only. This and the overrides below
    // repeat the step on second_data_, which would otherwise fall behind.
    d_node::reset(keep_help_positions);
    second_data_->reset_flags();
}

void equal_distance_d_node::refresh(bool full) {
    d_node::refresh(full);
    second_data_->refresh();
}

void equal_distance_d_node::restore_ends() {
    // The pointers must go together with the decomposition. A null first_value is also how
    // decompose_equal_distances recognises a constraint that still has to be decomposed.
    first_value = second_value = nullptr;
    equality_d_node::restore_ends();
}

void equal_distance_d_node::replace_end(g_node& old_node, g_node& new_node) {
    second_data_->replace_geometry(&old_node.geometry(), &new_node.geometry());
    equality_d_node::replace_end(old_node, new_node);
}

void equal_distance_d_node::set_application_pointer(void* pointer) {
    d_node::set_application_pointer(pointer);
    second_data_->host_item = pointer;
}

void equal_distance_d_node::reset_help_increments() {
    d_node::reset_help_increments();
    second_data_->reset_help_increments();
}

void equal_distance_d_node::reset_status_and_data(trial_start start, bool keep_help_positions) {
    d_node::reset_status_and_data(start, keep_help_positions);
    second_data_->update_help_positions(start, false, keep_help_positions);
}

void equal_distance_d_node::report_help_positions() {
    d_node::report_help_positions();
    second_data_->report_help_positions();
}

void equal_distance_d_node::clear_positions_reported() {
    d_node::clear_positions_reported();
    second_data_->positions_reported = false;
}

void equal_distance_d_node::update_help_points() {
    // The two distances are brought up to date first, since the copy below takes their points as
    // they are.
    for (d_node* value : {first_value, second_value})
        if (value) value->update_help_points();
    copy_value_help_points();
}

void equal_distance_d_node::flip_increments(traversal_mark& done) {
    for (d_node* value : {first_value, second_value})
        if (value && done.set(*value)) value->flip_increments(done);
    copy_value_help_points();
}

void equal_distance_d_node::swap_mode_offsets(traversal_mark& done) {
    for (d_node* value : {first_value, second_value})
        if (value && done.set(*value)) value->swap_mode_offsets(done);
    copy_value_help_points();
}

void equal_distance_d_node::unmark_parts(traversal_mark& done) {
    // Clears the marks on the two distances so that they can be visited again with the same
    // traversal mark.
    for (d_node* value : {first_value, second_value})
        if (value) done.clear(*value);
}

equal_distance_d_node* create_equal_distance(partition& part, void* host_item, g_node& first, g_node& second,
                                             g_node& third, g_node& fourth, bool extension_owned) {
    // Happens before the checks, so a refused request forgets the evaluation too.
    part.forget_evaluation();
    // A pair needs two different nodes, and the type below is asked of the host item, so null is
    // returned without them. Callers have to expect null for invalid pairs as well.
    if (&first == &second || &third == &fourth || !host_item) return nullptr;
    const auto type = static_cast<d_type>(routed_dimension_type(item_ref::of(host_item, extension_owned)));
    if (!equal_distance_pairs_valid(type, first.geometry(), second.geometry(), third.geometry(),
                                    fourth.geometry()))
        return nullptr;

    auto* equality = new equal_distance_d_node(first, second, third, fourth, part.constraint_list,
                                               {nullptr, host_item, extension_owned});
    equality->reset();
    // The constraint is entered at the four ends, and unlink has to take it out of the same
    // places.
    for (g_node* end : {&first, &second, &third, &fourth}) end->dependants.constraints.add(*equality);
    return equality;
}

bool decompose_equal_distances(partition& part, constraint_ring& constraints, undecomposed which) {
    bool any = false;
    for (d_node& edge : constraints) {
        if (!edge.is(d_type::equal_distance)) continue;
        auto& equality = static_cast<equal_distance_d_node&>(edge);
        // The two modes differ: attached takes what is still in the graph, while the other takes
        // whatever has no decomposition, attached or not.
        if (which == undecomposed::attached ? !edge.is_attached() : equality.first_value != nullptr) continue;
        equality.decompose(part.unknown_list, part.internal_constraint_list, part.internal_variable_counter);
        any = true;
    }
    return any;
}

bool decompose_equal_distances_all(partition& part) {
    const bool of_host = decompose_equal_distances(part, part.constraint_list, undecomposed::attached);
    // The call stands to the left of the or on purpose: the other way round, success with the
    // host's constraints would skip those of automatic dimensioning.
    return decompose_equal_distances(part, part.autodim_constraint_list, undecomposed::attached) || of_host;
}

// ---- Equal parameter

equal_parameter_d_node::equal_parameter_d_node(p_node& first, p_node& second, constraint_ring& owner,
                                               void* host_item)
    : equality_d_node(d_type::equal_parameter, first.curve(), first.far_geometry(), second.curve(),
                      second.far_geometry(), owner, {nullptr, host_item}),
      first_(first), second_(second) {
    // Both parameters keep a plain pointer to this constraint, which unlink must erase before the
    // object goes.
    first.users.push_back(this);
    second.users.push_back(this);
}

// Chains are merged as they meet, so the parameter's edge knows best.
internal_unknown* equal_parameter_d_node::shared_unknown() const {
    if (!unknown) return nullptr;
    // The first user with a value link answers. If none has one, the result is null even though an
    // unknown was assigned.
    for (const d_node* user : first_.users)
        if (user->value_link()) return user->shared_unknown();
    return nullptr;
}

void equal_parameter_d_node::unlink() {
    for (p_node* parameter : {&first_, &second_}) {
        // Erased from both lists of both parameters, since either could otherwise still lead to
        // this constraint.
        std::erase(parameter->users, this);
        std::erase(parameter->equal_parameters, this);
    }
    equality_d_node::unlink();
}

fixity equal_parameter_d_node::ends_fixed_relation() {
    if (first_.is_fixed() && second_.is_fixed()) return fixity::fixed;
    // Both ends of a curve length are the curve itself, so the fixity of the nodes says nothing
    // about the place on it: on a fixed curve the parameter may still move. This test therefore
    // has to come before the one on the four nodes.
    if (first_.constraint().is(d_type::curve_length) || second_.constraint().is(d_type::curve_length))
        return fixity::free;
    return equality_d_node::ends_fixed_relation();
}

} // namespace rkn
