// How two geometries stand to each other now: the value a relation would have, the sense of their
// directions, and the alignment of a tangency.
#pragma once

#include "foundation/vec2.h"
#include "graph/constraints/d_type.h"
#include "graph/dimensions/sign_code.h"

#include <optional>

namespace rkn {

class dimension_data;
class internal_geometry;

// What a constraint of the type would measure; a distance is taken along `direction` when one is given.
bool relation_value_applies(const internal_geometry& a, const internal_geometry& b, d_type type);
double relation_value(const internal_geometry& a, const internal_geometry& b, d_type type,
                      std::optional<vec2> direction = std::nullopt);

// The same for a `kind` of distance or angle, circles taken by their centres.
std::optional<double> current_relation_value(d_type kind, const internal_geometry& a,
                                             const internal_geometry& b);

// From a's point to b's.
vec2 generic_point_difference(const internal_geometry& a, const internal_geometry& b);

// Counter-clockwise from a's direction to b's, in [0, 2 pi).
double direction_angle(const internal_geometry& a, const internal_geometry& b);

// 1, plus 1 when the directions are opposed, plus 2 when b's lies clockwise from a's.
unsigned chirality_of_pair(const internal_geometry& a, const internal_geometry& b);
// The same, from a's direction u and b's direction v.
inline unsigned chirality_of_directions(vec2 u, vec2 v) {
    return 1u + (dot(u, v) < 0 ? 1u : 0u) + (cross(u, v) < 0 ? 2u : 0u);
}

// The help points on two circles lie in opposed directions from their centres.
bool help_points_opposed(const internal_geometry& a, const internal_geometry& b,
                         const dimension_data& dimension);

// The dimensions to `a` and to `b` meet the circle in the same half.
bool help_points_same_side(const internal_geometry& circle, const internal_geometry& a,
                           const internal_geometry& b, const dimension_data& to_a,
                           const dimension_data& to_b);

// The two geometries touch where the sign code and the help positions say.
bool touch_agrees_with_sign_code(const internal_geometry& first, const internal_geometry& second,
                                 sign_code signs, const dimension_data& dimension);

// The tangents at the contact run as the host asked, if it asked. A first circle smaller than `tolerance`
// always passes.
bool tangent_alignment_holds(const dimension_data& dimension, const internal_geometry& first,
                             const internal_geometry& second, sign_code signs, double tolerance);

} // namespace rkn
