// The incidences of nodes that a pass asks about again and again, such as a point where many lines meet, each
// of which asks for the circles through it.
#pragma once

#include "cascade/match/links.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rkn {

// Answers as `incidences` would. Stale when `graph_revision` moves, as it does when an incidence is added,
// pruned or moved; it then forgets all it found before it answers. The classes, by which a bundle's own
// incidences are told apart, are not numbered again while it lives: one serves a single pass or rule, whose
// only changes are to the graph.
class incidence_memo {
public:
    link_list incidences(g_node& node, kinds far_kinds);

private:
    std::uint64_t revision_ = 0;
    std::unordered_map<const g_node*, std::vector<std::pair<kinds, link_list>>> found_;
};

} // namespace rkn
