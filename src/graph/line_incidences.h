// The coincidences that join a node to lines. A point at which many twins meet is asked this in each of the
// many small problems that its twins make, and would be read through each time; a node with many
// constraints keeps the answer while the graph stands (`graph_revision`) and its ring too.
#pragma once

#include "graph/constraints/d_node.h"
#include "graph/g_node.h"

#include <vector>

namespace rkn {

// A node with at least this many constraints is a hub: the few of them that a question needs are found
// faster in what is kept, or in a small problem's own entries, than by reading the whole ring; fewer are read
// through faster than they are looked up.
constexpr int hub_constraints = 64;

inline bool is_coincidence_with_line(const half_edge& edge) {
    return edge.constraint().is(d_type::coincident) && edge.far_node().is_line();
}

// The node's half-edges of `is_coincidence_with_line`, in the order of its ring; null for a node with few
// constraints, which is read through instead.
const std::vector<const half_edge*>* kept_coincidences_with_lines(const g_node& node);

// Each of the node's half-edges of `is_coincidence_with_line`, in the order of its ring.
template <class Visit>
void visit_coincidences_with_lines(const g_node& node, Visit&& visit) {
    if (const std::vector<const half_edge*>* kept = kept_coincidences_with_lines(node)) {
        for (const half_edge* edge : *kept) visit(*edge);
        return;
    }
    for (const half_edge& edge : node.all_edges())
        if (is_coincidence_with_line(edge)) visit(edge);
}

} // namespace rkn
