/*
 * Reads what a finished search left in its solution: the outcome code and parameters tell whether
 * a curve ended at a limit of its range, the bounds tell at which corner, and the dimension tells
 * which side is wanted.
 */
#include "curves/solve/curve_solution.h"

#include "geometry/internal_geometry.h"
#include "graph/dimensions/dimension_data.h"

namespace rkn {
namespace {

using enum solve_outcome;

bool stopped_first(solve_outcome code, bool upper) {
    return upper ? code == first_at_upper || code == upper_and_upper || code == upper_and_lower
                 : code == first_at_lower || code == lower_and_upper || code == lower_and_lower;
}

// In a paired code the second word is this curve's bound: upper_and_lower counts here as lower,
// but in stopped_first as upper.
bool stopped_second(solve_outcome code, bool upper) {
    return upper ? code == second_at_upper || code == upper_and_upper || code == lower_and_upper
                 : code == second_at_lower || code == upper_and_lower || code == lower_and_lower;
}

bool at_limit(const curve_solution& solution, const internal_geometry& g, bool upper) {
    const curve_range range = g.parameter_range();
    // An unbounded curve has no limit, whatever the code says; a geometry that is not a curve goes
    // on and is judged by the code alone.
    if (g.is_curve() && !range.bounded) return false;
    const auto reaches = [&](double t) {
        return g.is_curve() && std::abs(t - (upper ? range.upper : range.lower)) < g.parameter_resolution();
    };
    if (solution.curve_count >= 1 && &g == solution.first_curve &&
        (stopped_first(solution.code, upper) || reaches(solution.first_parameter)))
        return true;
    // Also reached when the same geometry stands in both places and its first parameter was not at
    // the limit.
    return solution.curve_count == 2 && &g == solution.second_curve &&
           (stopped_second(solution.code, upper) || reaches(solution.second_parameter));
}

} // namespace

bool curve_solution::at_upper_limit(const internal_geometry& curve) const {
    return at_limit(*this, curve, true);
}
bool curve_solution::at_lower_limit(const internal_geometry& curve) const {
    return at_limit(*this, curve, false);
}

const interval_bound* curve_solution::bound_on(const internal_geometry& g) const {
    // When both bounds match, the second is returned.
    if (curve_count == 2 && bound_on_geometry(second_bound, g)) return second_bound;
    return curve_count >= 1 && bound_on_geometry(first_bound, g) ? first_bound : nullptr;
}

corner_side curve_solution::wanted_side() const {
    if (!dimension || dimension->type() != d_type::distance) return corner_side::outside;
    const auto code = dimension->current_sign().value;
    // 1 and 2 are the values of right and left in corner_side.
    return code == 1 || code == 2 ? static_cast<corner_side>(code) : corner_side::either;
}

} // namespace rkn
