// Points and directions of the plane, 2x2 matrices, and periodic parameters.
#pragma once

#include "foundation/resolutions.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace rkn {

struct vec2 {
    double x = 0;
    double y = 0;

    constexpr vec2& operator+=(vec2 v) { return *this = {x + v.x, y + v.y}; }
    constexpr vec2& operator-=(vec2 v) { return *this = {x - v.x, y - v.y}; }
    constexpr vec2& operator*=(double k) { return *this = {x * k, y * k}; }
    constexpr vec2& operator/=(double k) { return *this = {x / k, y / k}; }
    constexpr bool operator==(const vec2&) const = default;
};

constexpr vec2 operator+(vec2 a, vec2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr vec2 operator-(vec2 a, vec2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr vec2 operator-(vec2 v) { return {-v.x, -v.y}; }
constexpr vec2 operator*(double k, vec2 v) { return {k * v.x, k * v.y}; }
constexpr vec2 operator*(vec2 v, double k) { return k * v; }
constexpr vec2 operator/(vec2 v, double k) { return {v.x / k, v.y / k}; }

constexpr double dot(vec2 a, vec2 b) { return a.x * b.x + a.y * b.y; }
// Positive when b points to the left of a.
constexpr double cross(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }
constexpr double length_squared(vec2 v) { return dot(v, v); }

// A quarter turn CLOCKWISE: (y, -x).
constexpr vec2 perp(vec2 v) { return {v.y, -v.x}; }
// A quarter turn counter-clockwise: (-y, x).
constexpr vec2 left_of(vec2 v) { return {-v.y, v.x}; }

// Neither overflows nor underflows.
inline double length(vec2 v) {
    const double a = std::abs(v.x), b = std::abs(v.y);
    const double larger = a > b ? a : b, smaller = a > b ? b : a;
    if (larger == 0) return smaller;
    const double ratio = smaller / larger;
    return larger * std::sqrt(1 + ratio * ratio);
}

inline double distance(vec2 a, vec2 b) { return length(a - b); }
// The larger of a point's coordinates in size: how large the numbers that write it are.
inline double extent_of(vec2 v) { return std::max(std::abs(v.x), std::abs(v.y)); }
inline bool is_finite(vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Scales v to length 1. The zero vector becomes (1, 0), and the answer is then false.
inline bool normalise(vec2& v) {
    const double size = length(v);
    v = size > 0 ? v / size : vec2{1, 0};
    return size > 0;
}

// The direction of v; (1, 0) for the zero vector.
inline vec2 unit(vec2 v) {
    normalise(v);
    return v;
}

// As `unit`, by the plain formula, for a vector that is near length 1 already.
inline vec2 renormalised(vec2 v) {
    const double size = std::sqrt(length_squared(v));
    return size > 0 ? v / size : vec2{1, 0};
}

// The unit vector a quarter turn clockwise from v.
inline vec2 unit_normal_of(vec2 v) { return renormalised(perp(v)); }

// The angle of v from the x axis, in [-pi, pi]; 0 for the zero vector.
inline double angle_of(vec2 v) { return v == vec2{} ? 0 : std::atan2(v.y, v.x); }

// The same angle in [0, 2 pi).
inline double positive_angle_of(vec2 v) {
    const double angle = angle_of(v);
    return angle < 0 ? angle + two_pi : angle;
}

struct parameter_range {
    double lower = 0;
    double upper = 0;
};

// The value moved by whole periods into [lower, upper). One that is below `lower` by rounding alone stays.
inline double wrap_into_period(double value, parameter_range period) {
    const double width = period.upper - period.lower;
    double offset = std::fmod(value - period.lower, width);
    if (offset <= -res_epsilon) offset += width;
    return offset + period.lower;
}

struct mat2 {
    double m00 = 0, m01 = 0;
    double m10 = 0, m11 = 0;
};

constexpr vec2 operator*(const mat2& m, vec2 v) {
    return {m.m00 * v.x + m.m01 * v.y, m.m10 * v.x + m.m11 * v.y};
}
constexpr mat2 operator*(const mat2& a, const mat2& b) {
    return {a.m00 * b.m00 + a.m01 * b.m10, a.m00 * b.m01 + a.m01 * b.m11, a.m10 * b.m00 + a.m11 * b.m10,
            a.m10 * b.m01 + a.m11 * b.m11};
}
constexpr mat2 operator-(const mat2& a, const mat2& b) {
    return {a.m00 - b.m00, a.m01 - b.m01, a.m10 - b.m10, a.m11 - b.m11};
}

// Nothing when the determinant is smaller than the threshold.
inline std::optional<mat2> inverse(const mat2& m, double threshold) {
    const double det = m.m00 * m.m11 - m.m01 * m.m10;
    if (std::abs(det) < threshold) return std::nullopt;
    return mat2{m.m11 / det, -m.m01 / det, -m.m10 / det, m.m00 / det};
}

} // namespace rkn
