// The derivatives of one residual row with respect to the freedoms of one geometry.
//
// Freedoms, in order:
//   point                  x, y
//   line                   shift along its left normal, rotation (counter-clockwise)
//   circle                 x, y, radius
//   ellipse                x, y, rotation (clockwise), major radius, minor radius
//   curve, set             x, y, rotation (clockwise); a scalable set adds its scale
//   offset curve           those of its root, then the offset distance
//   linear pattern         step, rotation (counter-clockwise)
//   circular pattern       x, y, step angle
// Every unknown has the unit of a length: angles, scales and curve parameters are multiplied by the
// factors kept here.
#pragma once

#include "foundation/vec2.h"

#include <array>

namespace rkn {

class internal_geometry;

inline constexpr int max_freedoms = 6;

// One number for each freedom of a geometry.
using freedom_values = std::array<double, max_freedoms>;

struct derivative_record {
    derivative_record() = default;
    explicit derivative_record(internal_geometry* shape);

    // Clears the derivatives and gives every freedom its default step limit.
    void reset();

    // The shift that a step in x and y gives: the step itself, or its part along `slide`. For numbers and
    // for jets alike.
    template <class Vector>
    Vector shift_by(Vector step) const {
        if (slide == vec2{}) return step;
        return (slide.x * step.x + slide.y * step.y) * slide;
    }

    internal_geometry* geometry = nullptr; // null for variables and internal unknowns
    vec2 origin;                           // centre of the rotation and scale freedoms
    double rotation_scale = 1.0;           // unknown = angle * rotation_scale
    double parameter_scale = 1.0;          // unknown = curve parameter * parameter_scale
    double derivative_vector_scale = 1.0;  // weight of a curvature unknown
    bool translation_reversed = false;     // a line that shares its shift with one pointing the other way
    // A set that slides along a line alone: its shift is the part along this unit direction of the step in
    // x and y. Zero for a shift in any direction.
    vec2 slide;

    freedom_values derivatives{};
    freedom_values step_limits{};
    double parameter_derivative = 0.0;
    double parameter_step_limit = 0.0;
};

// The length of the parameter range of a curve; 1 for any other geometry.
double parameter_span(const internal_geometry& geometry);

} // namespace rkn
