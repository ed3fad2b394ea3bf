// Re-placement: the motion that puts a geometry back onto its constraints, in the solution that the
// matching analysis named by `code`. A failed re-placement may leave part of a motion composed.
#pragma once

#include "curves/placement/placement_types.h"

namespace rkn {

// The entries, by number of constraints. An equal-radius constraint on a circle gives the radius first.
readiness replace_entry_one(placement_mode mode, half_edge& edge, replace_options options, transform& motion);
readiness replace_entry_two(placement_mode mode, g_node& node, half_edge& a, half_edge& b, int code,
                            replace_options options, transform& motion);
readiness replace_entry_three(placement_mode mode, g_node& node, half_edge& a, half_edge& b, half_edge& c,
                              int code, bool follow_motion, transform& motion);

// The same on images. `free_radius`: the geometry is a circle whose radius is sought.
readiness replace_entry_one_stepped(configuration_image& image, half_edge& edge, transform& motion);
readiness replace_entry_two_stepped(configuration_image& image, g_node& node, half_edge& a, half_edge& b,
                                    int code, bool free_radius, transform& motion);
readiness replace_entry_three_stepped(configuration_image& image, g_node& node, half_edge& a, half_edge& b,
                                      half_edge& c, int code, transform& motion);

// A geometry whose position is sought.
readiness replace_geometry_one(half_edge& edge, replace_options options, transform& motion,
                               configuration_image* image = nullptr);
readiness replace_geometry_two(half_edge& a, half_edge& b, int code, replace_options options,
                               transform& motion, configuration_image* image = nullptr);

// A circle whose radius is sought too.
readiness replace_circle_by_two(g_node& node, half_edge& a, half_edge& b, int code, bool follow_motion,
                                transform& motion, configuration_image* image = nullptr);
readiness replace_geometry_three(g_node& node, half_edge& a, half_edge& b, half_edge& c, int code,
                                 bool follow_motion, transform& motion, configuration_image* image = nullptr);

// An ellipse whose size is sought too.
readiness replace_ellipse_by_two(g_node& node, half_edge& a, half_edge& b, bool follow_motion,
                                 transform& motion);
readiness replace_ellipse_by_three(g_node& node, half_edge& a, half_edge& b, half_edge& c, transform& motion);

// A point held midway by two pairs of equal distances; `code` is that of sign_relation_code.
readiness replace_midpoint_of_pairs(half_edge& a, half_edge& b, half_edge& c, half_edge& d, int code,
                                    transform& motion);

} // namespace rkn
