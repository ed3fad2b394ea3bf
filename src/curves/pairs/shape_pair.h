// The shape classes of two geometries as one value, to switch on. A circle counts as a point.
#pragma once

#include "geometry/internal_geometry.h"

namespace rkn {

// Turns the shape classes of two geometries into a single value, the first shape choosing a group
// of three and the second the place within it. The order of the enumerators is part of the
// arithmetic in shapes_of, so a new or moved one must keep the point, line, curve numbering of
// both.
enum class shape_pair {
    point_point,
    point_line,
    point_curve,
    line_point,
    line_line,
    line_curve,
    curve_point,
    curve_line,
    curve_curve,
    other,
};

inline bool is_point_shape(const internal_geometry& g) { return g.shape() == shape_class::point; }
inline bool is_line_shape(const internal_geometry& g) { return g.shape() == shape_class::line; }
inline bool is_curve_shape(const internal_geometry& g) { return g.shape() == shape_class::curve; }

inline shape_pair shapes_of(shape_class a, shape_class b) {
    const auto index = [](shape_class shape) {
        switch (shape) {
        case shape_class::point: return 0;
        case shape_class::line: return 1;
        case shape_class::curve: return 2;
        default: return -1;
        }
    };
    const int i = index(a), j = index(b);
    // A line with a curve gives 3 * 1 + 2 = 5, which is line_curve.
    return i < 0 || j < 0 ? shape_pair::other : static_cast<shape_pair>(3 * i + j);
}

inline shape_pair shapes_of(const internal_geometry& a, const internal_geometry& b) {
    return shapes_of(a.shape(), b.shape());
}

} // namespace rkn
