// The real roots of polynomials up to degree four.
#pragma once

#include "foundation/small_vector.h"

#include <optional>

namespace rkn {

using roots = small_vector<double, 4>;

// a x^2 + b x + c, ascending. A double root counts once.
roots quadratic_roots(double a, double b, double c);
// The same, descending, with a double root twice. Nothing when a and b are both negligible.
std::optional<roots> quadratic_roots_descending(double a, double b, double c);
// x^3 + a x^2 + b x + c: one root or three, not sorted.
roots cubic_roots(double a, double b, double c);
// x^4 + a x^3 + b x^2 + c x + d, not sorted.
roots quartic_roots(double a, double b, double c, double d);
// The same, through the reciprocals of the roots when |d| > 1.
roots quartic_roots_scaled(double a, double b, double c, double d);

} // namespace rkn
