// When the host has moved some geometry before an evaluation, whatever is connected to it and not pinned down
// is carried along rigidly, so that the sketch follows instead of being pulled back.
#pragma once

#include "curves/pairs/reference_pick.h"
#include "geometry/position_mode.h"
#include "graph/graph_element.h"

#include <span>

namespace rkn {

class component_transform_record : public ring_member {
public:
    component_transform_record(g_node& start, const reference_pick& anchors, bool crosses_angles)
        : start_(start), anchors_(anchors), crosses_angles_(crosses_angles) {}

    // The record must be dropped when such a node is erased.
    bool contains(const g_node& node) const;
    // Whether `apply` would move the component.
    bool moves() const;
    // Moves the component so that its anchors are where the host put them.
    void apply();
    // Moves the component back by the motion that `apply` last gave it.
    void take_back();

private:
    transform motion() const;
    void move_component(const transform& motion, pass_carry carry);

    g_node& start_;
    reference_pick anchors_;
    bool crosses_angles_;
    transform applied_; // what `apply` last moved the component by
};

// Takes back the node's number among the listed nodes, as a reset of the node and its destruction must.
void forget_listed_number(g_node& node);

// Adds to the partition's `move_records` one record for each free component of the nodes, and numbers the
// nodes. `host_transforms` is empty or has one entry for each. False when the host aborts.
bool partition_incremental_check(partition& part, std::span<g_node* const> nodes,
                                 std::span<const transform> host_transforms = {});
// Makes the records again where the nodes have changed.
void partition_renew_transforms(partition& part, std::span<g_node* const> nodes,
                                std::span<const transform> host_transforms = {});
// Whether the records are applied as they stand, or first made again where the listed nodes have changed.
enum class record_renewal { keep, renew_where_changed };

// Applies the records, after their renewal as asked.
void partition_reapply_transforms(partition& part, std::span<g_node* const> nodes, record_renewal renewal,
                                  std::span<const transform> host_transforms = {});
// Whether applying the partition's records would move any geometry.
bool partition_transforms_move(const partition& part);
// Takes back what the records last moved, the last first.
void partition_take_back_transforms(partition& part);
// The sign codes and the spline records follow the geometry where it stands, as after the records move it.
void partition_follow_positions(partition& part);

} // namespace rkn
