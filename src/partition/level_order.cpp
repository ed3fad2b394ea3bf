#include "partition/level_order.h"

#include "graph/node_predicates.h"
#include "graph/queries/configuration_tests.h"
#include "partition/resolution_loop.h"
#include "resolution/cluster_recogniser.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// Each test answers 1 when its first argument comes first, -1 when its second does, and 0 for a tie.
int smaller_first(double x, double y, double tolerance) {
    return std::abs(x - y) < tolerance ? 0 : x < y ? 1 : -1;
}
int smaller_first(int x, int y) { return x == y ? 0 : x < y ? 1 : -1; }

// The highest level among the nodes that are placed together. Only a rigid cluster and a mirrored pair place
// other nodes with themselves; every comparison asks this of both its nodes, so any other skips the walk.
int effective_level(g_node& node) {
    if (node.code != solve_code::rigid_cluster && node.code != solve_code::mirror_pair) return node.level;
    node_stack together;
    node.placed_nodes(together);
    int level = node.level;
    for (const g_node* other : together) level = std::max(level, other->level);
    return level;
}

int compare_for_minimum_move(g_node& x, g_node& y) {
    const int level_x = effective_level(x), level_y = effective_level(y);
    if ((level_x < 0) != (level_y < 0)) return level_y < 0 ? 1 : -1;
    if (const int order = smaller_first(three_edge_code(y), three_edge_code(x))) return order;
    return smaller_first(level_x, level_y);
}

int compare_by_weight(g_node& x, g_node& y) {
    int level_x = effective_level(x), level_y = effective_level(y);
    // A construction that is nearly degenerate waits for the other.
    const int after_both = std::max(level_x, level_y) + 1;
    if (x.priority < res_angular()) level_x = after_both;
    if (y.priority < res_angular()) level_y = after_both;
    if ((level_x < 0) != (level_y < 0)) return level_x < 0 ? 1 : -1;
    if (const int order = smaller_first(three_edge_code(x), three_edge_code(y))) return order;
    return smaller_first(level_x, level_y);
}

int compare_keys(const level_entry& x, const level_entry& y, bool minimum_move) {
    const bool x_has_level = minimum_move && x.node->level != g_node::no_level,
               y_has_level = minimum_move && y.node->level != g_node::no_level;
    if (x_has_level != y_has_level) return x_has_level ? 1 : -1;
    if (!x_has_level) return smaller_first(y.key, x.key, res_angular());
    if (const int order = smaller_first(x.key, y.key, res_linear())) return order;
    const bool chains = x.node->is(geometry_kind::chain) && y.node->is(geometry_kind::chain);
    return chains ? smaller_first(y.node->priority, x.node->priority, res_angular()) : 0;
}

// The tests before the keys: by bias where any geometry is biased, and by the levels that the mode weighs.
// Kept out of line, so that the comparison that most sketches make, by the keys alone, stays short.
[[gnu::noinline]] int compare_before_keys(const partition& p, const level_entry& x, const level_entry& y) {
    int order = p.counts.biased_geometry > 0 ? compare_bias(x.bias, y.bias) : 0;
    if (order == 0 && p.order_mode == solving_mode::minimum_move)
        order = compare_for_minimum_move(*x.node, *y.node);
    if (order == 0 && p.order_mode == solving_mode::weighted_standard)
        order = compare_by_weight(*x.node, *y.node);
    return order;
}

int compare_entries(const level_entry& x, const level_entry& y) {
    const partition& p = current_partition();
    const bool minimum_move = p.order_mode == solving_mode::minimum_move;
    const bool tests_before_keys =
        p.counts.biased_geometry > 0 || minimum_move || p.order_mode == solving_mode::weighted_standard;
    int order = tests_before_keys ? compare_before_keys(p, x, y) : 0;
    if (order == 0) order = compare_keys(x, y, minimum_move);
    return order != 0 ? order : x.node->order_against(*y.node);
}

// A rigid cluster is as unwilling to move as the most unwilling of its members.
transform_bias bias_of_cluster(g_node& node) {
    if (current_counts().biased_geometry == 0 || !(node.is_point() || node.is_circle())) return node.bias();
    transform_bias firmest = node.bias();
    bool taken = false;
    {
        node_set seen;
        node_stack cluster;
        collect_rigid_cluster(node, cluster_relation::concentric, seen, cluster);
        for (const g_node* other : cluster)
            if (other->bias().code != bias_code::none && compare_bias(firmest, other->bias()) > 0) {
                firmest = other->bias();
                taken = true;
            }
    }
    return taken && node.solvability() == solve_code::rigid_cluster &&
                   node.reason == cluster_relation::concentric
               ? firmest
               : node.bias();
}

} // namespace

level_entry make_level_entry(partition& p, g_node& node) {
    const bool by_distance = p.order_mode == solving_mode::minimum_move && node.level != g_node::no_level;
    if (!by_distance) node.priority = node.ordering_key();
    return {&node, by_distance ? node.level_distance() : node.priority, bias_of_cluster(node)};
}

bool level_order::operator()(const level_entry& a, const level_entry& b) const {
    return compare_entries(b, a) == 1;
}

} // namespace rkn
