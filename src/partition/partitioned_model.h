#pragma once

// The partitions of one model, and the little that they share.

#include "foundation/ring.h"
#include "foundation/stack.h"
#include "graph/records/iteration_limit.h"

#include <memory>
#include <vector>

namespace rkn {

class g_node;
class graph_element;
class partition;
class status_registry;
struct proxy_workspace;

class partitioned_model {
public:
    partitioned_model() = default;
    partitioned_model(const partitioned_model&) = delete;
    partitioned_model& operator=(const partitioned_model&) = delete;

    // Both need the model's context to be current. Deleting erases every node and tells the host.
    void create_first_partition();
    void delete_all_partitions();
    void delete_partition(partition& deleted);

    // A node that is being erased enters itself here, so that nested erasures leave it alone.
    void begin_erasing(graph_element& node) { pending_nodes.push(&node); }
    bool is_being_erased(graph_element& node) const { return pending_nodes.contains(&node); }

    partition* first_partition = nullptr; // the pool: new geometry enters it, and it is never deleted
    ring<partition> partition_ring;
    std::vector<partition*> touched_partitions; // oldest first
    stack<graph_element*> pending_nodes;
    bool partitioning_enabled = true;
    // Unless the host names the nodes to move, geometry near unsatisfied constraints is the first to move.
    bool full_analysis_enabled = true;
    int node_counter = 0; // the running number of the newest geometry

    iteration_limit jig_counter;
    g_node* spline_in_update = nullptr;
    bool occ_used = false;         // a numeric solve has had to look for more geometry to move
    bool last_chance_used = false; // a growth search has solved something
    status_registry* status_registries[2] = {};
    std::weak_ptr<proxy_workspace> workspace; // kept alive by the proxy models
};

} // namespace rkn
