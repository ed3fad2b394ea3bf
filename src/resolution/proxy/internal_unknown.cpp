/*
 * Reads a shared value off the geometry of one owner and hands it back to the owners. The ring of
 * owners drives the state: while attached owners remain the unknown cannot be solved, `cleanup`
 * lets the last attached one give the value, and `measuring_owner` then reads from the end of the
 * ring instead of its front. The subclasses differ in what they measure and in how they scale a
 * Newton step. Those that compare derivatives read through `link_place`, which also changes which
 * link of a pair is aligned, so measuring is not free of side effects.
 */
#include "resolution/proxy/internal_unknown.h"

#include "geometry/curved/curvature.h"
#include "graph/component_walk.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/constraints/kinds/equal_distance.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/node_predicates.h"
#include "graph/queries/configuration_tests.h"
#include "numeric/member_record.h"
#include "numeric/subproblem.h"
#include "partition/partition.h"

#include <algorithm>
#include <utility>

namespace rkn {
namespace {

// An owner without a solver record is no row of the running solve; starting lengths and bound
// writes pass over it.
bool is_being_solved(d_node& owner) { return owner.solver_record() != nullptr; }

// Where an equal-derivative link reads its curve. The link that is read becomes the aligned one of its pair.
struct link_place {
    explicit link_place(d_node& owner) : link(*owner.derivative_link()), curve(owner.first().geometry()) {
        // The partner is cleared only when this link was not aligned yet, so reading the same link
        // again changes nothing, while reading the other one swaps the two.
        if (!std::exchange(link.data()->aligned, true)) link.partner()->data()->aligned = false;
        if (!curve.is_curve()) return;
        side = help_side_for_end(link.source_end);
        // A fixed parameter wins over help points. Failing that, the place is the source's help
        // point for this end, then the default parameter of the end, then 0.
        if (const p_node* parameter = p_node_at(link.source_end); parameter && parameter->is_fixed()) {
            t = parameter->parameter();
            return;
        }
        const help_parameters found = link.source->help_points();
        const std::optional<double> own =
            end_of(link.source_end) == which_end::first ? found.first : found.second;
        t = own ? *own : help_parameter_for_end(link.source_end).value_or(0.0);
    }

    equal_derivative_link& link;
    const internal_geometry& curve;
    double t = 0;
    eval_side side = eval_side::none;
};

} // namespace

internal_unknown::internal_unknown(node_list& list, geometry_kind kind, node_class tag,
                                   int number_in_decomposition)
    : g_node(list, kind), index(number_in_decomposition) {
    // Paired with the decrement in the destructor. The class tags added next let a node be found
    // both as an internal unknown and as its own kind.
    ++live_count_;
    add_class(class_tag);
    add_class(tag);
    set_status(node_status::unresolved);
}

// Unlinking an owner's half-edge takes it out of the ring, so the first one is fetched anew each
// time instead of iterating over a ring that shrinks.
void internal_unknown::unlink() {
    while (!owners.empty()) owners.first()->unlink();
    g_node::unlink();
}

// With no attached owner left the value counts as given and adds no freedom.
freedom_split internal_unknown::freedoms() const {
    return {owners.attached().empty() ? 0 : freedom_count, 0};
}

void internal_unknown::plan_walk(walk_plan& plan) {
    for (half_edge& entry : owners.all()) plan.unknown_entry(entry);
}

resolution_level internal_unknown::update_solvability(g_node** representative, bool, bool) {
    if (representative) *representative = this;
    if (!owners.attached().empty()) return resolution_level::unresolvable;
    code = solve_code::closed_form;
    return resolution_level::waiting;
}

void internal_unknown::enter_plan(node_list& resolved) {
    move_to(resolved);
    serial = owner_partition()->next_resolution_number();
    set_status(node_status::resolved);
}

bool internal_unknown::resolve(node_list& resolved, node_list& unknown, constraint_ring&) {
    enter_plan(resolved);
    requeue_neighbours(unknown);
    return true;
}

// Demotion comes first, but an under-defined unknown still reads from its last owner. After
// `mark_resolved` there is no orientation, so the value the numeric solve found is kept and not
// measured again.
bool internal_unknown::apply_solution(const solve_request& request) {
    demote_resolved();
    if (request.mark_changed) mark_changed();
    return orientation == no_orientation || owners.empty() || measure_value();
}

void internal_unknown::demote_resolved() {
    if (is_resolved()) set_status(node_status::under_defined);
}

void internal_unknown::mark_resolved(subproblem&, node_list&) {
    set_status(node_status::resolved);
    orientation = no_orientation;
}

// The ring must not be empty: the chosen half-edge is dereferenced unchecked.
d_node& internal_unknown::measuring_owner() const {
    const bool open = is(node_status::unresolved) || is(node_status::over_defined);
    return (open ? owners.first() : owners.last())->constraint();
}

// None where a rule gave the value, where owners are still attached, or where the last owner has
// one end attached and the other detached.
half_edge* internal_unknown::single_owner() const {
    if (resolved_by_rule || is(node_status::unresolved) || owners.empty() || !owners.attached().empty())
        return nullptr;
    const d_node& last = owners.last()->constraint();
    return last.is_fully_attached() || last.is_fully_detached() ? owners.last() : nullptr;
}

// With two or more attached owners, only their ends are told to look again; with none, nothing
// happens. With exactly one, that owner becomes the giver: it is resolved and detached, and the
// unknown enters the plan behind it.
void internal_unknown::cleanup(node_list& revisit) {
    if (is_resolved()) return;
    resolved_by_rule = false;
    if (owners.attached_count() != 1) {
        for (half_edge& entry : owners.attached()) entry.constraint().d_node::notify_ends(revisit);
        return;
    }
    half_edge& entry = *owners.first();
    d_node& giver = entry.constraint();
    giver.set_status(node_status::resolved);
    entry.detach();
    giver.detach_halves();
    enter_plan(owner_partition()->resolved_list);
    // A free parameter that now has its value may let the curve length that depends on it be
    // resolved, so that node is queued too.
    const p_node* parameter = giver.valued_p_node();
    if (g_node* companion =
            parameter && !parameter->is_fixed() ? parameter->constraint().curve_length_node() : nullptr)
        companion->queue_for_resolution(revisit);
    giver.d_node::notify_ends(revisit);
}

// Fixed owners are compared with the first value measured. Say two measure 5 and 7: with a movable
// owner besides, all owners and their ends become not resolvable; with none, the owners are only
// retired as lying between fixed geometry. A single fixed owner alone is left as it is.
void internal_unknown::analyse_owners() {
    int fixed_count = 0, movable_count = 0, dimensioned_count = 0;
    std::optional<double> fixed_value;
    bool disagree = false;
    for (half_edge& entry : owners.attached()) {
        d_node& owner = entry.constraint();
        if (two_node_fixity(owner.first(), owner.second()) >= fixity::frozen) {
            ++movable_count;
            // Two such distances already make a contradiction, so the test is not run beyond that.
            if (dimensioned_count < 2) dimensioned_count += rigid_free_distance_between(owner);
            continue;
        }
        ++fixed_count;
        const std::optional<double> measured = disagree ? std::nullopt : owner.measured_value();
        if (!fixed_value)
            fixed_value = measured;
        else if (measured)
            disagree = std::abs(*measured - *fixed_value) > res_linear();
    }
    const bool contradictory = (disagree && movable_count > 0) || dimensioned_count >= 2;
    for (half_edge& entry : owners.attached()) {
        d_node& owner = entry.constraint();
        if (contradictory) {
            owner.set_status(node_status::not_resolvable);
            owner.first().set_status(node_status::not_resolvable);
            owner.second().set_status(node_status::not_resolvable);
        } else if (fixed_count >= 2 && movable_count == 0) {
            owner.retired = true;
            owner.set_status(node_status::between_fixed);
        }
    }
}

length_unknown::length_unknown(node_list& list, int number_in_decomposition)
    : internal_unknown(list, geometry_kind::scalar_unknown, class_tag, number_in_decomposition) {}

// Where the owner cannot be measured, the old value stays and the result is false.
bool length_unknown::measure_value() {
    const std::optional<double> measured = measuring_owner().measured_value();
    if (measured) value = *measured;
    return measured.has_value();
}

// The owners store the length as well, detached ones included, so they are scaled along with it:
// at factor 2, a length of 10 becomes 20 in both places.
void length_unknown::scale_value(double factor) {
    value *= factor;
    for (half_edge& entry : owners.all()) {
        dimension_data& data = *entry.holder().data();
        data.set_value(data.current_value() * factor);
    }
}

// The mean over the owners in the solve: 4 and 6 start at 5. Owners that cannot be measured are
// not counted, and with none left the start is 0.
void length_unknown::initial_value() {
    double sum = 0;
    int count = 0;
    for (half_edge& entry : owners.all())
        if (const std::optional<double> measured =
                is_being_solved(entry.constraint()) ? entry.holder().measured_value() : std::nullopt)
            sum += *measured, ++count;
    value = count > 0 ? sum / count : 0.0;
}

// The same owner is measured in both modes; a measurement that fails in either one counts as a
// change.
bool length_unknown::unchanged_between_modes() {
    const position_mode_scope scope(position_mode::solved);
    const std::optional<double> solved = measuring_owner().measured_value();
    set_position_mode(position_mode::trial);
    const std::optional<double> trial = measuring_owner().measured_value();
    return solved && trial && std::abs(*solved - *trial) < res_linear();
}

angle_unknown::angle_unknown(node_list& list, int number_in_decomposition)
    : internal_unknown(list, geometry_kind::scalar_unknown, class_tag, number_in_decomposition) {}

bool angle_unknown::measure_value() {
    const link_place at(measuring_owner());
    value =
        angle_of(at.curve.is_curve() ? at.curve.derivative_at(at.t, at.side) : at.curve.generic_direction());
    return at.curve.is_curve() || at.curve.is_line();
}

// Turning a unit vector instead of adding angles leaves it to `angle_of` to bring the result back
// into its range.
void angle_unknown::transform_value(const transform& t) {
    value = angle_of(t.rotate_vector({std::cos(value), std::sin(value)}));
}

void angle_unknown::add_step(std::span<const double> increments) {
    value += increments[0] / member->derivatives.rotation_scale;
    if (value > pi)
        value -= two_pi;
    else if (value <= -pi)
        value += two_pi;
}

magnitude_unknown::magnitude_unknown(node_list& list, int number_in_decomposition)
    : internal_unknown(list, geometry_kind::scalar_unknown, class_tag, number_in_decomposition) {}

// The link's source decides whether the value is a curvature or a radius, so the number means
// nothing without that form.
bool magnitude_unknown::measure_value() {
    const link_place at(measuring_owner());
    const bool as_curvature = static_cast<equal_derivative_d_node*>(at.link.source)->curvature_form;
    value = as_curvature ? curvature_at(at.curve, at.t, at.side)
                         : radius_of_curvature_at(at.curve, at.t, at.side);
    return at.curve.is_circle() || at.curve.is_curve();
}

void magnitude_unknown::add_step(std::span<const double> increments) {
    value += increments[0] / member->derivatives.derivative_vector_scale;
}

vector_unknown::vector_unknown(node_list& list, node_class tag, int number_in_decomposition)
    : internal_unknown(list, geometry_kind::vector_unknown, tag, number_in_decomposition) {
    add_class(class_tag);
}

// Where the curve yields no vector to compare, the value becomes zero and still counts as
// measured.
bool vector_unknown::measure_value() {
    const link_place at(measuring_owner());
    vector = compared_vector(at.link.source->type(), at.curve, at.t, at.side).value_or(vec2{});
    return true;
}

void vector_unknown::transform_value(const transform& t) { vector = t.rotate_vector(vector); }

// An equality that names the absorbed unknown must be pointed at the kept one before that is
// erased. The owners move over first too, since `unlink` would otherwise unlink them. Merging an
// unknown with itself has to stop early for the same reason.
void transfer_owner_refs(internal_unknown& kept, internal_unknown& absorbed) {
    if (&kept == &absorbed) return;
    for (half_edge& entry : absorbed.owners.all()) {
        d_node* source = entry.constraint().shared_value()->source;
        if (!source || !(source->is(d_type::equal_distance) || source->is(d_type::equal_parameter))) continue;
        if (auto& equality = static_cast<equality_d_node&>(*source); equality.unknown == &absorbed)
            equality.unknown = &kept;
    }
    absorbed.owners.move_edges_to(kept.owners);
    absorbed.unlink();
}

d_node* owner_between(const internal_unknown& unknown, const g_node& a, const g_node& b) {
    for (half_edge& entry : unknown.owners.all())
        if (d_node& owner = entry.constraint(); !owner.is(node_status::pruned) && owner.other_end(a) == &b)
            return &owner;
    return nullptr;
}

// Also true when no owner is attached.
bool all_members_in_subproblem(const internal_unknown& unknown, const subproblem& solver) {
    const edge_range entries = unknown.owners.attached();
    return std::all_of(entries.begin(), entries.end(),
                       [&](half_edge& entry) { return subproblem_has_entry(solver, entry.holder()); });
}

// Writes to detached owners as well, whether or not a solve is running.
void write_owner_values(internal_unknown& unknown) {
    for (half_edge& entry : unknown.owners.all()) entry.holder().data()->set_value(unknown.value);
}

void write_bound_owner_values(internal_unknown& unknown) {
    for (half_edge& entry : unknown.owners.all())
        if (is_being_solved(entry.constraint())) entry.holder().data()->set_value(unknown.value);
}

} // namespace rkn
