#pragma once

// Cuts a cluster graph into groups of links that hang on the rest by one vertex or by two. This is the path
// search of Hopcroft and Tarjan, extended to graphs that are not biconnected.

namespace rkn {

class cluster_graph;
struct cluster_record;

// Fills the graph's `groups`; adjacent bonds, and adjacent polygons, are one group. When the graph is cut
// along a direction, only records that pass `may_separate` form a pair with the barriers.
void split_into_groups(cluster_graph& graph, bool (*may_separate)(const cluster_record&) = nullptr);

} // namespace rkn
