// Walking from a pattern to its pairs of members, and from a member to its images.
#pragma once

#include "foundation/small_vector.h"
#include "graph/constraints/d_node.h"
#include "kinds/patterns/pattern_node.h"

#include <vector>

namespace rkn {

// The attached member edges at the pattern node: one for each pair.
std::vector<d_node*> member_pairs(const pattern_node& pattern);

struct pattern_step {
    d_node* edge = nullptr;
    g_node* image = nullptr;
    int steps = 0;
};

// The images of a geometry, or of one identical to it, under the pattern.
small_vector<pattern_step, 4> steps_from(g_node& member, const pattern_node& pattern);

// The fewest steps after which a line, or the line through two points, shows that a whole number of turns has
// been made by coming round parallel or perpendicular to itself; 0 when none does.
int smallest_closing_step(const pattern_node& pattern);

} // namespace rkn
