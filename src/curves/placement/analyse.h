// Configuration analysis: which solution a geometry held by one to four constraints is in now. Most
// analyses also store in the constraints' dimensions the side on which it lies.
#pragma once

#include "curves/placement/placement_types.h"

namespace rkn {

// The entries, by number of constraints. An equal-radius constraint on a circle is left out.
configuration_result configuration_entry_one(placement_mode mode, half_edge& edge);
configuration_result configuration_entry_two(placement_mode mode, g_node& node, half_edge& a, half_edge& b,
                                             bool translate_only = false);
configuration_result configuration_entry_three(placement_mode mode, g_node& node, half_edge& a, half_edge& b,
                                               half_edge& c);

// The same on images. `free_radius`: the geometry is a circle whose radius is sought.
configuration_result configuration_entry_one_stepped(configuration_image& image, half_edge& edge);
configuration_result configuration_entry_two_stepped(configuration_image& image, g_node& node, half_edge& a,
                                                     half_edge& b, bool free_radius);
configuration_result configuration_entry_three_stepped(configuration_image& image, g_node& node, half_edge& a,
                                                       half_edge& b, half_edge& c);

// A geometry whose position is sought.
configuration_result configuration_of_shape_pair(half_edge& edge, configuration_image* image = nullptr);
configuration_result configuration_of_constraint_pair(half_edge& a, half_edge& b, bool translate_only = false,
                                                      configuration_image* image = nullptr);

// A circle whose radius is sought too. `allow_curves` admits the cases that need a numeric solve.
configuration_result configuration_of_circle_by_two(g_node& node, half_edge& a, half_edge& b,
                                                    configuration_image* image = nullptr);
configuration_result configuration_of_three_geometries(g_node& node, half_edge& a, half_edge& b, half_edge& c,
                                                       configuration_image* image, bool allow_curves);

// An ellipse whose size is sought too.
configuration_result ellipse_two_code(half_edge& a, half_edge& b);
configuration_result ellipse_three_code(half_edge& a, half_edge& b, half_edge& c);

// A point held midway by two pairs of equal distances; 0 when the edges do not pair up.
int sign_relation_code(half_edge& a, half_edge& b, half_edge& c, half_edge& d);

// 1 when the two constraints have the same side code, else 2: the side of the mid line between their ends.
unsigned sign_words_relation(const d_node& a, const d_node& b);

} // namespace rkn
