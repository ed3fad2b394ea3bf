// What holds between two nodes holds between their mirror and pattern images too, so a constraint that the
// analysis has pruned may be found again elsewhere.
#pragma once

#include "numeric/subproblem.h"

namespace rkn {

struct node_pair {
    g_node* first;
    g_node* second;
};

// The pairs that one symmetry or pattern step takes (a, b) to: first those that move a, then those that
// leave it where it is.
std::vector<node_pair> images_of_pair(g_node& a, g_node& b);

// The half-edge of the constraint, or of an equivalent one, through which the sub-problem keeps it true.
half_edge* supporting_edge(const subproblem& sub, half_edge& edge);

// The incidences of the sub-problem's points, and circles' centres, at the location of `point`.
std::vector<half_edge*> incidences_at_location(const subproblem& sub, g_node& point);
d_node* incidence_with(const subproblem& sub, g_node& point, const g_node& other);

} // namespace rkn
