#pragma once

// How the nodes that a geometry is to be placed from stand to each other. When something fixes the distance
// between them, the placement is safe and can be planned at once.

#include "graph/g_node.h"

namespace rkn {

// Where the links between the far ends are sought from. The side with fewer constraints is the faster;
// `walked_side` searches from the side of the first far end, or of a lone second one with fewer constraints,
// whatever the other side holds, and finds the same links.
enum class link_search { fewer_constraints, walked_side };

// What the links are wanted for. Where they are wanted only to say whether the far ends keep their distance,
// far ends that keep it by being anchored need no search, and `links` is then left empty.
enum class links_wanted { all, for_distance };

struct far_end_link {
    // With an axis, the link sought is between one far end and the mirror image of the other.
    far_end_link(const half_edge& a, const half_edge& b, g_node* axis = nullptr,
                 link_search search = link_search::fewer_constraints,
                 links_wanted wanted = links_wanted::all);

    // The first linking constraint whose value is given.
    d_node* given_link() const;
    // That link, or being held, keeps the far ends at one distance whatever else happens.
    bool keeps_distance() const;

    // Each far end is anchored, and neither is a circle whose radius is free.
    bool anchoring_keeps_distance() const;

    g_node& first;
    g_node& second;
    constraint_stack links;
    bool both_anchored = false; // each is rigidly joined to something held
};

// Whether the node, or the set that holds it, could be resolved now.
bool far_end_is_solvable(const half_edge& edge);

} // namespace rkn
