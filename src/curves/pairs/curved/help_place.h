// The place on a curve at which a constraint is measured: its help position when that lies on a chosen side
// of a discontinuity, and otherwise wherever the measurement leads from it.
#pragma once

#include "curves/measure/curve_parameters.h"
#include "curves/pairs/pair_problem.h"
#include "curves/solve/curve_solution.h"
#include "geometry/internal_geometry.h"

namespace rkn {

struct curve_place {
    // At a corner the derivative is the sum of the two unit tangents.
    curve_place(const internal_geometry& curve, double parameter, eval_side side,
                const interval_bound* corner_bound = nullptr);

    vec2 normal() const { return perp(unit(derivative)); }
    // A derivative within the rounding of the place is what is left of terms that cancel, as where the curve
    // stands still and turns back: its direction says nothing of the curve.
    bool has_tangent() const { return length(derivative) >= res_epsilon * reach_of_place(point); }
    // The point at that distance to the right; the curve's own where it stands still.
    vec2 offset_by(double distance) const { return has_tangent() ? point + distance * normal() : point; }

    double t;
    const interval_bound* bound; // the corner at which the measurement ended, or null
    vec2 point;
    vec2 derivative;
    bool found = true;
};

eval_side help_side(const dimension_data* dimension, const internal_geometry& curve);
// The side of the pair's given curve.
inline eval_side help_side(const pair_problem& pair) { return help_side(pair.dimension, *pair.given); }

// curve_parameter_of_point or measure_fallback, and measure_distance or measure_distance_detail.
using place_search = found_parameter(const internal_geometry&, const dimension_data*,
                                     const internal_geometry&, curve_solution*);
using places_search = found_parameters(const internal_geometry&, const internal_geometry&,
                                       const dimension_data*, curve_solution*);

// Whether a measurement that ends at a corner is to say so.
enum class corners { noted, ignored };

// On the pair's given curve.
curve_place help_place(const pair_problem& pair, place_search search, corners at_corners = corners::noted);

struct curve_places {
    curve_place placed;
    curve_place given;
};
curve_places help_places(const pair_problem& pair, places_search search, corners at_corners = corners::noted);

// Makes t the help parameter on the pair's given curve.
void store_parameter(const pair_problem& pair, double t);

// Placed when the error is rounding, degenerate when it is within the resolution.
readiness readiness_for(double error);

} // namespace rkn
