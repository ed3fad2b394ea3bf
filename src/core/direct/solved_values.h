// Solved values read straight from the engine's own geometry, in the present position mode of the partition
// that holds the node: no callback is made. A partition copy, or the proxy that stands for it while a proxy
// model runs, answers for its node.
#pragma once

#include "foundation/vec2.h"

#include <rkn/enums.h>

#include <optional>

namespace rkn {

class d_node;
class engine_core;
class g_node;
class partition;

// The node that answers for `node` inside the partition.
g_node& standing_node(const partition& part, g_node& node);

enum class solved_value {
    point_point,
    line_point,
    line_direction, // of unit length
    circle_center,
    ellipse_center,
    ellipse_direction, // of unit length
    curve_direction,   // of unit length
};
enum class solved_size {
    circle_radius,
    ellipse_major_radius,
    ellipse_minor_radius,
    parametric_period,
    offset_distance
};

// Nothing for a null node; a direction of a null node reads (1, 0).
std::optional<vec2> read_solved_value(engine_core& core, g_node* node, solved_value which);
// 0 for a null node.
double read_solved_size(engine_core& core, g_node* node, solved_size which);

// Each pointer may be null.
struct frame_outputs {
    double* point;
    double* first;
    double* second;
};
void enquire_derivatives(engine_core& core, g_node& curve, double t, frame_outputs outputs);
void enquire_tangent_at(engine_core& core, g_node& curve, double t, double* tangent);
unsigned enquire_discontinuity_count(engine_core& core, g_node& curve);
void enquire_discontinuity(engine_core& core, g_node& curve, int index, RKN_discontinuity_side side,
                           double* parameter, frame_outputs outputs);
// The curve's own limits, not those of its extensions; false for a null node or one without position.
bool enquire_parameter_limits(engine_core& core, double* upper, double* lower, g_node* node);
// The motion of the geometry in the present mode as a host matrix. A null node reads the identity and is not
// periodic; `record` then stays as it is.
void enquire_mode_transform(engine_core& core, g_node* node, void** record, unsigned char* periodic,
                            double (*matrix)[3]);

// The item an extension constraint was made for; null for any other constraint.
void* extension_d_item(d_node* constraint);
// The kind code of the node's geometry; 0 for null.
unsigned g_kind(engine_core& core, g_node* node);

} // namespace rkn
