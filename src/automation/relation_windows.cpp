#include "automation/relation_windows.h"

#include "foundation/vec2.h"
#include "geometry/internal_geometry.h"
#include "graph/g_node.h"

#include <cmath>
#include <numbers>

namespace rkn {
namespace {

using key = std::optional<double>;

bool is_round(const g_node& node) {
    return node.is(geometry_kind::circle) || node.is(geometry_kind::circle_variant);
}

// Two points lie within the tolerance only where their x lie so.
key position_key(const g_node& node) { return node.geometry().generic_point().x; }

// Identical geometry of one kind has its points together, or a spline its first control point; lines and
// offsets are found by other means.
key identity_key(const g_node& node) {
    const internal_geometry& g = node.geometry();
    switch (node.kind()) {
    case geometry_kind::point:
    case geometry_kind::circle:
    case geometry_kind::circle_variant:
    case geometry_kind::ellipse:
    case geometry_kind::parametric: return g.generic_point().x;
    case geometry_kind::spline:
        if (g.spline_control_point_count() > 0) return g.spline_control_point(0).x;
        return std::nullopt;
    default: return std::nullopt;
    }
}

key radius_key(const g_node& node) {
    if (!is_round(node)) return std::nullopt;
    return node.geometry().circle_radius();
}

// The angle of a unit direction, which the cross product of two such bounds; a direction of another length
// is compared with every other.
key direction_key(const g_node& node) {
    const vec2 d = node.geometry().generic_direction();
    if (std::abs(length(d) - 1) > 1e-12) return std::nullopt;
    return std::atan2(d.y, d.x);
}

// Keys are read a little wider than the tolerance, so that rounding in them loses no pair.
double widened(double width, const std::vector<key>& keys) {
    double largest = 0;
    for (const key& k : keys)
        if (k) largest = std::max(largest, std::abs(*k));
    return width * (1 + 1e-9) + 1e-12 * (1 + largest);
}

near_keys window_of(const std::vector<g_node*>& nodes, key (*key_of)(const g_node&), double width) {
    std::vector<key> keys;
    for (const g_node* node : nodes) keys.push_back(key_of(*node));
    const double wide = widened(width, keys);
    return near_keys(std::move(keys), key_window{.width = wide});
}

// |sin| of the angle between two unit directions below the tolerance: their angles differ by less than its
// arc sine, after whole half turns. A perpendicular pair differs by a quarter turn besides.
std::optional<near_keys> direction_window(const std::vector<g_node*>& nodes, double angular, double offset) {
    if (angular >= 1) return std::nullopt;
    std::vector<key> keys;
    for (const g_node* node : nodes) keys.push_back(direction_key(*node));
    const double width = std::asin(angular) * (1 + 1e-9) + 1e-12;
    return near_keys(std::move(keys),
                     key_window{.width = width, .period = std::numbers::pi, .offset = offset});
}

} // namespace

std::optional<near_keys> relation_window(d_type type, const std::vector<g_node*>& nodes,
                                         relation_tolerances tolerances) {
    switch (type) {
    case d_type::concentric: return window_of(nodes, position_key, tolerances.linear);
    case d_type::identical: return window_of(nodes, identity_key, tolerances.linear);
    case d_type::equal_radius: return window_of(nodes, radius_key, tolerances.linear);
    case d_type::parallel: return direction_window(nodes, tolerances.angular, 0);
    case d_type::perpendicular: return direction_window(nodes, tolerances.angular, std::numbers::pi / 2);
    default: return std::nullopt;
    }
}

} // namespace rkn
