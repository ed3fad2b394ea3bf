// Making the links of a chain hold again once its two ends are in place.
#pragma once

#include <span>

namespace rkn {

class d_node;
class g_node;

// Moves as short a stretch before the last end as can reach it, each point as little as it can. False when
// a link still fails.
bool mend_chain_interior(std::span<g_node* const> points, std::span<d_node* const> links);

} // namespace rkn
