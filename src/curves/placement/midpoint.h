// Analysis and re-placement where one of the constraints is an edge of a midpoint.
//
// The middle lies on the line midway between the two ends, and each end is as far from the middle as the
// other, so each edge acts as a distance. The midpoint's own side code says whether two end lines have the
// middle on like sides.
#pragma once

#include "curves/placement/placement_types.h"
#include "graph/half_edge.h"

namespace rkn {

// Read from the half-edge's own copy of its constraint's type, and inline: every placement asks it of each
// of its edges first.
inline bool is_midpoint_edge(const half_edge& edge) {
    return edge.is(d_type::midpoint_end) || edge.is(d_type::midpoint_centre);
}

configuration_result midpoint_single_code(half_edge& edge);
readiness replace_midpoint_one(half_edge& edge, replace_options options, transform& motion);

configuration_result midpoint_pair_code(half_edge& a, half_edge& b, bool translate_only);
readiness replace_midpoint_two(half_edge& a, half_edge& b, int code, replace_options options,
                               transform& motion);

// A circle whose radius is sought too.
configuration_result midpoint_circle_code(g_node& circle, half_edge& a, half_edge& b);
readiness replace_midpoint_circle(g_node& circle, half_edge& a, half_edge& b, int code, bool follow_motion,
                                  transform& motion);
configuration_result midpoint_circle_code(g_node& circle, half_edge& a, half_edge& b, half_edge& c);
readiness replace_midpoint_circle(g_node& circle, half_edge& a, half_edge& b, half_edge& c, int code,
                                  bool follow_motion, transform& motion);

} // namespace rkn
