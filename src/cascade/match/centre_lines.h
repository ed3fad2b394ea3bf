// Which lines pass through the centres of which circles, for a rule that asks it of one line for many
// circles, such as a line through the centres of a long row of touching circles.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace rkn {

class g_node;

// Answers as `through_centre` would, by the location classes of the nodes on each line asked about, found
// once for the line. Stale when `graph_revision` moves (an incidence pruned leaves the line); it then forgets
// all it found before it answers. The classes are not numbered again while it lives: one serves a single run
// of a rule, whose only changes are to the graph.
class centre_lines {
public:
    bool through_centre(g_node& line, g_node& circle);

private:
    std::uint64_t revision_ = 0;
    std::unordered_map<const g_node*, std::unordered_set<int>> centres_; // location classes, by line
};

} // namespace rkn
