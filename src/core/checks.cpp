#include "core/checks.h"

#include "curves/measure/kind_rules.h"
#include "geometry/position_mode.h"
#include "graph/node_links.h"
#include "host/routed_calls.h"

#include <deque>
#include <utility>

namespace rkn {
namespace {

// Lends a node to another list for as long as it lives, and puts it back where it was: a partition's lists
// hold its nodes in the order of their solution, which the next incremental evaluation follows, so a node
// that was first is first again. Visitors leave in the reverse order of their coming.
class visiting_node {
public:
    visiting_node(g_node& node, node_list& host)
        : node_(node), home_(*node.list()), was_first_(home_.first() == &node), follower_(home_.after(node)) {
        host.push_front(node);
    }
    ~visiting_node() {
        if (was_first_)
            home_.push_front(node_);
        else if (follower_)
            node_.set_owner(&home_, follower_);
        else
            home_.push_back(node_);
    }
    visiting_node(const visiting_node&) = delete;
    visiting_node& operator=(const visiting_node&) = delete;

private:
    g_node& node_;
    node_list& home_;
    bool was_first_;
    g_node* follower_;
};

// Each partition is jigged from a count of its own, so that their trial positions are unrelated.
void prepare_check_partition(engine_core& core, partition& part, int jig_start) {
    if (!std::exchange(part.statuses_stale, false)) return;
    const partition_scope scope(part);
    set_position_mode(position_mode::incremental_trial);
    core.jig_counter.set_saved(jig_start);
    check_resolve_partition(part);
    core.jig_counter.set_saved(1);
    set_position_mode(position_mode::original);
}

RKN_check_result run_trial(engine_core& core, partition& part, const check_request& request) {
    for (int i = 0; i < request.nodes.size(); ++i)
        prepare_check_partition(core, *request.nodes[i]->owner_partition(), i + 1);
    std::deque<visiting_node> visitors;
    for (g_node* node : std::span(request.nodes).subspan(1)) {
        visitors.emplace_back(node->containing_set_or_self(), part.unknown_list);
        g_node& root = node->offset_root_node();
        if (!node->parent_set() && &root != node) visitors.emplace_back(root, part.unknown_list);
    }
    const RKN_check_result result = check_by_trial(part, request);
    while (!visitors.empty()) visitors.pop_back();
    return result;
}

bool is_checkable(const check_request& request) {
    const auto& g = request.nodes;
    if (g.size() == 3)
        return (request.type == d_type::symmetric || request.type == d_type::midpoint) && g[2] != g[0] &&
               g[2] != g[1];
    return g.size() < 4 || (request.type == d_type::equal_distance && g[2] != g[3]);
}

bool kinds_fit(const check_request& request) {
    const auto shape = [&](int i) -> internal_geometry& { return request.nodes[i]->geometry(); };
    if (request.nodes.size() == 2) return d_type_applies(request.type, shape(0), &shape(1));
    if (request.nodes.size() == 3) return symmetric_pair_allowed(request.type, shape(0), shape(1), shape(2));
    return equal_distance_pairs_valid(request.type, shape(0), shape(1), shape(2), shape(3));
}

} // namespace

RKN_check_result check_constraint(engine_core& core, check_request request) {
    core.drop_evaluation_requests();
    if (request.item) request.type = static_cast<d_type>(routed_dimension_type(item_ref::of(request.item)));
    if (request.type == d_type::curve_length) return RKN_CHECK_POSSIBLE;
    auto& nodes = request.nodes;
    if (!nodes[0] || nodes[0] == nodes[1]) return RKN_CHECK_NOT_POSSIBLE;

    const partition_copies_map copies(nodes[0], nodes[1], nodes[2], nodes[3]);
    nodes.resize(static_cast<int>(std::find(nodes.begin(), nodes.end(), nullptr) - nodes.begin()));
    for (g_node*& node : nodes) node = copies.lookup(node);

    return within_owner_of(*nodes[0], [&](partition& part) {
        if (nodes.size() == 1) return check_single_geometry(part, request);
        if (!is_checkable(request)) return RKN_CHECK_NOT_POSSIBLE;
        if (const std::optional<RKN_check_result> verdict = quick_verdict(request)) return *verdict;
        return kinds_fit(request) ? run_trial(core, part, request) : RKN_CHECK_UNKNOWN;
    });
}

} // namespace rkn
