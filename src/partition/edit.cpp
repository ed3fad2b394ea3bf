/*
 * Carries the host's edits into a partition's graph: it adds geometry, constraints, radii and
 * patterns, and erases, fixes, freezes or regroups what is there. Adding a constraint or radius
 * asks the host for its type, refuses one that does not suit the geometry, and then either builds
 * a node or adopts the candidate that an automatic evaluation has on offer. The result is entered
 * among the dependants of the geometry it names, which is where `erase_dependent_constraints`
 * later looks. Edits also decide how much of the last evaluation may be kept, so that step comes
 * before the graph changes.
 */
#include "partition/edit.h"

#include "automation/dimensioning/dimension_masks.h"
#include "curves/measure/kind_rules.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/constraints/kinds/curve_length.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/normal/normal.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/g_node_update.h"
#include "graph/geometry_factory.h"
#include "graph/node_links.h"
#include "graph/node_predicates.h"
#include "graph/records/component_transforms.h"
#include "graph/unknowns/r_node.h"
#include "host/routed_calls.h"
#include "kinds/patterns/pattern_node.h"
#include "kinds/sets/set_node.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"

#include <utility>

namespace rkn {
namespace {

// The host's answer is cast unchecked and then bounded from above. The enum is unsigned, so an
// answer of -1 becomes 4294967295 and is refused by the same test.
std::optional<d_type> type_of_dimension(void* item, bool for_extension) {
    if (!item) return std::nullopt;
    const auto type = static_cast<d_type>(routed_dimension_type(item_ref::of(item, for_extension)));
    return type <= d_type::curve_length ? std::optional(type) : std::nullopt;
}

// Both paths that build a constraint end here. An adopted candidate does not pass through.
void make_ready(partition& p, d_node& constraint) {
    constraint.refresh();
    constraint.activate();
    p.balance_accounting = false;
}

// Handles a dimension whose two ends are the same node, which only an equal derivative or a curve
// length may have. Both tests precede the forgetting, so a refused item leaves the evaluation
// intact. The curve is entered as a dependant holder once, here, because `partition_add_d` returns
// this result directly.
d_node* add_on_one_curve(partition& p, void* item, d_type type, g_node& curve) {
    if (!d_type_applies(type, curve.geometry(), nullptr)) return nullptr;
    if (!is_equal_derivative_d_type(type) && type != d_type::curve_length) return nullptr;
    p.forget_evaluation_for_edit();
    d_node* added = nullptr;
    if (type == d_type::curve_length)
        added = new curve_length_d_node(curve, p.constraint_list, item);
    else
        added = new equal_derivative_d_node(type, curve, curve, p.constraint_list, item);
    make_ready(p, *added);
    curve.dependants.constraints.add(*added);
    return added;
}

// The specialised node types must be picked before the general `d_node`. The equal derivative
// takes only the host item from `source`.
d_node& make_constraint(partition& p, d_type type, g_node& first, g_node& second, value_source source) {
    if (type == d_type::normal)
        return *new normal_d_node(first, second, p.constraint_list, std::move(source));
    if (is_equal_derivative_d_type(type))
        return *new equal_derivative_d_node(type, first, second, p.constraint_list, source.host_item);
    return *new d_node(type, first, second, p.constraint_list, std::move(source));
}

// Constraints added after a check leave its analysis in place for the next check.
void forget_evaluation_for_new_constraint(partition& p) {
    // The first constraint after a check moves the stage from checked to extended; the second
    // finds it extended and returns at once. The old stage is read before the forgetting, which
    // may change it.
    if (p.stage == solve_stage::extended) return;
    const bool was_checked = p.stage == solve_stage::checked;
    p.forget_evaluation_for_edit(false);
    if (was_checked) p.stage = solve_stage::extended;
}

// The host accepts a proposed constraint by adding one that says the same.
d_node* adopt_candidate(partition& p, void* item, d_type type, g_node& first, g_node& second,
                        bool for_extension) {
    // The host's item is wrapped in temporary dimension data, just to compare it with the
    // candidate. On a mismatch the result is null and the candidate stays on offer.
    d_node* candidate = p.automatic_candidate->as_d_node();
    dimension_data offered(type, item, nullptr, &first.geometry(), &second.geometry());
    offered.extension_owned = for_extension;
    offered.reset_flags();
    offered.refresh();
    if (!candidate || !candidate->same_dimension_as(offered, first, second)) return nullptr;
    return &adopt_as_host_constraint(p, *candidate, item);
}

r_node* adopt_radius_candidate(partition& p, void* item, d_type type, g_node& circle) {
    r_node* candidate = p.automatic_candidate->as_r_node();
    dimension_data offered(type, item, nullptr, &circle.geometry());
    offered.reset_flags();
    offered.refresh();
    if (!candidate || !candidate->same_dimension_as(offered, circle)) return nullptr;
    // The same node lives on under the host's item. Clearing the candidate sends the next radius
    // down the ordinary building path, unless another is proposed first.
    candidate->rebind(item, p.radius_list);
    p.automatic_candidate = nullptr;
    return candidate;
}

// The nodes that the erasure takes with it are pending until it is over.
void erase(partition& p, graph_element& node) {
    // The length at entry is kept because one erasure can run inside another. With 2 nodes
    // pending, an unlink that adds 3 is cut back from 5 to 2, so the outer erasure keeps its own
    // entries.
    const int erasures_in_progress = p.core.pending_nodes.size();
    node.unlink();
    p.core.pending_nodes.truncate(erasures_in_progress);
    p.change_kind = pending_change::unknown;
}

} // namespace

g_node* partition_add_g(partition& p, void* item, bool for_extension) {
    // No host item means internal geometry, which is returned without touching the evaluation
    // state.
    if (!item) return new g_node(p.unknown_list, geometry_kind::internal);
    const auto kind = static_cast<geometry_kind>(routed_g_identify(item_ref::of(item, for_extension)));
    if (kind < geometry_kind::point || kind > geometry_kind::set || kind == geometry_kind::spline)
        return nullptr;
    if (kind == geometry_kind::set) return new set_g_node(p.unknown_list, make_host_geometry(kind, item));
    // Plain sets have already returned, so this catches the remaining set kind. Neither kind of
    // set reaches the propagation and planning below.
    if (is_set(kind)) return new scalable_set_g_node(p.unknown_list, make_host_geometry(kind, item));

    auto* node = new g_node(p.unknown_list, make_host_geometry(kind, item, for_extension));
    p.balance_accounting = false;
    p.step_back_kept = false;
    p.identical.dirty = true;
    node->propagate_geometry(false);
    // Nothing constrains the node yet, so it joins the plan without disturbing it.
    if (p.stage == solve_stage::published || p.stage == solve_stage::at_initial) {
        // In any other stage the node just waits among the unknowns for the next evaluation.
        node->reset_solving_state();
        node->resolve(p.resolved_list, p.unknown_list, p.internal_constraint_list);
    }
    return node;
}

d_node* partition_add_d(partition& p, void* item, g_node& first, g_node& second, bool for_extension) {
    const std::optional<d_type> type = type_of_dimension(item, for_extension);
    if (!type) return nullptr;
    if (&first == &second) return add_on_one_curve(p, item, *type, first);
    if (!d_type_applies(*type, first.geometry(), &second.geometry())) return nullptr;

    d_node* added = nullptr;
    // With a candidate on offer, only an item that says the same is accepted; anything else adds
    // nothing.
    if (is_automatic(p.kind) && p.automatic_candidate) {
        added = adopt_candidate(p, item, *type, first, second, for_extension);
        if (!added) return nullptr;
    } else {
        // An automatic evaluation is still running when it adds constraints, so its own state must
        // not be forgotten here.
        if (!is_automatic(p.kind)) forget_evaluation_for_new_constraint(p);
        added = &make_constraint(p, *type, first, second,
                                 {.holder = nullptr, .host_item = item, .extension_owned = for_extension});
        make_ready(p, *added);
        // This list is kept only after an edit has forgotten the evaluation.
        if (p.forgotten_for_edit) p.added_since_edit.push_back(added);
    }
    // A distance measured along a line depends on that line as well as on its two ends. The line
    // is null for other constraints.
    for (g_node* named : {&first, &second, distance_direction(*added).line})
        if (named) named->dependants.constraints.add(*added);
    return added;
}

r_node* partition_add_r(partition& p, void* item, g_node& circle) {
    const std::optional<d_type> type = type_of_dimension(item, false);
    if (!type || !is_radius_d_type(*type) || !d_type_applies(*type, circle.geometry(), nullptr))
        return nullptr;

    // Narrower than the `is_automatic` test in `partition_add_d`: only autodimensioning can have a
    // radius adopted or keep its evaluation.
    const bool dimensioning = p.kind == evaluation_kind::autodimension;
    r_node* added = nullptr;
    if (dimensioning && p.automatic_candidate) {
        added = adopt_radius_candidate(p, item, *type, circle);
        if (!added) return nullptr;
    } else {
        if (!dimensioning) p.forget_evaluation_for_edit();
        added = new r_node(*type, circle, p.radius_list, {.holder = nullptr, .host_item = item});
        added->refresh();
    }
    circle.dependants.constraints.add(*added);
    return added;
}

// The node itself is kept, so pointers to the candidate stay good. Entering it among the
// dependants is left to the caller, as `partition_add_d` does.
d_node& adopt_as_host_constraint(partition& p, d_node& candidate, void* item) {
    candidate.set_application_pointer(item);
    candidate.data()->release_holder();
    candidate.move_to(p.constraint_list);
    p.automatic_candidate = nullptr;
    return candidate;
}

g_node* partition_add_pattern(partition& p, void* item, g_node& base) {
    // The evaluation is forgotten even if no pattern node can then be made.
    p.forget_evaluation_for_edit();
    g_node* pattern = pattern_node_new(item, base, p.unknown_list);
    if (pattern) base.attach_node(*pattern);
    return pattern;
}

void partition_erase_d(partition& p, d_node& constraint) {
    if (p.core.is_being_erased(constraint)) return;
    // Erasing a constraint added since the step that an undo takes back takes that edit back.
    const bool added_since = p.takes_back_addition(constraint);
    p.drop_chirality_requests();
    // Taking back a recent addition passes false, as adding a constraint does; any other erasure
    // passes true.
    p.forget_evaluation_for_edit(!added_since);
    erase(p, constraint);
}

void partition_erase_g(partition& p, g_node& node) {
    if (p.core.is_being_erased(node)) return;
    // The plan survives only the loss of a node that nothing in it refers to.
    if (is_isolated_node(node) && !node.resolving_node && node.sub_nodes().empty() && !is_drag(p.kind)) {
        // A move record that contains the node would go on naming it after it has left.
        for (component_transform_record& record : p.move_records)
            if (record.contains(node)) delete &record;
        p.level_queue.clear();
        p.balance_accounting = false;
        p.step_back_kept = false;
    } else {
        p.forget_evaluation_and_requests();
        // From here on `partition_add_d` records the constraints it adds in `added_since_edit`.
        p.forgotten_for_edit = true;
    }
    // The request, the listing and the dimension masks can refer to the node whichever branch was
    // taken, so they are cleaned before it is unlinked.
    std::erase(p.request.nodes, &node);
    p.listed.clear();
    if (p.core.first_partition->autodim_masks) p.core.first_partition->autodim_masks->forget(node);
    erase(p, node);
    p.identical.dirty = true;
}

void partition_erase_e(partition& p, d_node_base& node) {
    if (p.core.is_being_erased(node)) return;
    p.forget_evaluation_for_edit();
    erase(p, node);
}

// Deals with constraints that name the geometry in a further role. A profile constraint, or one
// using it as axis, middle, pattern or third or fourth end, is unlinked. One that only takes its
// direction from it survives and loses the direction.
void erase_dependent_constraints(partition& p, g_node& geometry) {
    auto& dependants = geometry.dependants.constraints;
    // Unlinking one constraint may shorten this list further, so no iterator is held. Each pass
    // takes the last entry and removes it first, which also guarantees that the loop ends.
    while (!dependants.empty()) {
        d_node_base& dependant = *dependants.back();
        dependants.remove(dependant);
        d_node* constraint = dependant.as_d_node();
        if (!constraint || p.core.is_being_erased(*constraint)) continue;
        const g_node* const further[] = {constraint->symmetry_axis(), constraint->mid_geometry(),
                                         constraint->pattern_node(), constraint->third_end(),
                                         constraint->fourth_end()};
        // A profile's chain is broken by losing any of its curves or points, so it goes with them.
        if (constraint->is_profile_constraint() ||
            std::find(std::begin(further), std::end(further), &geometry) != std::end(further))
            constraint->unlink();
        else if (dimension_data* data = constraint->data();
                 data && data->directed_distance().line == &geometry)
            data->set_directed_record({});
    }
}

void partition_fix(partition& p, g_node& geometry) {
    p.forget_evaluation_for_edit();
    toggle_fixed(geometry);
}

void partition_freeze(partition& p, g_node& geometry) {
    p.forget_evaluation_for_edit();
    toggle_frozen(geometry);
}

bool partition_move_to_set(partition& p, g_node& geometry, g_node* set) {
    // Sets, variables, offsets and geometry that has offsets cannot join a set. The test applies
    // only to joining; a null `set` means leaving, which is not refused.
    const bool can_be_member = !geometry.is_set() && !geometry.is_variable() && !geometry.is_offset_node() &&
                               geometry.offsets().empty();
    if (set && (!can_be_member || !set->is_set())) return false;
    // Geometry already in place, including free geometry asked to leave, counts as success and
    // costs no evaluation.
    if (geometry.dependants.set == set) return true;

    p.forget_evaluation_for_edit();
    // The old membership is undone before the node changes lists, and the new one is made once it
    // is in the member list.
    leave_set(geometry);
    geometry.move_to(set ? *set->member_list() : p.unknown_list);
    if (set) put_in_set(geometry, *set);
    return true;
}

// The position mode is the current one, not that of a partition passed in. Without a known
// position the result is a default `vec2`, which the caller cannot tell from a real point there.
vec2 partition_help_point(g_node& geometry, d_node& constraint) {
    const bool shows_host_positions = current_position_mode() == position_mode::original;
    return help_point_position(constraint, geometry, shows_host_positions).value_or(vec2{});
}

} // namespace rkn
