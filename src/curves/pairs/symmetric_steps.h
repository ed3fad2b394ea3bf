// Placement of a symmetric pair whose members are also dimensioned to each other.
//
// The dimension splits evenly across the axis: one member is placed against the axis with half the value,
// and the other follows as its image. Unlike other placements these move the members themselves.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

struct dimensioned_mirror {
    internal_geometry& first; // the members
    internal_geometry& second;
    const internal_geometry& axis;
    unsigned alignment = 0;              // the side code of the symmetry
    double value = 0.0;                  // the angle or distance between the members
    dimension_data* dimension = nullptr; // of that angle or distance
    bool first_end = true;               // `first` is that dimension's first end
};

// `further` ties one of the members, its `placed`, to a known geometry. A branch or side is 1 or 2, as the
// analyses below gave it.
readiness symmetric_angle_step(const dimensioned_mirror& pair, int branch);
readiness symmetric_angle_distance_step(const dimensioned_mirror& pair, const pair_problem& further,
                                        int branch);
readiness symmetric_distance_angle_step(const dimensioned_mirror& pair, const pair_problem& further,
                                        int side);
readiness symmetric_point_line_step(const dimensioned_mirror& pair);
readiness symmetric_two_distance_step(const dimensioned_mirror& pair, const pair_problem& further, int code);

// The analysis for each step, in the same order; -1 when no code can be given.
int symmetric_angle_alignment(const dimensioned_mirror& pair);
int symmetric_angle_alignment_checked(const dimensioned_mirror& pair, const pair_problem& further);
int symmetric_bisector_side(const dimensioned_mirror& pair, const pair_problem& further);
void symmetric_axis_side_capture(const dimensioned_mirror& pair);
int symmetric_side_compare(const dimensioned_mirror& pair, const pair_problem& further);

} // namespace rkn
