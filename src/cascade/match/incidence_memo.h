// The incidences of nodes that a pass asks about again and again, such as a point where many lines meet, each
// of which asks for the circles through it.
#pragma once

#include "cascade/match/links.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

namespace rkn {

// Answers as `incidences` would. A node with few constraints of its own is asked afresh each time, which
// costs less than keeping the answer. Stale when `graph_revision` moves, as it does when an incidence is
// added, pruned or moved; it then forgets all it found before it answers. The classes, by which a bundle's
// own incidences are told apart, are not numbered again while it lives: one serves a single pass or rule,
// whose only changes are to the graph.
class incidence_memo {
public:
    // Good until the next call.
    const link_list& incidences(g_node& node, kinds far_kinds);

private:
    struct key_hash {
        std::size_t operator()(const std::pair<const g_node*, kinds>& key) const {
            return std::hash<const g_node*>()(key.first) ^ static_cast<std::size_t>(key.second);
        }
    };

    static constexpr int few_edges = 12;

    std::uint64_t revision_ = 0;
    std::unordered_map<std::pair<const g_node*, kinds>, link_list, key_hash> found_;
    link_list fresh_; // the last answer not kept
};

} // namespace rkn
