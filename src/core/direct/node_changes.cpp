/*
 * Checks the node it is handed, enters the partition that owns it and changes or reads the node
 * there. Many changes go through in_owner, which turns a null or unowned node into a plain false,
 * while questions that need a value back use within_owner_of. The changes that cover the whole
 * engine visit the partitions one after another instead. Taking a constraint out and bringing it
 * back are a pair that shares two pieces of state, the redundant status and the switched_off flag,
 * and activate_all_d depends on both.
 */
#include "core/direct/node_changes.h"

#include "core/edit_nodes.h"
#include "core/engine_core.h"
#include "core/enquiries.h"
#include "curves/measure/dependence.h"
#include "foundation/traversal_mark.h"
#include "graph/constraints/d_status.h"
#include "graph/constraints/kinds/profile_constraint.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/enquiries.h"
#include "graph/g_node_update.h"
#include "graph/queries/collections.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "host/routed_calls.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace rkn {
namespace {

// The result tells that the change was run, not that it altered something. False means a null node
// or one without an owner, and then `change` was not called.
template <class Node, class Change>
bool in_owner(Node* node, Change&& change) {
    if (!node || !node->owner_partition()) return false;
    within_owner_of(*node, [&](partition&) { change(*node); });
    return true;
}

// The flag tells a constraint that was taken out here from one that is redundant for another
// reason, since both carry the same status. Without it activate_all_d could not pick the right
// ones.
void deactivate(d_node& constraint) {
    constraint.set_status(node_status::redundant);
    constraint.switched_off = true;
    constraint.detach_halves();
}

// The status from before the constraint was taken out is not kept, so a constraint that was solved
// comes back as unknown and stays so until something sets it anew.
void activate(d_node& constraint) {
    constraint.set_status(node_status::unknown);
    constraint.switched_off = false;
    constraint.attach_halves();
}

// The status test decides about the node itself. A node with members has them visited even when
// its own status is passed over, and each member is then judged by its own status.
void walk_list(node_list& list, bool move_back, bool strict) {
    for (g_node& node : list) {
        const node_status s = node.status();
        if (s == node_status::between_fixed || s == node_status::between_set_members || status_is_solved(s) ||
            s == node_status::unknown)
            node.walk_parameters(move_back, nullptr, strict, nullptr);
        if (node_list* members = node.member_list()) walk_list(*members, move_back, strict);
    }
}

// The geometry and everything that constraints join to it, through ends of every kind.
std::unordered_set<const g_node*> connected_component(g_node& start) {
    // A node enters the set at the moment it is queued, so it is queued once and the loop ends
    // even where constraints form a ring. With A joined to B, B to C and C to A, a start at A
    // reaches the three of them, and the ends that lead back to A add nothing.
    std::unordered_set<const g_node*> reached{&start};
    std::vector<g_node*> to_visit{&start};
    while (!to_visit.empty()) {
        // The reference is to the node and not to the vector's slot, so it stays good after
        // pop_back and while push_back grows the vector.
        g_node& node = *to_visit.back();
        to_visit.pop_back();
        for (half_edge& edge : node.all_edges()) {
            const d_node& constraint = edge.constraint();
            // A constraint may leave some of these ends null; they are skipped before the insert,
            // so null does not get into the set.
            for (g_node* end : {constraint.end_1(), constraint.end_2(), constraint.mid_geometry(),
                                constraint.third_end(), constraint.fourth_end()})
                if (end && reached.insert(end).second) to_visit.push_back(end);
        }
    }
    return reached;
}

} // namespace

bool deactivate_d(d_node* constraint) { return in_owner(constraint, deactivate); }
bool activate_d(d_node* constraint) { return in_owner(constraint, activate); }

bool activate_all_d(engine_core& core) {
    within_each_partition(core, [](partition& part) {
        // Both conditions are needed: a constraint that is redundant without the flag was not
        // taken out by `deactivate` and keeps its status.
        for (d_node& constraint : part.constraint_list)
            if (constraint.is(node_status::redundant) && constraint.switched_off) activate(constraint);
    });
    // True also when there was nothing to bring back.
    return true;
}

// The ownership mark follows the item: a null item clears both, so the mark does not outlast the
// item it speaks of.
bool set_g_extension_item(engine_core& core, g_node* geometry, void* item) {
    if (!geometry) return false;
    internal_geometry& own = geometry->geometry();
    own.set_extension_item(item);
    own.set_extension_owned(item != nullptr);
    // Offset geometry has a routing flag besides, kept in step with the item when it is set and
    // when it is cleared.
    if (geometry->is_offset_node()) own.set_extension_routing(item != nullptr);
    core.drop_evaluation_requests();
    return true;
}

// The pointer is written to each node that with_copies yields, in the scope of that node's own
// partition, so none of them keeps the old one. Unlike set_g_extension_item, this leaves the
// routing flag and the core's evaluation requests alone.
void change_extension_pointer(g_node& geometry, void* item) {
    for (g_node* node : with_copies(geometry))
        within_owner_of(*node, [&](partition&) {
            internal_geometry& own = node->geometry();
            own.set_extension_item(item);
            own.set_extension_owned(item != nullptr);
        });
}

bool set_profile_chain(d_node* profile, const profile_form& form,
                       std::span<const RKN_profile_entry> entries) {
    // The kind test is what makes the static_cast to profile_constraint further down valid. An
    // empty span of entries is not refused: set_chain then receives two empty vectors.
    if (!profile || !profile->is_profile_constraint()) return false;
    std::vector<profile_segment> segments;
    std::vector<void*> items;
    for (const RKN_profile_entry& entry : entries) {
        // The first value is the negation of the host's flag: an entry with `reversed` set gives
        // false, one without it gives true. Start and end are passed on in the given order in both
        // cases. The two vectors grow together, so segment i and item i come from the same entry.
        segments.push_back({!entry.reversed, entry.start, entry.end, entry.curve});
        items.push_back(entry.item);
    }
    return in_owner(profile,
                    [&](d_node& d) { static_cast<profile_constraint&>(d).set_chain(form, segments, items); });
}

bool walk_g_parameters(g_node* geometry, bool move_back, bool strict) {
    return in_owner(geometry, [&](g_node& g) { g.walk_parameters(move_back, nullptr, strict, nullptr); });
}

void walk_all_parameters(engine_core& core, bool move_back, bool strict) {
    within_each_partition(core, [&](partition& part) {
        for (node_list* list :
             {&part.resolved_list, &part.unknown_list, &part.unresolved_list, &part.level_1_list})
            walk_list(*list, move_back, strict);
        // Constraints, radii and equations, the internal ones included, lose the status they had
        // before the walk, because the parameters they were judged by may have moved.
        for (constraint_ring* ring : {&part.constraint_list, &part.internal_constraint_list})
            for (d_node& d : *ring) d.set_status(node_status::not_consistent_unknown);
        for (radius_ring* ring : {&part.internal_radius_list, &part.radius_list})
            for (auto& r : *ring) r.set_status(node_status::not_consistent_unknown);
        for (equation_ring* ring : {&part.equation_list, &part.internal_equation_list})
            for (auto& e : *ring) e.set_status(node_status::not_consistent_unknown);
    });
}

void refresh_g(engine_core& core, g_node* geometry) {
    if (!geometry) return;
    // Geometry without an owner is refreshed in the scope of the first partition, which must exist
    // then.
    partition& part = geometry->owner_partition() ? *geometry->owner_partition() : *core.first_partition;
    within(part, [&](partition&) { geometry->propagate_geometry(false); });
    core.drop_evaluation_requests();
}

// In the scope of the geometry's partition, whose settings the refresh reads.
void refresh_g_geometry(g_node* geometry, unsigned flag) {
    in_owner(geometry, [&](g_node& g) { g.refresh_geometry(flag != 0, false, true); });
}

void set_first_flag(g_node& geometry, bool value, bool clear_constraints) {
    // For geometry without an owner in_owner has done nothing and returns false, and the same
    // refresh then runs without entering a partition. So exactly one of the two calls takes place.
    // refresh_g_geometry has no such second way and leaves unowned geometry alone.
    if (!in_owner(&geometry, [&](g_node& g) { g.refresh_geometry(value, clear_constraints, true); }))
        geometry.refresh_geometry(value, clear_constraints, true);
}

void reset_g_status(g_node* geometry, bool fixed) {
    if (!geometry || geometry->is_fixed_geometry() == fixed) return;
    in_owner(geometry, [](g_node& g) {
        g.set_status(node_status::unknown);
        g.reset_public_status();
    });
}

void fix_p_direct(engine_core& core, p_node* parameter, bool fix) {
    // Asking for the state that the parameter already has does nothing. The qualified name is
    // needed because the argument `fix` hides the function of that name.
    if (parameter && parameter->is_fixed() != fix) rkn::fix(core, parameter);
}

bool check_d_satisfied(d_node* constraint) {
    // False therefore has two meanings: the constraint could not be checked, or it was checked and
    // does not hold.
    if (!constraint || !constraint->owner_partition()) return false;
    return within_owner_of(*constraint, [&](partition&) { return constraint->check_satisfied(); });
}

bool wrap_help_parameter(d_node* constraint, bool first) {
    dimension_data* data = constraint ? constraint->data() : nullptr;
    position_record* position =
        data ? data->help_position_of_end(first ? which_end::first : which_end::second) : nullptr;
    // Missing dimension data, an end without a help position and a position that is a point leave
    // here alike, before anything is written.
    if (!position || !position->is_parametric()) return false;
    position->set_parameter(position->parameter(coords::base));
    return true;
}

// The owner of the dimension learns the new parameter.
bool wrap_help_parameter_at(d_node* constraint, g_node* geometry) {
    dimension_data* data = constraint && geometry ? constraint->data() : nullptr;
    position_record* position = data ? data->help_position_on(geometry->geometry()) : nullptr;
    if (!position || !position->is_parametric()) return false;
    position->set_parameter(position->parameter(coords::base));
    // The parameter is read again after the write, so the host is told the value as stored and not
    // the one from before.
    routed_dimension_parameter_update(position->parameter(),
                                      item_ref::of(data->host_item, data->extension_owned),
                                      geometry->geometry().item());
    return true;
}

bool share_help_positions(d_node* constraint) {
    // A question that changes nothing. A dimension whose two ends are the same geometry gives
    // false.
    return constraint && constraint->data() && constraint->end_1() != constraint->end_2();
}

d_node_status measured_node_status(d_node* constraint) {
    if (!constraint || !constraint->is_profile_constraint()) return D_UNKNOWN;
    g_node* measured = static_cast<profile_constraint*>(constraint)->profile;
    if (!measured || measured->all_edges().empty()) return D_UNKNOWN;
    // Solved is the starting point from which each constraint on the measured node can only make
    // the answer worse. A node without constraints has been answered above, so solved here means
    // that at least one was looked at.
    d_status worst = d_status::solved;
    for (half_edge& edge : measured->all_edges())
        worst = worse_d_status(worst, public_d_status(edge.constraint().status()));
    // The cast relies on both enumerations numbering their values alike.
    return static_cast<d_node_status>(worst);
}

bool has_companion_node(d_node* constraint) {
    return constraint && constraint->is_profile_constraint() &&
           static_cast<profile_constraint*>(constraint)->profile != nullptr;
}

bool is_determined(g_node* geometry) {
    if (!geometry) return false;
    return geometry->is_fixed_geometry() || status_is_resolved_or_defined(geometry->status());
}

bool p_not_fixed(p_node* parameter) { return parameter && parameter->fixed == fixed_state::fixed; }

bool is_held(g_node* geometry) {
    if (!geometry) return false;
    if (geometry->is_held_geometry()) return true;
    if (geometry->is_moved()) return true;
    for (half_edge& edge : geometry->all_edges()) {
        const d_node& constraint = edge.constraint();
        // A dimension holds the geometry while it is switched on and does not belong to an
        // extension. A constraint without dimension data does not count.
        if (!constraint.switched_off && constraint.data() && !constraint.data()->extension_owned) return true;
    }
    return false;
}

int get_v_of_d_direct(d_node* constraint, v_node** variable) {
    v_node* found = constraint
                        ? within_owner_of(*constraint, [&](partition&) { return get_v_of_d(*constraint); })
                        : nullptr;
    // The caller's pointer is written only when a variable was found, so after a 0 it still has
    // its earlier value.
    if (found && variable) *variable = found;
    return found ? 1 : 0;
}

bool d_involves_g(d_node* constraint, g_node* geometry, bool component) {
    if (!constraint || !geometry) return false;
    return within_owner_of(*constraint, [&](partition&) {
        const std::vector<g_node*> ends = geometry_of_constraint(*constraint);
        // Without `component` the geometry itself must be an end of the constraint. With it, one
        // end anywhere in the joined group is enough: if one constraint joins A to B and another B
        // to C, asking the second about A gives false without `component` and true with it.
        const std::unordered_set<const g_node*> reached =
            component ? connected_component(*geometry) : std::unordered_set<const g_node*>{geometry};
        return std::any_of(ends.begin(), ends.end(),
                           [&](const g_node* end) { return reached.count(end) != 0; });
    });
}

p_node* find_p_node(d_node* constraint, g_node* geometry) {
    // The lookup enters one partition scope for both nodes, so they must have the same owner.
    if (!constraint || !geometry || constraint->owner_partition() != geometry->owner_partition())
        return nullptr;
    return within_owner_of(*constraint, [&](partition&) { return p_node_of_d_at_g(*constraint, *geometry); });
}

bool enquire_help_parameter(g_node* geometry, d_node* constraint, double* parameter) {
    if (!geometry || !constraint || !constraint->data() || !geometry->is_parametric_or_spline()) return false;
    const double found = help_parameter(geometry, constraint);
    // A null output is allowed and the answer is still true, so the call can serve as a mere test.
    if (parameter) *parameter = found;
    return true;
}

bool enquire_dimension_pair(g_node* geometry, d_node* constraint, double* pair) {
    if (!geometry || !constraint || !constraint->data() || !geometry->is_parametric_or_spline()) return false;
    const help_parameters found =
        within_owner_of(*geometry, [&](partition&) { return constraint->help_points(); });
    if (!found.found) return false;
    // A parameter that is absent is written as 0: with no first one and a second of 2.5 the pair
    // reads 0 and 2.5. The array needs room for two numbers.
    if (pair) pair[0] = found.first.value_or(0), pair[1] = found.second.value_or(0);
    return true;
}

bool enquire_help_point(g_node* geometry, d_node* constraint, double* point) {
    // The geometry test is the reverse of the one in enquire_help_parameter, so at most one of the
    // two answers for a given geometry.
    if (!geometry || !constraint || !constraint->data() || geometry->is_parametric_or_spline()) return false;
    help_point(geometry, constraint, point);
    // Here a null output makes the answer false, unlike in enquire_help_parameter.
    return point != nullptr;
}

bool update_curve_extensions(g_node* curve) {
    if (!curve || !curve->geometry().is_curve()) return false;
    return within_owner_of(*curve, [&](partition& part) {
        // The partition forgets its evaluation first, whatever the update then reports. A false
        // from the next line can follow an update that did take place.
        part.forget_evaluation();
        return curve->geometry().update_extensions(true) == 0;
    });
}

bool enquire_extension_types(extension_type_outputs outputs, g_node* curve, int end) {
    if (!curve || curve->is_parameter_like()) return false;
    // End 0 selects the lower extension and any other number the upper one. The record is borrowed
    // from the curve and is null where that end has no extension, even if the other end has one.
    const curve_extensions* extensions = curve->geometry().extensions();
    const parametric_extension* record =
        extensions ? (end == 0 ? extensions->lower : extensions->upper).get() : nullptr;
    if (!record) return false;
    if (outputs.type) *outputs.type = static_cast<unsigned>(record->type);
    if (outputs.start_type) *outputs.start_type = static_cast<unsigned>(record->start_type);
    if (outputs.end_type) *outputs.end_type = static_cast<unsigned>(record->limit_type);
    return true;
}

void enquire_extension_values(double* start, double* end, g_node* curve, int which) {
    // Nothing is returned, so a caller learns of a missing extension only by finding its two
    // numbers unchanged.
    if (!curve || curve->is_parameter_like()) return;
    const curve_extensions* extensions = curve->geometry().extensions();
    const parametric_extension* record =
        extensions ? (which == 0 ? extensions->lower : extensions->upper).get() : nullptr;
    if (!record) return;
    if (start) *start = record->start;
    if (end) *end = record->limit;
}

} // namespace rkn
