// The searches between an ellipse and a point, line, circle or another ellipse.
#pragma once

#include "curves/search/curve_search.h"
#include "curves/solve/problems_2d.h"

namespace rkn {

// Without starts: the positions of least distance, as records or as points. The records are left alone on
// failure.
bool ellipse_pair_solve(const internal_geometry& ellipse, const internal_geometry& other,
                        position_record& on_ellipse, position_record& on_other,
                        curve_solution* record = nullptr);
point_pair ellipse_pair_relation(const internal_geometry& ellipse, const internal_geometry& other,
                                 curve_solution* record = nullptr);

// Without starts: the positions at which a normal constraint is measured. Against a circle the ellipse's
// normal touches; against anything else the other's.
bool ellipse_normal_positions(const internal_geometry& ellipse, const internal_geometry& other,
                              position_record& on_ellipse, position_record& on_other);
// The same, but always with the other's normal touching the ellipse.
bool ellipse_tangent_normal_positions(const internal_geometry& ellipse, const internal_geometry& other,
                                      position_record& on_ellipse, position_record& on_other);

// The ellipse cases of the searches in pair_positions.h.
bool ellipse_intersection_near(search_end ellipse, search_end other);
bool ellipse_distance_pair(search_end ellipse, search_end other, curve_solution* record = nullptr);
bool ellipse_normal_positions_near(search_end ellipse, search_end other);
bool ellipse_offset_distance_pair(search_end offset, search_end other, curve_solution* record = nullptr);

// A start for two ellipses that touch: the nearest of the sampled pairs whose tangents roughly agree.
curve_parameter_pair ellipse_pair_tangency_start(const internal_geometry& first,
                                                 const internal_geometry& second);

// Solves for the angles of two whole ellipses. The normal that touches is the second's.
solve_result_2d solve_ellipse_pair(const internal_geometry& first, const internal_geometry& second,
                                   pair_condition condition, double start1, double start2);

} // namespace rkn
