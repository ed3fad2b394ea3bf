/*
 * Sets up and takes down a model, counts equal requests made in a row, and finds the nodes that
 * stand for one geometry in several partitions.
 */
#include "core/engine_core.h"

#include "core/direct/drag_batch.h"
#include "core/direct/interface.h"
#include "core/snapshot/records.h"
#include "core/snapshot/tracking.h"

#include <rkn/extension.h>

#include <cmath>

namespace rkn {
namespace {

resolutions checked_resolutions(double linear, double size) {
    const bool valid = linear > 1e-20 && linear < 1e20 && size > 1e-10 && size < 1e10;
    // An out-of-range value or a NaN leaves the other members at their defaults, while the size is
    // kept as given.
    if (!valid) return {.size = size};
    const double ratio = linear / size;
    // Above 0.1 the ratio is taken as a tangent and turned into a sine, which stays below 1: a
    // ratio of 1 gives about 0.707, while 0.05 stays 0.05.
    return {linear, ratio > 0.1 ? std::sin(std::atan(ratio)) : ratio, size};
}

} // namespace

int repeated_request::repeat(node_selection request, RKN_solving_mode mode) {
    constexpr int enough_to_count = 1000;
    // After drop() nothing compares equal, so the count restarts at 1.
    uses_ = request_ == request ? std::min(uses_ + 1, enough_to_count) : 1;
    request_ = std::move(request);
    mode_ = mode;
    return uses_;
}

engine_core::engine_core(double res_linear, double res_size, void* application) {
    context.application = application;
    context.resolutions = checked_resolutions(res_linear, res_size);
    const call_scope scope(*this);
    create_first_partition();
}

engine_core::~engine_core() {
    const call_scope scope(*this);
    free_direct_interface(*this);
    if (context.extension) context.extension->release();
    if (first_partition) delete_all_partitions();
    end_snapshot_phase(context);
    drop_status_registry(*this, status_registry::first);
    drop_status_registry(*this, status_registry::second);
    context_scope::forget(context);
}

small_vector<g_node*> with_copies(g_node& node) {
    small_vector<g_node*> nodes{&node};
    for (g_node* copy : node.partition_copies()) nodes.push_back(copy);
    return nodes;
}

g_node* representative_in(const partition& part, g_node* node) {
    if (!node) return nullptr;
    // Starting from the original lets one copy find another.
    for (g_node* candidate : with_copies(node->proxy_original()))
        if (candidate->owner_partition() == &part) return candidate;
    return node;
}

} // namespace rkn
