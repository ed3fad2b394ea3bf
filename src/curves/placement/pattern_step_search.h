// Finding the geometry a given number of pattern steps from another, and lending out the nodes' numbers.
#pragma once

#include <utility>
#include <vector>

namespace rkn {

class d_node;
class g_node;
class partition;

// Which member edges a search follows.
struct pattern_step_filter {
    bool follow_detached = false;  // also those already detached at both ends
    bool needs_directions = false; // only those that relate directions
    bool needs_positions = false;  // only those that relate positions
    const d_node* excluded = nullptr;
};

// The node that lies `steps` from `start` along the member edges of `pattern`, or null.
g_node* pattern_image_of(g_node& pattern, g_node& start, int steps, const pattern_step_filter& filter = {});

// While a walk is using the nodes' numbers, sets those of the unknown list aside for the scope's life, so
// that a step inside it finds them all zero.
class member_numbers_scope {
public:
    explicit member_numbers_scope(partition& part);
    ~member_numbers_scope();
    member_numbers_scope(const member_numbers_scope&) = delete;
    member_numbers_scope& operator=(const member_numbers_scope&) = delete;

private:
    bool active_ = false;
    std::vector<std::pair<g_node*, int>> saved_;
};

} // namespace rkn
