// Classical constructions around one circle, each of which states its last incidence or tangency twice.
// Each rule prunes that constraint when it finds the construction around `circle` and its centre point.
#pragma once

namespace rkn {

class g_node;

void tangent_point_circle_rule(g_node& circle);
void rhombus_of_tangent_circles(g_node& circle);
void mirrored_tangent_rule(g_node& circle);
void distance_tangent_rule(g_node& circle);
void pentagon_construction_rule(g_node& circle);
void regular_polygon_rule(g_node& circle);
void hexagon_construction_rule(g_node& circle);
void homothetic_tangent_rule(g_node& circle);
void tangent_to_concentric_rule(g_node& circle);

} // namespace rkn
