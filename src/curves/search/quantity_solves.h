// The parameters at which curves have equal directions, curvatures or derivatives, given ones, or a given
// length between them. A failed solve leaves the starts in the results.
//
// Without `same_orientation` the quantities are to be opposite. An end with a side other than
// eval_side::none is held at its start, and is evaluated on that side.
#pragma once

#include "curves/solve/problems_1d.h"
#include "geometry/relations/pair_positions.h"

namespace rkn {

// The other end stays. It may be on a line for a direction, on a line or a circle for a curvature or radius.
bool solve_equal_quantity_one_end(curve_quantity quantity, bool same_orientation, search_end solved,
                                  eval_side solved_side, search_end other, eval_side other_side,
                                  curve_solution* record = nullptr);
bool solve_equal_quantity_pair(curve_quantity quantity, bool same_orientation, search_end first,
                               search_end second, curve_solution* record = nullptr);

// To a given angle, curvature or radius; or to a given first or second derivative.
bool solve_interpolation(curve_quantity quantity, bool same_orientation, search_end solved, eval_side side,
                         double target, curve_solution* record = nullptr);
bool solve_interpolation(curve_quantity quantity, bool same_orientation, search_end solved, eval_side side,
                         vec2 target, curve_solution* record = nullptr);

// The length runs from the parameter `fixed` to the solved one, or the other way when that is the start.
bool solve_curve_length_parameter(search_end solved, bool solved_is_start, double fixed, double length,
                                  curve_solution* record = nullptr);
bool solve_curve_length_pair(search_end start, search_end end, double length,
                             curve_solution* record = nullptr);

} // namespace rkn
