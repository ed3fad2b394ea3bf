// How a search for one or two curve parameters ended.
#pragma once

#include "curves/solve/corner.h"

namespace rkn {

class dimension_data;

enum class solve_outcome {
    none = 0, // no interval, or the start lay outside it
    started = 1,
    converged = 2,
    start_acceptable = 3, // the iteration failed, but the start was good enough
    acceptable = 4,       // not converged, but within the resolution
    at_discontinuity = 5,
    iterating = 6,
    first_at_lower = 7, // stopped at a bound
    first_at_upper = 8,
    second_at_lower = 9,
    second_at_upper = 10,
    upper_and_upper = 11, // both stopped: the first's bound, then the second's
    upper_and_lower = 12,
    lower_and_upper = 13,
    lower_and_lower = 14,
    iteration_limit = 15,
    no_decrease = 16,
    failed = 17, // an evaluation failed, or the step had no direction
    bound_met_again = 18,
};

enum class solve_mode {
    plain = 0,   // Newton's method from the start
    restart = 1, // on failure, again from other starts
    nearest = 2, // the root that changes the parameter least
};

struct curve_solution {
    curve_solution() = default;
    explicit curve_solution(const dimension_data* measured, int count = 0,
                            const internal_geometry* first = nullptr,
                            const internal_geometry* second = nullptr)
        : curve_count(count), first_curve(first), second_curve(second), dimension(measured) {}

    void set(solve_outcome outcome, int unknown = 0) {
        code = outcome;
        reason = unknown;
    }
    bool at_upper_limit(const internal_geometry& curve) const;
    bool at_lower_limit(const internal_geometry& curve) const;
    // The corner of `g` at which the solution was taken, or null.
    const interval_bound* bound_on(const internal_geometry& g) const;
    // The side that the dimension asks for, when it is a distance.
    corner_side wanted_side() const;

    solve_outcome code = solve_outcome::none;
    int reason = 0; // of two unknowns, the one (1 or 2) that the code concerns
    int curve_count = 0;
    const interval_bound* first_bound = nullptr;
    const interval_bound* second_bound = nullptr;
    const internal_geometry* first_curve = nullptr;
    const internal_geometry* second_curve = nullptr;
    double first_parameter = 0.0;
    double second_parameter = 0.0;

    // What a caller may set beforehand to steer a search.
    solve_mode mode = solve_mode::plain;
    const dimension_data* dimension = nullptr;
    bool in_order = true; // the first curve is the dimension's first geometry
};

} // namespace rkn
