// The position from which a measurement on one geometry starts.
#pragma once

#include "curves/measure/help_positions.h"
#include "geometry/internal_geometry.h"
#include "geometry/position_record.h"
#include "geometry/relations/distances.h"
#include "graph/dimensions/dimension_data.h"

namespace rkn {

inline position_record blank_position(const internal_geometry& geometry, const dimension_data* dimension) {
    return position_record(geometry, dimension && dimension->type() == d_type::curve_length);
}

struct start_position {
    start_position(const internal_geometry& geometry, const dimension_data* dimension)
        : position(blank_position(geometry, dimension)) {
        if (dimension)
            helped = measure_pair_core(geometry, *dimension, position);
        else
            position.set_point(geometry.generic_point());
    }

    start_position(const internal_geometry& geometry, const dimension_data& dimension, bool first_end)
        : position(blank_position(geometry, &dimension)) {
        helped = measure_pair_core_by_side(geometry, dimension, first_end, position);
    }

    position_record position;
    bool helped = false; // it is the dimension's help position
};

// Moves a position on `geometry` to the point nearest to `point`, where that can be found without a start.
inline bool move_nearest(position_record& position, const internal_geometry& geometry, vec2 point) {
    const closest_point nearest = g_closest_point(point, geometry);
    position.set_point(nearest.point);
    return nearest.found;
}

// A curve that has neither closed forms nor an ellipse beneath it.
inline bool is_free_form(const internal_geometry& geometry) {
    return is_parametric_kind(geometry.kind()) && !geometry.is(geometry_kind::ellipse_offset);
}

// Two of one offset family, of which at least one is an offset.
inline bool offsets_of_one_curve(const internal_geometry& a, const internal_geometry& b) {
    return (a.is_offset() || b.is_offset()) && &a.underlying_geometry() == &b.underlying_geometry();
}

inline double radius_or_zero(const internal_geometry& geometry) {
    return geometry.is_circle() ? geometry.circle_radius() : 0.0;
}

} // namespace rkn
