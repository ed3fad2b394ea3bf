// One model: its partitions, its context, and what the API remembers from one call to the next. The bodies of
// the API calls are free functions in the other headers of this folder.
#pragma once

#include "graph/records/node_selection.h"
#include "host/context.h"
#include "partition/notify.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"

#include <memory>
#include <optional>
#include <vector>

namespace rkn {

class direct_interface_base;
class drag_snapshot_batch;

// Counts how often in a row the host has made the same request.
class repeated_request {
public:
    int repeat(node_selection request, RKN_solving_mode mode);
    bool mode_differs(RKN_solving_mode mode) const { return request_ && mode != mode_; }
    void drop() { request_.reset(); }

private:
    std::optional<node_selection> request_;
    RKN_solving_mode mode_ = RKN_STANDARD_SOLVE;
    int uses_ = 0;
};

struct journal_settings {
    unsigned options = RKN_JOU_OPT_OFF;
    int samples = 0; // on each curve of an embedded dump

    bool has(RKN_journal_option option) const { return options & option; }
};

class engine_core : public partitioned_model {
public:
    engine_core(double res_linear, double res_size, void* application);
    ~engine_core();

    // Whatever changes the model calls this.
    void drop_evaluation_requests() {
        re_evaluation_request.drop();
        dynamic_request.drop();
        publication_in_progress.clear();
    }

    // Whether the node is given and belongs to this model. A node of another model would tie the two models'
    // partitions together.
    bool owns(const graph_element* node) const {
        return node && node->owner_partition() && &node->owner_partition()->core == this;
    }

    engine_context context;
    RKN_evaluation_type last_evaluation_type = RKN_NOT_EVAL;
    repeated_request re_evaluation_request;
    repeated_request dynamic_request;
    journal_settings journal;
    // Made on the first request, and freed with the model.
    direct_interface_base* direct_interface = nullptr;
    // Where the next direct dragging evaluation moves geometry; null until the user says.
    std::unique_ptr<drag_snapshot_batch> drag_batch;
    // What the direct interface's first publication passes found for its later ones, by partition.
    std::vector<publication_findings> publication_in_progress;
    // No partition has been analysed, or told of a change, since all were reset; a further reset has nothing
    // to do.
    bool all_reset = false;
};

// Makes a model current for one call. No partition is current until the call's body enters one.
class call_scope {
public:
    explicit call_scope(engine_core& core) : context_(core.context) {}

private:
    context_scope context_;
    partition_scope no_partition_{nullptr};
};

// Runs `body(part)` with that partition current.
template <class Body>
auto within(partition& part, Body&& body) {
    const partition_scope scope(part);
    return body(part);
}

// The same in the partition that holds a node.
template <class Body>
auto within_owner_of(const graph_element& node, Body&& body) {
    return within(*node.owner_partition(), body);
}

// The same in each partition, in ring order.
template <class Body>
void within_each_partition(engine_core& core, Body&& body) {
    for (partition& part : core.partition_ring) within(part, body);
}

// A geometry, followed by the nodes that stand for it in other partitions.
small_vector<g_node*> with_copies(g_node& node);

// The node, or the copy of it, that lies in a partition; else the node as given, which may be null.
g_node* representative_in(const partition& part, g_node* node);

} // namespace rkn
