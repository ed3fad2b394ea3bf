#pragma once

// Looks for pieces of unresolved geometry that so few dimensions hold that they can be solved without them
// and then scaled, or stretched, to fit.

#include <initializer_list>

namespace rkn {

class g_node;
class partition;

// Enters an internal node for each such piece of `unresolved_list` into the plan. False when there was none.
bool partition_presearch(partition& p);

// Whether one of the nodes lies in such a piece. Null entries are passed over; nothing is built.
bool presearch_finds_piece(std::initializer_list<g_node*> nodes);

} // namespace rkn
