/*
 * Sets up snapshot records for the nodes and dimension help positions of the core's partitions,
 * and swaps single objects between their present, base and raw states. Setting up runs from the
 * core to the partitions, through their node lists and constraint rings, and ends at one record
 * per geometry, variable or help position. Node statuses go into a registry that the core owns by
 * slot. Entering a state first keeps the present one in the object's record, so an enter needs its
 * leave before the next enter. The entering and leaving steps consult the lists in
 * `current_context` before they touch a record.
 */
#include "core/snapshot/tracking.h"

#include "core/engine_core.h"
#include "core/snapshot/records.h"
#include "core/snapshot/walks.h"
#include "curves/measure/dependence.h"
#include "graph/constraints/d_node.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/dimensions/dimension_record.h"
#include "graph/queries/collections.h"
#include "graph/unknowns/v_node.h"
#include "kinds/splines/spline_node.h"
#include "partition/node_passes.h"

#include <utility>

namespace rkn {
namespace {

// A spline or parametric curve keeps its whole motion unless other nodes give it its shape; a spline that is
// rigid always does.
bool keeps_full_copy(const g_node& node) {
    if (node.is(geometry_kind::spline)) {
        const auto* spline = node_cast<spline_g_node>(node);
        if (spline && spline->is_rigid()) return true;
        return !is_dependent_curve(node);
    }
    return node.is(geometry_kind::parametric) && !is_dependent_curve(node);
}

// The help positions of a dimension, in the order in which it records them: one on a second geometry comes
// before the main one, unless the dimension is one-sided.
small_vector<help_position*, 2> recording_order(const dimension_data& data) {
    // The swap works on a copy, not on the dimension's own list: {main, second} becomes {second,
    // main}, while a single position or a one-sided dimension keeps its order.
    small_vector<help_position*, 2> helps = data.helps();
    if (!data.is_one_sided() && helps.size() == 2) std::swap(helps[0], helps[1]);
    return helps;
}

// Calls `treat` on each help position of the data that `seen` has not met, and answers whether every one
// treated answered true.
template <class Treat>
bool for_each_help(const small_vector<help_position*, 2>& helps, pointer_set<help_position>* seen,
                   Treat treat) {
    bool all = true;
    for (help_position* help : helps) {
        // With a null `seen` nothing is filtered. A position skipped here leaves the answer as it
        // is.
        if (seen && !seen->insert(help)) continue;
        // `treat` stands to the left of `all`, so one failure does not stop the later positions
        // from being treated.
        all = treat(*help) && all;
    }
    return all;
}

enum class saved_state_step { enter_base, enter_raw, leave };

bool step_help_positions(dimension_data& data, pointer_set<help_position>* seen, saved_state_step step) {
    const bool lists = current_context->dimension_records != nullptr;
    return for_each_help(data.helps(), seen, [&](help_position& help) {
        dimension_record* record = help.record().snapshot;
        // A position without a record answers false, but it is already in `seen` and will not be
        // tried again with the same set.
        if (!lists || !record) return false;
        switch (step) {
        case saved_state_step::enter_base:
            // The present state has to be captured before the kept one goes in, or leaving would
            // bring back the wrong state.
            record->capture_current();
            record->restore_kept();
            break;
        case saved_state_step::enter_raw:
            record->capture_current();
            record->restore_captured();
            break;
        case saved_state_step::leave: record->restore_current(); break;
        }
        return true;
    });
}

bool step_geometry(internal_geometry& geometry, saved_state_step step) {
    g_snapshot* record = geometry.snapshot;
    // With no record an enter has nothing to swap and answers true, but a leave answers false
    // because there is no state to put back. `step_node` drops the answer in both cases.
    if (!current_context->snapshots || !record) return step != saved_state_step::leave;
    switch (step) {
    case saved_state_step::enter_base:
        // The `&&` leaves the geometry's value in place when the save fails. The null target means
        // the record's own geometry, and with choice false a point gets its initial base value but
        // a circle its current one.
        return record->save_state() && record->apply_base_value(nullptr, false);
    case saved_state_step::enter_raw: return record->save_state() && record->apply_raw_value();
    case saved_state_step::leave: return record->restore_state();
    }
    return true;
}

bool step_node(g_node& node, saved_state_step step) {
    if (auto* variable = node_cast<v_node>(node)) {
        // A variable without a record has nothing to do, whatever its record answers.
        vnode_record& record = variable->record();
        if (current_context->snapshots && record.snapshot) step_geometry(record, step);
        return true;
    }
    if (!node.is_parameter_like()) step_geometry(node.geometry(), step);
    return true;
}

} // namespace

// ---- Setting up

bool track_snapshots(engine_core& core, bool fresh) {
    // The partitions are gathered as pointers so that they can be walked from the last to the
    // first, here and again in `start_snapshot_tracking`.
    std::vector<partition*> partitions;
    for (partition& part : core.partition_ring) partitions.push_back(&part);
    for (auto at = partitions.rbegin(); at != partitions.rend(); ++at)
        within(**at, [fresh](partition& p) {
            // Spline records are captured in all partitions before the first snapshot record is
            // made; the initial ones are captured only when a new phase starts.
            capture_previous_spline_records(p, true);
            if (fresh) capture_initial_spline_records(p, true);
        });
    start_snapshot_tracking(core, partitions, fresh);
    return true;
}

bool start_snapshot_tracking(engine_core& core, const std::vector<partition*>& partitions, bool fresh) {
    // The registry is replaced whether or not `fresh` is set, so a reference to the earlier one
    // must not be used after this.
    status_registry& pending = renew_status_registry(core, status_registry::first);
    engine_context& context = core.context;
    bool all = true;
    if (!fresh) {
        if (context.snapshots) capture_all_snapshots(*context.snapshots);
        if (context.dimension_records) context.dimension_records->capture();
    } else {
        // This has to come before the loop, which dereferences both lists when `fresh` is set.
        begin_snapshot_phase(context);
    }
    for (auto at = partitions.rbegin(); at != partitions.rend(); ++at)
        within(**at, [&](partition& p) {
            if (fresh)
                all = partition_track_snapshots(p, *context.snapshots, *context.dimension_records) && all;
            // Statuses are saved even when making the partition's records failed; the failure
            // still shows in `all`.
            all = partition_save_node_states(p, pending) && all;
        });
    return all;
}

bool partition_track_snapshots(partition& p, snapshot_list& snapshots, dimension_record_list& records) {
    // A value record reads the geometry's solved record while it captures, so the transforms are
    // reset before the first record is made.
    partition_reset_transforms(p);
    bool all = true;
    for (node_list* list :
         {&p.unknown_list, &p.level_1_list, &p.resolved_list, &p.unresolved_list, &p.unresolvable_list})
        all = list_take_snapshots(*list, snapshots) && all;
    // One set serves both rings, so a help position met under an ordinary constraint is not
    // recorded again under an internal one.
    pointer_set<help_position> seen;
    for (constraint_ring* list : {&p.constraint_list, &p.internal_constraint_list})
        for (d_node& constraint : *list)
            if (dimension_data* data = constraint.data())
                all = take_dimension_records(*data, records, &seen) && all;
    return all;
}

bool list_take_snapshots(const node_list& list, snapshot_list& snapshots) {
    // The walk reaches a set's members before the set itself, so they have had their turn by the
    // time the set's record is made.
    return walk_nodes(list, [&](g_node& node) { return take_node_snapshot(node, &snapshots); });
}

bool take_node_snapshot(g_node& node, snapshot_list* snapshots) {
    if (auto* variable = node_cast<v_node>(node)) {
        if (!snapshots) return false;
        // An existing record answers at once, so a variable reached twice keeps its first record.
        return variable->record().snapshot || make_variable_snapshot(*snapshots, variable->record());
    }
    if (node.is_parameter_like()) return true;
    if (!snapshots) return false;
    internal_geometry& geometry = node.geometry();
    if (geometry.snapshot) return true;
    if (const node_list* members = node.member_list()) {
        // A set's record is given its members' geometries. The false argument below keeps
        // dependent curves in the list as themselves instead of replacing them by their drivers.
        std::vector<internal_geometry*> gathered;
        if (!collect_member_geometries(members, &gathered, false)) return false;
        return make_g_snapshot(*snapshots, geometry, &gathered, false);
    }
    return make_g_snapshot(*snapshots, geometry, nullptr, keeps_full_copy(node));
}

bool take_dimension_records(dimension_data& data, dimension_record_list& records,
                            pointer_set<help_position>* seen) {
    // The walk's answer is dropped because this callback can only answer true.
    for_each_help(recording_order(data), seen, [&](help_position& help) {
        records.add(help.record());
        return true;
    });
    return true;
}

bool collect_member_geometries(const node_list* members, std::vector<internal_geometry*>* gathered,
                               bool replace_dependent) {
    if (!members || !gathered) return false;
    node_set taken;
    for (g_node& member : *members) {
        if (member.is_parameter_like()) continue;
        // Holds what will be gathered for this member: the member itself or, for a dependent curve
        // under `replace_dependent`, the neighbours marked as driving it.
        node_stack drivers;
        if (replace_dependent && is_dependent_curve(member))
            mark_dependence_neighbours(member, drivers, true);
        else
            drivers.push(&member);
        // Two curves driven by one point both bring it here, and `taken` lets it through once.
        // Uniqueness goes by node, while the entry stored is the geometry's copy source.
        for (g_node* node : drivers)
            if (taken.set(*node)) gathered->push_back(&node->geometry().copy_source());
    }
    return true;
}

// ---- Statuses

status_registry& renew_status_registry(engine_core& core, status_registry::slot_number slot) {
    // The slot's plain pointer owns its registry, so the old one is deleted before the pointer is
    // overwritten; otherwise it would leak.
    drop_status_registry(core, slot);
    core.status_registries[slot] = new status_registry(slot);
    return *core.status_registries[slot];
}

void drop_status_registry(engine_core& core, status_registry::slot_number slot) {
    // The slot is already null when the destructor runs. Deleting null does nothing, so an empty
    // slot may be dropped too.
    delete std::exchange(core.status_registries[slot], nullptr);
}

bool partition_save_node_states(partition& p, status_registry& registry) {
    bool all = true;
    // The element type is spelled out because the lists are of different types, and a bare braced
    // list would not deduce their common base.
    for (const element_ring* list : std::initializer_list<const element_ring*>{
             &p.unknown_list, &p.level_1_list, &p.resolved_list, &p.unresolved_list, &p.constraint_list,
             &p.internal_constraint_list, &p.internal_radius_list, &p.radius_list, &p.equation_list,
             &p.internal_equation_list, &p.extension_constraint_list})
        all = registry.add_all(*list) && all;
    return all;
}

// ---- Saved states of single objects

bool enter_base_state(g_node& node) { return step_node(node, saved_state_step::enter_base); }
bool enter_raw_state(g_node& node) { return step_node(node, saved_state_step::enter_raw); }
bool leave_saved_state(g_node& node) { return step_node(node, saved_state_step::leave); }

bool enter_base_state(dimension_data& data, pointer_set<help_position>* seen) {
    return step_help_positions(data, seen, saved_state_step::enter_base);
}
bool enter_raw_state(dimension_data& data, pointer_set<help_position>* seen) {
    return step_help_positions(data, seen, saved_state_step::enter_raw);
}
bool leave_saved_state(dimension_data& data, pointer_set<help_position>* seen) {
    return step_help_positions(data, seen, saved_state_step::leave);
}

bool deactivate_help_records(dimension_data& data, pointer_set<help_position>* seen) {
    const small_vector<help_position*, 2> helps = data.helps();
    // A dimension with a help position on each of two geometries commits its main one instead.
    const bool commits_main = !data.is_one_sided() && helps.size() == 2;
    bool answer = true;
    for (int i = 0; i < static_cast<int>(helps.size()); ++i) {
        help_position& help = *helps[static_cast<std::size_t>(i)];
        if (seen && !seen->insert(&help)) continue;
        // Index 0 is the main position in the dimension's own order, not in the recording order.
        // For {main, second} the main one is committed and the second has its record's `changed`
        // flag cleared; a lone position takes the second path.
        if (commits_main && i == 0) {
            help.record().commit_mode_position();
            continue;
        }
        if (dimension_record* record = help.record().snapshot) record->changed = false;
    }
    return answer;
}

bool restore_g_snapshot(g_node* node) {
    if (!node || !node->owner_partition()) return false;
    return within_owner_of(*node, [node](partition&) {
        // Having nothing to restore counts as success, unlike the null node or missing partition
        // above.
        if (node->is_parameter_like() || !node->geometry().snapshot) return true;
        return node->geometry().snapshot->restore_state();
    });
}

namespace {

g_snapshot* tracked_record(const g_node* node) {
    // The null test comes first because the later ones dereference the node. Callers then need to
    // test only the returned pointer.
    if (!node || !current_context->snapshots || node->is_parameter_like()) return nullptr;
    return node->geometry().snapshot;
}

} // namespace

bool save_g_snapshot_state(g_node& node) {
    g_snapshot* record = tracked_record(&node);
    return record && record->save_state();
}

bool g_snapshot_tracked(const g_node* node) {
    const g_snapshot* record = tracked_record(node);
    return record && record->active;
}

void set_g_snapshot_tracked(g_node* node, bool tracked) {
    if (g_snapshot* record = tracked_record(node)) record->active = tracked;
}

} // namespace rkn
