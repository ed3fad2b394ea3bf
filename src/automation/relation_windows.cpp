#include "automation/relation_windows.h"

#include "foundation/resolutions.h"
#include "foundation/vec2.h"
#include "geometry/curved/extension.h"
#include "geometry/curved/spline_geometry.h"
#include "geometry/internal_geometry.h"
#include "graph/g_node.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

pair_window window_of(const std::vector<g_node*>& nodes, key (*key_of)(const g_node&), double width) {
    std::vector<key> keys;
    for (const g_node* node : nodes) keys.push_back(key_of(*node));
    const double wide = widened(width, keys);
    return pair_window(near_keys(std::move(keys), key_window{.width = wide}));
}

constexpr double everywhere = std::numeric_limits<double>::infinity();

// A spline lies within the hull of its control points, where no weight is below zero; an extension may
// take it beyond.
std::pair<double, double> spline_x_span(const internal_geometry& g) {
    const spline_geometry* spline = g.as_spline();
    const int count = g.spline_control_point_count();
    const curve_extensions* extensions = g.extensions();
    if (!spline || count == 0 || (extensions && extensions->any())) return {-everywhere, everywhere};
    double lower = everywhere, upper = -everywhere;
    for (int i = 0; i < count; ++i) {
        if (spline->is_rational() && !(spline->weight(i) > 0)) return {-everywhere, everywhere};
        const double x = g.spline_control_point(i).x;
        lower = std::min(lower, x);
        upper = std::max(upper, x);
    }
    return {lower, upper};
}

// Where a node lies in x: all of it for a point, circle, ellipse or spline; everywhere for the others.
std::pair<double, double> x_span(const g_node& node) {
    const internal_geometry& g = node.geometry();
    const double x = g.generic_point().x;
    switch (node.kind()) {
    case geometry_kind::point: return {x, x};
    case geometry_kind::circle:
    case geometry_kind::circle_variant: {
        const double r = std::abs(g.circle_radius());
        return {x - r, x + r};
    }
    case geometry_kind::ellipse: {
        const double r = std::max(std::abs(g.ellipse_major_radius()), std::abs(g.ellipse_minor_radius()));
        return {x - r, x + r};
    }
    case geometry_kind::spline: return spline_x_span(g);
    default: return {-everywhere, everywhere};
    }
}

// Geometry that touches, meets or crosses other geometry has a point within the tolerance of it, and so
// spans in x that come as near.
pair_window contact_window(const std::vector<g_node*>& nodes, double linear) {
    std::vector<std::pair<double, double>> spans;
    double largest = 0;
    for (const g_node* node : nodes) {
        spans.push_back(x_span(*node));
        for (const double end : {spans.back().first, spans.back().second})
            if (std::isfinite(end)) largest = std::max(largest, std::abs(end));
    }
    const double margin = 2 * std::max(linear, res_linear()) + 1e-12 * (1 + largest);
    return pair_window(std::move(spans), margin);
}

// |sin| of the angle between two unit directions below the tolerance: their angles differ by less than its
// arc sine, after whole half turns. A perpendicular pair differs by a quarter turn besides.
std::optional<pair_window> direction_window(const std::vector<g_node*>& nodes, double angular,
                                            double offset) {
    if (angular >= 1) return std::nullopt;
    std::vector<key> keys;
    for (const g_node* node : nodes) keys.push_back(direction_key(*node));
    const double width = std::asin(angular) * (1 + 1e-9) + 1e-12;
    return pair_window(
        near_keys(std::move(keys), key_window{.width = width, .period = std::numbers::pi, .offset = offset}));
}

} // namespace

pair_window::pair_window(std::vector<std::pair<double, double>> spans, double margin)
    : spans_(std::move(spans)), margin_(margin) {
    for (std::size_t i = 0; i < spans_.size(); ++i) overlaps_.add(i, spans_[i].first, spans_[i].second);
}

std::vector<std::size_t> pair_window::later_near(std::size_t i) const {
    if (keys_) return keys_->later_near(i);
    std::vector<std::size_t> near;
    const auto [lower, upper] = spans_[i];
    if (!std::isfinite(lower) || !std::isfinite(upper)) return near_keys::all_after(i, spans_.size());
    overlaps_.overlapping_above(i, lower - margin_, upper + margin_, near);
    return near;
}

std::optional<pair_window> relation_window(d_type type, const std::vector<g_node*>& nodes,
                                           relation_tolerances tolerances) {
    switch (type) {
    case d_type::coincident:
    case d_type::tangent:
    case d_type::normal: return contact_window(nodes, tolerances.linear);
    case d_type::concentric: return window_of(nodes, position_key, tolerances.linear);
    case d_type::identical: return window_of(nodes, identity_key, tolerances.linear);
    case d_type::equal_radius: return window_of(nodes, radius_key, tolerances.linear);
    case d_type::parallel: return direction_window(nodes, tolerances.angular, 0);
    case d_type::perpendicular: return direction_window(nodes, tolerances.angular, std::numbers::pi / 2);
    default: return std::nullopt;
    }
}

} // namespace rkn
