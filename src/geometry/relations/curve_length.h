// The length of a curve between two parameters.
#pragma once

#include "geometry/internal_geometry.h"

namespace rkn {

// Negative when t2 < t1. Goes round a periodic curve as often as need be and out along extensions; nothing
// when a parameter lies outside a bounded curve or the integration does not settle.
std::optional<double> curve_length_between(const internal_geometry& curve, double t1, double t2,
                                           length_method method = length_method::quadrature,
                                           coords where = coords::current);

// Over one smooth piece, with a quadrature rule of that many nodes.
std::optional<double> smooth_piece_length(const internal_geometry& curve, double t1, double t2,
                                          length_method method, int order, coords where);

// The body of curve_length for an offset curve.
std::optional<double> offset_curve_length(const internal_geometry& offset, double t1, double t2,
                                          length_method method, coords where);

} // namespace rkn
