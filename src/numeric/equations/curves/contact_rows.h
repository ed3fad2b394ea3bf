// Conditions on the place at which a curve is met. In each, `curve` is read at its row's parameter.
#pragma once

#include "numeric/equations/moving_shape.h"

namespace rkn {

class dimension_data;

// How far the other geometry's point lies along the curve's tangent: zero at the foot of its perpendicular.
jet foot_condition(moving_shape& curve, moving_shape& other);

// The curve runs along the line, circle or curve; in the sense that the dimension keeps, if it keeps one.
jet tangent_direction_row(moving_shape& curve, moving_shape& other, const dimension_data& sides);

} // namespace rkn
