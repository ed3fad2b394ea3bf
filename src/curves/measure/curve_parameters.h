// The curve parameters at which a dimension meets its curves, searched from its help positions.
//
// Where a solution record is given, the search starts from it and writes its outcome back. A failed search
// still gives its best parameter.
#pragma once

#include "foundation/vec2.h"

namespace rkn {

class dimension_data;
class internal_geometry;
struct curve_solution;

struct found_parameter {
    double t = 0.0;
    bool found = false;
};

struct found_parameters {
    double first = 0.0;
    double second = 0.0;
    bool found = false;
};

// On `curve`, towards `other`. The first takes a pinned help position as it stands; the second always
// searches; the third takes any help position as it stands.
found_parameter curve_parameter_of_point(const internal_geometry& curve, const dimension_data* dimension,
                                         const internal_geometry& other, curve_solution* solution = nullptr);
found_parameter measure_fallback(const internal_geometry& curve, const dimension_data* dimension,
                                 const internal_geometry& other, curve_solution* solution = nullptr);
found_parameter measure_distance_entry(const internal_geometry& curve, const dimension_data* dimension,
                                       const internal_geometry& other);

// On both geometries. The first respects pinned help positions; the second always searches.
found_parameters measure_distance(const internal_geometry& first, const internal_geometry& second,
                                  const dimension_data* dimension, curve_solution* solution = nullptr);
found_parameters measure_distance_detail(const internal_geometry& first, const internal_geometry& second,
                                         const dimension_data* dimension, curve_solution* solution = nullptr);

// The parameter of one end, or of both, that gives a curve-length dimension its value.
found_parameter solve_one_curve_dimension(const internal_geometry& curve, const dimension_data& dimension,
                                          bool first_end, curve_solution* solution = nullptr);
found_parameters solve_one_curve_dimension_pair(const internal_geometry& curve,
                                                const dimension_data& dimension,
                                                curve_solution* solution = nullptr);

// The parameter on `curve`, or on both curves, at which an equal-derivative constraint holds. Equal
// curvature is compared as curvature with `as_curvature`, else as radius of curvature.
found_parameter solve_derivative_condition(const internal_geometry& curve, const dimension_data& dimension,
                                           const internal_geometry& other, bool first_end, bool as_curvature,
                                           curve_solution* solution = nullptr);
found_parameters solve_derivative_condition_pair(const internal_geometry& first,
                                                 const internal_geometry& second,
                                                 const dimension_data& dimension, bool as_curvature,
                                                 curve_solution* solution = nullptr);

// The parameter at which an interpolation condition has the given derivative, or direction or curvature.
found_parameter solve_spline_vector_condition(const internal_geometry& curve, const dimension_data& dimension,
                                              vec2 value, curve_solution* solution = nullptr);
found_parameter solve_spline_scalar_condition(const internal_geometry& curve, const dimension_data& dimension,
                                              double value, bool as_curvature,
                                              curve_solution* solution = nullptr);

} // namespace rkn
