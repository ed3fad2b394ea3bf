#pragma once

// The constraint balance: how the freedoms of a model compare with what its constraints remove, counted
// without placing any geometry.

#include <optional>

namespace rkn {

class partition;

// The tallies from which the freedoms of rigid motion are told. Those of several partitions add up.
struct balance_record {
    int constraint_count = 0;
    int secondary_removed = 0; // by radius dimensions
    int removed_freedoms = 0;
    int fixed_rigid_freedoms = 0;       // rigid-motion freedoms of fixed and frozen nodes
    int plain_fixed_rigid_freedoms = 0; // the same, of the engine's own geometry only
    int class_count = 0;
    int node_count = 0;
    int last_node_rigid_freedoms = 0;
    bool all_parameter_like = true;
    bool all_points_and_lines = true;
    int proxy_count = 0;
    int fixed_points = 0;

    void combine(const balance_record& other);
    // The freedoms of rigid motion that the counted geometry keeps.
    int rigid_freedoms() const;
};

struct constraint_balance {
    int freedoms = 0;
    int removed = 0;
    int rigid_freedoms = 0;
    balance_record record;
};

// Fills the partition's `balance` from its lists as the solve cascade left them.
void count_constraint_balance(partition& p);

// The stored balance, or a fresh one from an analysis of the partition. Nothing when the host aborts.
std::optional<constraint_balance> partition_constraint_balance(partition& p);

} // namespace rkn
