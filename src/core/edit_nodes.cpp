/*
 * Carries out the host's edits on the partitions that hold the nodes. An edit first checks that
 * the node belongs to the model, then drops the remembered evaluation requests and runs the
 * partition's own function with that partition current. Edits that can cut a partition apart note
 * it as touched beforehand. Calls on geometry also visit its copies in other partitions where
 * these must stay in step. The resets at the end share the all_reset flag with note_changed, which
 * clears it.
 */
#include "core/edit_nodes.h"

#include "automation/drag/changes.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/g_node_update.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "partition/chirality.h"
#include "partition/edit.h"
#include "partition/split.h"

#include <utility>

namespace rkn {
namespace {

template <class Node, class Edit>
void edit(engine_core& core, Node* node, Edit&& change) {
    // The test comes first because the owner is dereferenced below; a null node, or one of another
    // model, leaves the remembered requests alone.
    if (!core.owns(node)) return;
    core.drop_evaluation_requests();
    within_owner_of(*node, [&](partition& part) { change(part, *node); });
}

// For a change after which the partition may fall apart.
template <class Node, class Edit>
void edit_link(engine_core& core, Node* node, Edit&& change) {
    // Noted before the change runs, since a change that erases the node leaves nothing to ask for
    // its owner.
    if (core.owns(node)) note_touched_partition(core, *node->owner_partition());
    edit(core, node, change);
}

void note_all_partitions(engine_core& core) {
    // With five partitions in the ring, four noted ones end the call early; with the pool alone
    // the limit is 0 and nothing is noted.
    const int all_but_the_pool = core.partition_ring.size() - 1;
    if (static_cast<int>(core.touched_partitions.size()) >= all_but_the_pool) return;
    for (partition& part : core.partition_ring) note_touched_partition(core, part);
}

change_longevity engine_longevity(RKN_changed_longevity longevity) {
    return longevity == CHANGED_UNTIL_EVALUATE ? change_longevity::until_evaluate
                                               : change_longevity::until_re_evaluate;
}

} // namespace

void note_partitions_of(engine_core& core, g_node& geometry) {
    for (g_node* node : with_copies(geometry)) note_touched_partition(core, *node->owner_partition());
}

void erase_node(engine_core& core, g_node* node) {
    // A node whose erasure is already under way is left to that erasure, not taken apart a second
    // time.
    if (!core.owns(node) || core.is_being_erased(*node)) return;
    // The copies go first and the original last, each in its own partition: a geometry with two
    // copies gets three partitions noted.
    for (g_node* copy : node->take_partition_copies()) edit_link(core, copy, partition_erase_g);
    edit_link(core, node, partition_erase_g);
}

void erase_node(engine_core& core, d_node* constraint) { edit_link(core, constraint, partition_erase_d); }
void erase_node(engine_core& core, e_node* equation) { edit_link(core, equation, partition_erase_e); }
// A radius goes through edit, not edit_link, so its partition is not noted for splitting.
void erase_node(engine_core& core, r_node* radius) { edit(core, radius, partition_erase_e); }

void erase_node(engine_core& core, p_node* parameter) {
    edit(core, parameter, [](partition& part, p_node& node) { erase_p_node(part, &node); });
}

void fix(engine_core& core, g_node* geometry) {
    if (!core.owns(geometry)) return;
    // Must precede the toggle, which changes the state read here. Geometry about to be released
    // concerns just the partitions that hold it or a copy; geometry about to become fixed has
    // every partition noted.
    geometry->is_fixed_geometry() ? note_partitions_of(core, *geometry) : note_all_partitions(core);
    edit(core, geometry, partition_fix);
}

void fix(engine_core& core, p_node* parameter) { edit(core, parameter, fix_p_node); }

void freeze(engine_core& core, g_node* geometry) {
    if (core.owns(geometry) && geometry->is_fixed_geometry()) note_partitions_of(core, *geometry);
    edit(core, geometry, partition_freeze);
}

bool move_to_set(engine_core& core, g_node* geometry, g_node* set) {
    // A null set is valid and takes the geometry out of the set it is in.
    if (!core.owns(geometry) || (set && !core.owns(set))) return false;
    core.drop_evaluation_requests();
    // Read before the move, which changes it.
    const bool was_in_set = geometry->dependants.set != nullptr;
    if (set) {
        // The geometry ends up in one partition with its set and without copies elsewhere. The
        // front copy is read afresh on each pass because the list shrinks, and the count taken at
        // the start bounds the loop: three copies mean at most three more merges.
        merge_partitions(core, *geometry->owner_partition(), *set->owner_partition());
        // Each merge does away with the copy that it brings in.
        for (std::size_t left = geometry->partition_copies().size();
             left > 0 && !geometry->partition_copies().empty(); --left)
            merge_partitions(core, *geometry->owner_partition(),
                             *geometry->partition_copies().front()->owner_partition());
    }
    const bool moved = within_owner_of(
        *geometry, [&](partition& part) { return partition_move_to_set(part, *geometry, set); });
    // A refused move into a set has already merged partitions, and leaving a set removes a link;
    // both may allow a split. Taking out a geometry that was in no set notes nothing.
    if (set ? !moved : was_in_set) note_partitions_of(core, *geometry);
    return moved;
}

RKN_chirality_status change_chirality(d_node* constraint, g_node* first, g_node* second) {
    if (!constraint) return RKN_CHIRALITY_NO_CHANGE;
    // Either geometry may be given as a node of another partition, so each is exchanged for the
    // one that lies beside the constraint.
    return within_owner_of(*constraint, [&](partition& part) {
        return static_cast<RKN_chirality_status>(partition_change_chirality(
            part, *constraint, representative_in(part, first), representative_in(part, second)));
    });
}

void change_pointer(g_node* geometry_or_variable, void* item) {
    if (!geometry_or_variable) return;
    for (g_node* node : with_copies(*geometry_or_variable))
        within_owner_of(*node, [&](partition&) { set_application_pointer(*node, item, false); });
}

void change_pointer(d_node_base* node, void* item) {
    if (node) within_owner_of(*node, [&](partition&) { node->set_application_pointer(item); });
}

void change_pointer(p_node* parameter, void* item) {
    if (parameter) parameter->application_pointer = item;
}

void note_changed(engine_core& core, g_node* geometry, RKN_changed_longevity longevity) {
    if (!core.owns(geometry)) return;
    // Cleared so that the next forget_all_evaluations visits the partitions again. The remembered
    // requests are kept, unlike in an edit: re_evaluate skips partitions at rest only from the
    // third equal request in a row on, and with a change announced.
    core.all_reset = false;
    for (g_node* node : with_copies(*geometry))
        within_owner_of(*node, [&](partition& part) {
            partition_note_g_node_change(part, *node, engine_longevity(longevity));
        });
}

void note_changed(engine_core& core, d_node_base* node, RKN_changed_longevity longevity) {
    if (!core.owns(node)) return;
    core.all_reset = false;
    within_owner_of(*node, [&](partition& part) {
        partition_note_node_change(part, *node, engine_longevity(longevity));
    });
}

void set_option(engine_core& core, RKN_option option) {
    if (core.context.options.set(option)) forget_all_evaluations(core);
}

// The whole partition of the node forgets its evaluation, not the node alone.
void forget_evaluation_at(const graph_element* node) {
    if (node) within_owner_of(*node, [](partition& part) { part.forget_evaluation_for_reset(); });
}

// Fixed geometry has a copy in each partition that it holds, and each copy is the node there: a drag begun
// anew after the reset would otherwise go on in those partitions from where the last one began.
void forget_evaluation_at(g_node* geometry_or_variable) {
    if (!geometry_or_variable) return;
    for (const g_node* node : with_copies(*geometry_or_variable))
        forget_evaluation_at(static_cast<const graph_element*>(node));
}

// The same reset of every partition as a reset of the model, which keeps what was added since the last step.
void forget_all_evaluations(engine_core& core) {
    core.drop_evaluation_requests();
    // The exchange sets the flag and yields its former value, so a second call in a row visits no
    // partition.
    if (!std::exchange(core.all_reset, true))
        within_each_partition(core, [](partition& part) { part.forget_evaluation_for_reset(); });
}

// Neither reads nor sets all_reset: announced changes have to be cleared even where the
// evaluations are already forgotten.
void reset_model(engine_core& core, bool drop_chirality_requests) {
    core.drop_evaluation_requests();
    within_each_partition(core, [&](partition& part) {
        if (drop_chirality_requests) part.drop_chirality_requests();
        part.forget_evaluation_for_reset();
        partition_clear_changes(part, true);
    });
}

} // namespace rkn
