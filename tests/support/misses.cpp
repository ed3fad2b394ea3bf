/*
 * Turns a constraint's ends into plain shapes and measures by how much the relation between them
 * fails. `miss_of` first converts the ends with `shape_of`, which gives unit directions and a zero
 * radius to whatever is not a circle; the formulas rely on both. Each kind of constraint then
 * yields one or more signed misses, and the largest magnitude is the answer. Where a dimension may
 * be met in several ways, such as inside or outside a circle, the way that fits best counts.
 */
#include "support/misses.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace rkn::test {
namespace {

using sketch::item;
using point = std::complex<double>;

// A geometry as the measures see it. Points and directions are complex numbers.
struct shape {
    RKN_g_type type;
    point at, direction;
    double radius;
};

// With complex numbers conj(a) * b holds both products: the cross product in the imaginary part,
// the dot product in the real one. For unit vectors they are the sine and cosine of the angle from
// a to b.
double cross(point a, point b) { return (std::conj(a) * b).imag(); }
double dot(point a, point b) { return (std::conj(a) * b).real(); }
// A zero vector becomes (1, 0), so a geometry without a direction never leads to a division by
// zero.
point unit(point z) { return std::abs(z) > 0 ? z / std::abs(z) : point(1, 0); }

// The signed distance of a point from a line.
double side(const shape& line, point p) { return cross(line.direction, p - line.at); }

// Compares magnitudes but answers the value with its sign. The list must not be empty, as the
// result is dereferenced unchecked.
double smallest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end(),
                             [](double a, double b) { return std::abs(a) < std::abs(b); });
}

double largest(const std::vector<double>& values) {
    double most = 0;
    for (double value : values) most = std::max(most, std::abs(value));
    return most;
}

// Every signed distance that a dimension between the two may be measuring: centre to centre, or to the line,
// and either side of each circle.
std::vector<double> gaps(shape a, shape b) {
    // Puts a line first, so that a line against a point or circle is measured the same way in
    // either order.
    if (b.type == RKN_LINE) std::swap(a, b);
    const double centres = a.type == RKN_LINE   ? side(a, b.at)
                           : b.type == RKN_LINE ? side(b, a.at)
                                                : std::abs(a.at - b.at);
    // Circles of radius 2 and 3 with centres 10 apart give 15, 9, 11 and 5: far sides, mixed sides
    // and the gap between them. Without radii all four are equal.
    std::vector<double> found;
    for (double s : {1, -1})
        for (double t : {1, -1}) found.push_back(centres + s * a.radius + t * b.radius);
    return found;
}

std::vector<double> parallel(const shape& a, const shape& b) { return {cross(a.direction, b.direction)}; }

// A direction counts only between points and circles: with a line at an end the distance is the plain one,
// and the host is never asked for a direction.
std::vector<double> distance(const shape& a, const shape& b, double value,
                             const std::optional<sketch::xy>& along) {
    std::vector<double> spans;
    if (along && a.type != RKN_LINE && b.type != RKN_LINE) {
        const double centres = dot(unit({along->x, along->y}), b.at - a.at);
        for (double s : {1, -1})
            for (double t : {1, -1}) spans.push_back(centres + s * a.radius + t * b.radius);
    } else {
        spans = gaps(a, b);
    }
    // The sign of the value does not matter: a span of -5 meets a distance of 5, since -5 + 5 is
    // 0.
    std::vector<double> either;
    for (double span : spans)
        for (double s : {1, -1}) either.push_back(span + s * value);
    std::vector<double> miss{smallest(either)};
    // Two lines must be parallel as well, or a base point at the right distance would pass for the
    // whole line.
    if (a.type == RKN_LINE && b.type == RKN_LINE) miss.push_back(parallel(a, b)[0]);
    return miss;
}

std::vector<double> concentric(const shape& a, const shape& b) {
    const point apart = a.at - b.at;
    return {apart.real(), apart.imag()};
}

std::vector<double> coincident(const shape& a, const shape& b) {
    // Unlike types, such as a point on a circle, coincide when their distance is 0. Two lines do
    // too, whichever way each points.
    if (a.type != b.type || a.type == RKN_LINE) return distance(a, b, 0, std::nullopt);
    std::vector<double> miss = concentric(a, b);
    miss.push_back(a.radius - b.radius);
    return miss;
}

// Reflects through the squared unit direction. For an axis through the origin along y the square
// is -1, so (1, 0) goes to (-1, 0).
point mirror(const shape& axis, point p) {
    return axis.at + axis.direction * axis.direction * std::conj(p - axis.at);
}

std::vector<double> symmetric(const shape& a, const shape& b, const shape& axis) {
    // A direction has no position, so it is reflected without the axis's base point. The radius is
    // unchanged.
    const shape image{a.type, mirror(axis, a.at), axis.direction * axis.direction * std::conj(a.direction),
                      a.radius};
    return coincident(image, b);
}

std::vector<double> midpoint(const shape& a, const shape& b, const shape& middle) {
    if (a.type == RKN_LINE) return {std::abs(side(a, middle.at)) - std::abs(side(b, middle.at))};
    return {std::abs(a.at - middle.at) - std::abs(b.at - middle.at)};
}

// Takes the best of the 16 pairings of gaps, so each pair may be measured to either side of its
// circles.
std::vector<double> equal_distance(const shape& a, const shape& b, const shape& c, const shape& d) {
    std::vector<double> differences;
    for (double first : gaps(a, b))
        for (double second : gaps(c, d)) differences.push_back(std::abs(first) - std::abs(second));
    return {smallest(differences)};
}

std::optional<shape> shape_of(const item& one) {
    if (one.erased || one.role != sketch::role::shape) return std::nullopt;
    if (one.g_type != RKN_POINT && one.g_type != RKN_LINE && one.g_type != RKN_CIRCLE) return std::nullopt;
    return shape{one.g_type,
                 {one.point.x, one.point.y},
                 unit({one.direction.x, one.direction.y}),
                 one.g_type == RKN_CIRCLE ? one.radius : 0.0};
}

} // namespace

std::optional<double> miss_of(const item& constraint) {
    std::vector<shape> ends;
    for (const item* end : constraint.ends) {
        const std::optional<shape> found = shape_of(*end);
        // One end that cannot be measured leaves the whole constraint without an answer, not with
        // a miss of 0.
        if (!found) return std::nullopt;
        ends.push_back(*found);
    }
    // A wrong number of ends falls through to the empty answer at the bottom, before any end is
    // indexed.
    const auto needs = [&](std::size_t count) { return ends.size() == count; };
    const double value = constraint.value;
    switch (constraint.d_type) {
    case RKN_DISTANCE:
        if (needs(2)) return largest(distance(ends[0], ends[1], value, constraint.along));
        break;
    case RKN_ANGLE:
        if (needs(2) && ends[0].type == RKN_LINE && ends[1].type == RKN_LINE) {
            // Dividing unit directions gives the turn from the first line to the second, in
            // radians. The remainder drops whole turns: -π/2 against a value of 3π/2 differs by
            // -2π, which is a miss of 0.
            const point turn = ends[1].direction / ends[0].direction;
            return std::abs(std::remainder(std::arg(turn) - value, 2 * std::numbers::pi));
        }
        break;
    case RKN_RADIUS:
        if (needs(1) && ends[0].type == RKN_CIRCLE) return std::abs(ends[0].radius - std::abs(value));
        break;
    case RKN_CONCENTRIC:
        if (needs(2)) return largest(concentric(ends[0], ends[1]));
        break;
    case RKN_PARALLEL:
        if (needs(2)) return largest(parallel(ends[0], ends[1]));
        break;
    case RKN_PERPENDICULAR:
        if (needs(2)) return std::abs(dot(ends[0].direction, ends[1].direction));
        break;
    case RKN_COINCIDENT:
        if (needs(2)) return largest(coincident(ends[0], ends[1]));
        break;
    case RKN_TANGENT:
        if (needs(2)) return largest(distance(ends[0], ends[1], 0, std::nullopt));
        break;
    case RKN_EQUAL_RADIUS:
        if (needs(2)) return std::abs(ends[0].radius - ends[1].radius);
        break;
    case RKN_SYMMETRIC:
        if (needs(3) && ends[2].type == RKN_LINE) return largest(symmetric(ends[0], ends[1], ends[2]));
        break;
    case RKN_MIDPOINT:
        if (needs(3)) return largest(midpoint(ends[0], ends[1], ends[2]));
        break;
    case RKN_EQUAL_DISTANCE:
        if (needs(4)) return largest(equal_distance(ends[0], ends[1], ends[2], ends[3]));
        break;
    default: break;
    }
    return std::nullopt;
}

} // namespace rkn::test
