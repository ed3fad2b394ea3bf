// Numbers the equivalence classes of a list from scratch. A constraint that closes a loop within one class
// says nothing new and is pruned on the way, so the attached constraints of each class are left as a tree.
#pragma once

#include "graph/constraints/d_type.h"
#include "graph/g_node.h"

#include <cstdint>
#include <vector>

namespace rkn {

// Which constraints a numbering follows. Among retired ones a duplicate is only detached.
enum class numbering_mode { live, retired };

struct class_totals {
    int next_id = 1;               // of direction and location classes
    int next_radius_id = 1;        // of radius classes and offset groups
    int perpendicular_classes = 0; // direction classes that have lines of both senses
};

// The whole pass for directions, locations, radii and offset groups; it fills the partition's
// `direction_pairs`. A free set member without constraints gets ids only with `include_unconstrained`.
class_totals number_list_classes(node_list& list, bool include_unconstrained);
// The whole pass for identity clusters. Answers the next free id; `order`, where given, receives the list's
// own members in the order in which they were numbered.
int number_list_clusters(node_list& list, std::vector<g_node*>* order = nullptr);

// The identity clusters of a list as a numbering left them, for a later numbering of the same list to take as
// they stand. That numbering would give the same ids unless the graph has changed since (`graph_revision`),
// the list's members are in another order, the members of its sets have moved or a bundle edge has been
// retired; no revision counts the last two, and whoever keeps the record answers for them.
struct numbered_clusters {
    std::uint64_t graph_revision = 0;
    std::uint32_t list_revision = 0;
    std::vector<g_node*> order; // the list's own members as numbered
    int next_id = 1;

    // Whether the graph and the list's order are as they were.
    bool holds_for(const node_list& list) const;

    // Where the graph is as it was and the list holds the same members in another order, none of them a set,
    // a parametric curve or a spline, a numbering now would find the same clusters, since the first one has
    // pruned every loop, and would number them in the order of their first members in the list. Gives them
    // those ids, keeps the new order and answers true; answers false, changing nothing, where any of that
    // fails.
    bool renumber_in_list_order(node_list& list);
};
numbered_clusters number_and_keep_list_clusters(node_list& list);

// Puts a node that is in no cluster, and what is bound to it, into the cluster, and says whether it did.
// Given the bundle edge that has just joined it to the cluster, a node leaves the cluster that it was in.
bool set_identity_cluster_id(g_node& node, int id, numbering_mode mode = numbering_mode::live,
                             d_node* arrived_by = nullptr);

} // namespace rkn
