// A stretch of the plane along two oblique directions, chosen so that two distances, and perhaps an angle,
// take given values.
#pragma once

#include "geometry/internal_geometry.h"

namespace rkn {

// The linear map that takes u to scale_u * u, and v to scale_v times u turned through the angle.
struct frame_placement {
    vec2 u{1.0, 0.0};
    vec2 v{0.0, 1.0};
    double scale_u = 1.0;
    double scale_v = 1.0;
    double cos_angle = 0.0;
    double sin_angle = 1.0;
    bool identity = false;

    vec2 map(vec2 p) const;
};

// Takes a point or a line through the map; any other geometry is left alone.
void apply_frame_map(const frame_placement& frame, internal_geometry& g, bool track = false);

// What a distance is measured between.
enum class frame_item_class { points = 0, with_line = 1, line_first = 2 };

struct frame_item {
    const internal_geometry* a = nullptr;
    const internal_geometry* b = nullptr;
    double value = 0.0;
    frame_item_class sort = frame_item_class::points;
    bool negative_side = false; // its dimension asks for the second side of the line
};

enum class frame_form {
    two_distances,
    two_distances_and_angle,
    angle_only, // the distances play no part
    two_angles, // the first item is an angle between lines too, and the second plays no part
};

struct frame_problem {
    frame_form form = frame_form::two_distances;
    frame_item first, second;
    frame_item angle;    // between the two lines that give the frame
    bool paired = false; // the distance to the line is measured from the line through the pair of points
};

enum class frame_outcome { degenerate = -1, no_solution = 0, placed = 1 };

frame_outcome frame_placement_solve(const frame_problem& problem, frame_placement& frame);

} // namespace rkn
