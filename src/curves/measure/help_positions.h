// Where a dimension meets its geometry. Every measurement starts from the dimension's help position on the
// geometry when it keeps one, and from the geometry's own point when it does not.
#pragma once

#include "foundation/vec2.h"
#include "graph/dimensions/sign_code.h"

namespace rkn {

class dimension_data;
class internal_geometry;
class position_record;

// Fill `position`; true when a help position was used. The second form also serves dimensions that have
// both ends on one curve.
bool measure_pair_core(const internal_geometry& geometry, const dimension_data& dimension,
                       position_record& position);
bool measure_pair_core_by_side(const internal_geometry& geometry, const dimension_data& dimension,
                               bool first_end, position_record& position);

// The same position as a point.
vec2 attach_point(const internal_geometry& geometry, const dimension_data* dimension);

// Makes `t` the dimension's help parameter on `curve`, if it keeps one.
void store_found_parameter(const internal_geometry& curve, dimension_data* dimension, double t);

// Capturing the pair's side afresh would give a code other than the dimension's current one, or with
// `effective` its effective one. The dimension is left as it was.
bool measure_help_point(const internal_geometry& first, const internal_geometry& second,
                        dimension_data& dimension, bool effective = false);

// One of three dimensions that join four geometries in a row.
struct measured_link {
    const dimension_data& dimension;
    sign_code signs;
};

// Links a (g1 to g2), b (g2 to g4) and c (g3 to g4) meet g2 at one place, g4 at one place, and g1 where
// they meet g3.
bool positions_agree_three(const internal_geometry& g1, const internal_geometry& g2,
                           const internal_geometry& g3, const internal_geometry& g4, measured_link a,
                           measured_link b, measured_link c);

// Two positions on a circle or ellipse lie within a degree of each other. Any two on a line agree.
bool positions_coincide_on(const internal_geometry& geometry, const position_record& p,
                           const position_record& q);

} // namespace rkn
