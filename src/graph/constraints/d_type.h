// The types of constraint. The values up to `curve_length` are those of the public enumeration; the rest
// name constraints that the engine makes for itself.
#pragma once

#include <cstdint>

namespace rkn {

enum class d_type : std::uint32_t {
    distance = 0,
    angle = 1,
    concentric = 2,
    radius = 3,
    parallel = 4,
    perpendicular = 5,
    coincident = 6,
    tangent = 7,
    identical = 8,
    symmetric = 9,
    major_radius = 10,
    minor_radius = 11,
    equal_radius = 12,
    equal_distance = 13,
    midpoint = 14,
    dependence = 15,
    patterned = 16,
    equal_parameter = 17,
    normal = 18,
    equal_direction = 19,
    equal_curvature = 20,
    equal_first_derivative = 21,
    equal_second_derivative = 22,
    unused = 23,
    simple_dependence = 24,
    curve_length = 25,

    symmetry_member = 26,   // one of a symmetric pair to its structure node
    symmetry_axis = 27,     // the axis to the structure node
    pattern_member = 28,    // a member, its image or the pattern to the structure node
    relative_position = 29, // two centres keep a given displacement
    equal_major_radius = 30,
    equal_minor_radius = 31,
    curve_parameter = 32, // the edge of a parameter node
    midpoint_end = 33,
    midpoint_centre = 34,

    // Conditions on a curve at one parameter: spline interpolation conditions and equal-derivative links.
    derivative_direction = 35,
    derivative_length = 36,
    curvature = 37,
    first_derivative = 38,
    second_derivative = 39,
    control_point = 40, // a point is a control point of a spline
    first_derivative_x = 41,
    first_derivative_y = 42,
    second_derivative_x = 43,
    second_derivative_y = 44,

    profile_tie = 45, // joins a profile node to a geometry of its chain; has no equation
};

// The equivalence classes that a constraint can merge between its ends.
enum class relation_class {
    rigid_pair, // a bundle, or a distance between two lines
    location,
    bundle,
    direction,
    radius,
    major_radius,
    minor_radius,
    none,
};

// A condition on the derivatives of a curve.
constexpr bool is_spline_condition_d_type(d_type type) {
    return type >= d_type::derivative_direction && type <= d_type::second_derivative_y &&
           type != d_type::control_point;
}

constexpr bool is_equal_derivative_d_type(d_type type) {
    return type >= d_type::equal_direction && type <= d_type::equal_second_derivative;
}

constexpr bool is_radius_d_type(d_type type) {
    return type == d_type::radius || type == d_type::major_radius || type == d_type::minor_radius;
}

// Two sizes made equal: a motion that keeps sizes leaves such a constraint as it was.
constexpr bool is_equal_size_d_type(d_type type) {
    return type == d_type::equal_radius || type == d_type::equal_major_radius ||
           type == d_type::equal_minor_radius;
}

constexpr bool is_angular_d_type(d_type type) {
    return type == d_type::angle || type == d_type::parallel || type == d_type::perpendicular;
}

constexpr bool is_dependence_d_type(d_type type) {
    return type == d_type::dependence || type == d_type::simple_dependence;
}

// Constrains a circle through its centre alone.
constexpr bool acts_on_centre_d_type(d_type type) {
    return type == d_type::concentric || type == d_type::symmetry_member || type == d_type::pattern_member ||
           type == d_type::relative_position;
}

// Carries a value.
constexpr bool is_dimension_d_type(d_type type) {
    return type == d_type::distance || type == d_type::angle || is_radius_d_type(type) ||
           type == d_type::identical || type == d_type::curve_length || type == d_type::relative_position ||
           type == d_type::profile_tie || is_spline_condition_d_type(type);
}

// What is measured to test a constraint: an angle, a distance, or something of the type's own.
constexpr d_type measure_kind(d_type type) {
    if (is_angular_d_type(type)) return d_type::angle;
    if (type == d_type::coincident || type == d_type::tangent || type == d_type::normal)
        return d_type::distance;
    return type;
}

} // namespace rkn
