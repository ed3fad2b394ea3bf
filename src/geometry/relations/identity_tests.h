// Whether two geometries agree, where they are now. Every comparison is strict.
#pragma once

#include "geometry/internal_geometry.h"

namespace rkn {

// These three read the generic points and directions. Opposite directions are parallel.
bool points_coincide(const internal_geometry& a, const internal_geometry& b, double tolerance = res_linear());
bool directions_parallel(const internal_geometry& a, const internal_geometry& b,
                         double tolerance = res_angular());
bool directions_perpendicular(const internal_geometry& a, const internal_geometry& b,
                              double tolerance = res_angular());

// Circles or ellipses; false when a is neither.
bool same_radii(const internal_geometry& a, const internal_geometry& b, double tolerance = res_linear());
bool ellipse_major_radii_equal(const internal_geometry& a, const internal_geometry& b,
                               double tolerance = res_linear());
bool ellipse_minor_radii_equal(const internal_geometry& a, const internal_geometry& b,
                               double tolerance = res_linear());

bool geometries_identical(const internal_geometry& a, const internal_geometry& b,
                          double linear = res_linear(), double angular = res_angular());

// A copy that stands in for geometry lies where that geometry lies: a copy of a circle whose radius is no
// freedom of its own stands for the centre alone and takes no radius; any other copy is identical to it.
bool lies_where_its_original_lies(const internal_geometry& copy, const internal_geometry& original,
                                  double linear = res_linear());

// Two of one kind are identical, or the one that is a point lies on the other. Only in the second case is
// the distance written.
bool point_coincides_with_g(const internal_geometry& a, const internal_geometry& b,
                            double linear = res_linear(), double angular = res_angular(),
                            double* distance = nullptr);

// Of one shape class and placed alike: the same point or centre, parallel lines, identical curves.
bool geometries_match_by_kind(const internal_geometry& a, const internal_geometry& b);

bool point_on_line(const internal_geometry& line, vec2 point);

// What, beside a line along a line, puts one geometry on another: its centre, or first point, on the other's,
// or a match by kind (`geometries_match_by_kind`).
enum class placed_by { centre, kind };

// Whether `a`, taken by `motion` when one is given, sits on `b`: a line along the line `b`, not only beside
// it; anything else as `placed` says. The motion takes only the point and direction that are read, so it goes
// with `placed_by::centre`; a match by kind reads `a` where it is.
bool sits_on(const internal_geometry& a, const internal_geometry& b, placed_by placed,
             const transform* motion = nullptr);

// The geometry is where the transform would put it, so that applying it moves nothing.
bool unmoved_by(const internal_geometry& geometry, const transform& motion);

} // namespace rkn
