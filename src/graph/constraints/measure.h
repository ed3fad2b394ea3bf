// Reading a constraint's direction and help positions.
#pragma once

#include "graph/constraints/d_node.h"

namespace rkn {

// `distance_direction` of a distance whose data may be directed.
directed_distance_record direction_of_directable(d_node& edge);

// Undirected for all but a directed distance. The line is the one in the constraint's own partition.
// Most distances are not directed, and most questions are asked of those: their data says so from its first
// line, and they are answered here. What a directed one needs is out of line.
inline directed_distance_record distance_direction(d_node& edge) {
    const dimension_data* data = edge.data();
    if (!edge.is(d_type::distance) || !data || !data->may_be_directed()) return {};
    return direction_of_directable(edge);
}
// `measured_value` of a distance, between the geometry `a` and `b` of the ends that `how` names. Where the
// distance is measured towards the constraint's value, `hint` is left holding that value as it was read.
std::optional<double> measured_distance(d_node& edge, internal_geometry& a, internal_geometry& b,
                                        measure_options how, std::optional<double>& hint);
// The unit vector along which a directed distance is measured.
vec2 measuring_direction(const directed_distance_record& directed);

which_end end_of(const half_edge& end);
// The help position, its parameter and its side at one end of a constraint.
help_position* help_for_end(const half_edge& end);
position_record* help_position_for_end(const half_edge& end);
std::optional<double> help_parameter_for_end(const half_edge& end);
eval_side help_side_for_end(const half_edge& end);

// Lets go of a position that a solve held, and moves it to the parameter.
void move_help_to(help_position& help, double parameter);

// Where the dimension meets `node`; nothing unless that is an end. With `reread`, asks the host first.
std::optional<vec2> help_point_position(d_node& edge, g_node& node, bool reread);

} // namespace rkn
