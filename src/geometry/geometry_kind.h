// The kinds of thing that a geometry node can stand for, and the facts that follow from the kind alone.
#pragma once

#include <concepts>
#include <cstdint>

namespace rkn {

// The first eight are the public geometry types. The values appear in dump files.
enum class geometry_kind {
    point = 0,
    line = 1,
    circle = 2,
    ellipse = 3,
    parametric = 4,
    spline = 5,
    scalable_set = 6,
    set = 7,
    circle_variant = 8, // a circle whose radius is no freedom
    scalar_unknown = 9,
    vector_unknown = 10,
    structure = 11,
    linear_pattern = 12,
    circular_pattern = 13,
    curve_offset = 14, // of a parametric curve or a spline
    ellipse_offset = 15,
    chain = 16,
    internal = 17,
    profile = 18,
};

// A set of kinds: one bit for each kind, at the kind's value.
using kind_mask = std::uint32_t;

constexpr bool has_kind(kind_mask mask, geometry_kind kind) { return mask >> static_cast<int>(kind) & 1u; }

// The mask of the kinds listed.
template <std::same_as<geometry_kind>... listed>
constexpr kind_mask mask_of(listed... kinds) {
    return ((kind_mask{1} << static_cast<int>(kinds)) | ... | kind_mask{0});
}

// How a geometry behaves under rigid motion. A kind outside the first three classes is a class of its own.
enum class shape_class {
    point = 0, // points, circles and circular patterns: placed by one point
    line = 1,
    curve = 3, // ellipses, parametric curves, splines and offsets: anything with a curve parameter
    scalable_set = 6,
    set = 7,
    scalar_unknown = 9,
    vector_unknown = 10,
    structure = 11,
    linear_pattern = 12,
    circular_pattern = 13, // only a pattern node that has no pattern geometry
    chain = 16,
    internal = 17,
    profile = 18,
};

constexpr bool is_circle(geometry_kind kind) {
    return kind == geometry_kind::circle || kind == geometry_kind::circle_variant;
}

constexpr bool is_point_or_circle(geometry_kind kind) {
    return kind == geometry_kind::point || is_circle(kind);
}

constexpr bool is_set(geometry_kind kind) {
    return kind == geometry_kind::scalable_set || kind == geometry_kind::set;
}

constexpr bool is_pattern(geometry_kind kind) {
    return kind == geometry_kind::linear_pattern || kind == geometry_kind::circular_pattern;
}

constexpr bool is_offset(geometry_kind kind) {
    return kind == geometry_kind::curve_offset || kind == geometry_kind::ellipse_offset;
}

// The curves that have no closed forms: all but the ellipse.
constexpr bool is_parametric_kind(geometry_kind kind) {
    return kind == geometry_kind::parametric || kind == geometry_kind::spline || is_offset(kind);
}

// Anything with a curve parameter.
constexpr bool is_curve(geometry_kind kind) {
    return kind == geometry_kind::ellipse || is_parametric_kind(kind);
}

constexpr bool is_ellipse_or_its_offset(geometry_kind kind) {
    return kind == geometry_kind::ellipse || kind == geometry_kind::ellipse_offset;
}

// Has a direction of its own to turn.
constexpr bool is_oriented(geometry_kind kind) {
    return kind == geometry_kind::line || kind == geometry_kind::ellipse ||
           kind == geometry_kind::parametric || kind == geometry_kind::spline ||
           kind == geometry_kind::linear_pattern;
}

constexpr bool is_oriented_curve(geometry_kind kind) { return kind == geometry_kind::line || is_curve(kind); }

// An unknown or a piece of bookkeeping, not a shape.
constexpr bool is_parameter_like(geometry_kind kind) {
    return (kind >= geometry_kind::scalar_unknown && kind <= geometry_kind::structure) ||
           kind >= geometry_kind::chain;
}

// Equal, counting both sorts of circle as one.
constexpr bool same_kind(geometry_kind a, geometry_kind b) {
    return a == b || (is_circle(a) && is_circle(b));
}

constexpr shape_class shape_class_of(geometry_kind kind) {
    if (is_circle(kind)) return shape_class::point;
    if (is_curve(kind)) return shape_class::curve;
    return static_cast<shape_class>(kind);
}

// Degrees of freedom, sizes included.
constexpr int freedoms(geometry_kind kind) {
    constexpr int counts[] = {2, 2, 3, 5, 3, 3, 4, 3, 2, 1, 2, 0, 2, 3, 1, 1, 0, 0, 0};
    return counts[static_cast<int>(kind)];
}

// The degrees of freedom of the rigid placement alone.
constexpr int rigid_freedoms(geometry_kind kind) {
    constexpr int counts[] = {2, 2, 2, 3, 3, 3, 3, 3, 2, 1, 2, 0, 1, 2, 0, 0, 0, 0, 0};
    return counts[static_cast<int>(kind)];
}

} // namespace rkn
