// The kinds of interpolation condition. The enumerators have the values of their public counterparts.
#pragma once

namespace rkn {

enum class condition_type {
    position,      // the curve passes through a given position
    through_point, // ... through a point node of the model
    first_derivative,
    second_derivative,
    curvature,
    tangent_direction,
    tangent_length,
};

enum class condition_duration { refresh_only, always, creation_only };

enum class condition_status { solved, removed, over_defined, not_solved };

// The number of scalar equations that a condition states.
constexpr int equation_count(condition_type type) {
    return type <= condition_type::second_derivative ? 2 : 1;
}

constexpr bool is_point_condition(condition_type type) { return type <= condition_type::through_point; }

} // namespace rkn
