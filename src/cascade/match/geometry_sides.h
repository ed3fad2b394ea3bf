// Side, order and distance tests on geometry as it stands now.
#pragma once

#include "cascade/match/links.h"
#include "foundation/vec2.h"

#include <array>

namespace rkn {

// A point's position, a centre, or a point of a line.
vec2 position_of(node_ref node);
vec2 direction_of(node_ref node);
double radius_of(node_ref circle);

// Positive when both lie on one side of the line: the product of their signed distances from it.
double side_product(vec2 a, vec2 b, node_ref line);

// Both centres lie strictly on one side of `point`, along the line.
bool centres_beyond_point_same_side(node_ref a, node_ref b, node_ref point, node_ref line);

// Two triples lie in the same order, or the reverse one, along their directions.
bool projection_orders_agree(const std::array<node_ref, 3>& first, vec2 first_direction,
                             const std::array<node_ref, 3>& second, vec2 second_direction);

// The lines cross between a and b, or between c and d.
bool opposite_sides_of_crossing(node_ref first_line, node_ref a, node_ref b, node_ref second_line, node_ref c,
                                node_ref d);

// Two lines lean to opposite sides of the normal of `base`, as the legs of a trapezium do.
bool lines_lean_apart(node_ref base, node_ref a, node_ref b);

bool points_not_same_side_of_line(node_ref a, node_ref b, node_ref line);
bool point_distance_equals_radius(node_ref circle, node_ref a, node_ref b);

} // namespace rkn
