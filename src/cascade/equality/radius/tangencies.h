// Tangencies and incidences around one circle that follow from equal radii. Each rule prunes them.
#pragma once

#include "cascade/match/rule_context.h"

namespace rkn {

void equal_tangent_witness_rule(g_node& circle, rule_context& rule);
void tangent_circle_and_line_rule(g_node& circle, rule_context& rule);
void right_angle_corner_rule(g_node& circle, rule_context& rule);
void centre_on_circle_rule(g_node& circle, rule_context& rule);
void concentric_companions_rule(g_node& circle, rule_context& rule);
void mirrored_centre_rule(g_node& circle, rule_context& rule);

} // namespace rkn
