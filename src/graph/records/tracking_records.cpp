/*
 * Fits the rigid motion of the geometry in each tracking record and tells a record's owner when it
 * goes. update_transforms() gathers the geometries afresh, fits one transform per snapshot slot
 * and writes the outcome, and on success the motion, into the record. Both ways out of the list,
 * erasing a node and destroying the list, pass through release().
 */
#include "graph/records/tracking_records.h"

#include "core/snapshot/fit.h"
#include "curves/measure/dependence.h"
#include "graph/queries/collections.h"

namespace rkn {
namespace {

tracking_outcome update(tracking_record& record) {
    const std::vector<internal_geometry*> group = collect_tracked_geometries(record);
    if (group.empty()) return tracking_outcome::no_geometry;
    const std::optional<transform> previous =
        in_incremental_mode() ? compute_snapshot_transform(group, record_slot::previous) : transform();
    const std::optional<transform> trial = compute_snapshot_transform(group, record_slot::trial);
    const std::optional<transform> solved = compute_snapshot_transform(group, record_slot::solved);
    // Leaves `motion` as an earlier update wrote it, which is why readers must look at the outcome
    // first. The trial transform can cause failure or rule out `unmoved`, but is not part of the
    // motion.
    if (!previous || !trial || !solved) return tracking_outcome::failed;
    record.motion = compose(*solved, *previous);
    const bool still = previous->is_negligible() && trial->is_negligible() && solved->is_negligible();
    return still ? tracking_outcome::unmoved : tracking_outcome::moved;
}

void release(tracking_record& record) {
    if (record.on_release) record.on_release(record);
}

} // namespace

tracking_list::~tracking_list() {
    for (tracking_record& record : records_) release(record);
}

void tracking_list::update_transforms() {
    for (tracking_record& record : records_) record.outcome = update(record);
}

void tracking_list::remove_records_of(const g_node& erased) {
    records_.remove_if([&](tracking_record& record) {
        // The callback runs inside the predicate, while the record is still in the list and
        // intact; the comma then yields true so that it is erased.
        return record.nodes.contains(const_cast<g_node*>(&erased)) && (release(record), true);
    });
}

std::vector<internal_geometry*> collect_tracked_geometries(const tracking_record& record) {
    std::vector<internal_geometry*> group;
    node_set taken;
    for (g_node* node : record.nodes) {
        if (node->is_parameter_like()) continue;
        node_stack defining;
        if (is_dependent_curve(*node))
            mark_dependence_neighbours(*node, defining, true);
        else
            defining.push(node);
        for (g_node* member : defining)
            if (taken.set(*member)) group.push_back(&member->geometry());
    }
    return group;
}

} // namespace rkn
