// Rigid distances, which the host holds at the values they have, are equal whenever their values are. For the
// length of one cascade, rigid distances of one value are tied together as spans of one length class, so
// that the rules about equal distances see what they imply; the last step unties them again.
#pragma once

#include "graph/node_list.h"

#include <vector>

namespace rkn {

class d_node;

// A later rigid distance of a run of equal ones, tied to the first of the run through two spans.
struct rigid_link {
    d_node* head;
    d_node* linked;
    d_node* head_span;
    d_node* linked_span;
};
using rigid_links = std::vector<rigid_link>;

// In the first phase: ties each rigid distance to the first of its value. Whether it tied any.
bool link_rigid_dimensions(node_list& nodes, constraint_ring& given, constraint_ring& implied,
                           rigid_links& made);
// In the second: prunes each rigid distance that repeats the value of an earlier one, and those of length
// zero between geometry that coincides.
void prune_rigid_dimensions(node_list& nodes, constraint_ring& given);
// Gives each tied distance back to the solve in place of its span, while the rest of its link stands.
void undo_rigid_links(rigid_links& made);

} // namespace rkn
