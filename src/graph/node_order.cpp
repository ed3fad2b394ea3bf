#include "graph/node_order.h"

#include "geometry/relations/distances.h"

#include <cmath>

namespace rkn {
namespace {

int greater_first(double a, double b, double tolerance) {
    return a > b + tolerance ? 1 : a < b - tolerance ? -1 : 0;
}

int compare_points(vec2 a, vec2 b) {
    const int by_x = greater_first(a.x, b.x, res_linear());
    return by_x != 0 ? by_x : greater_first(a.y, b.y, res_linear());
}

} // namespace

shape_values read_shape(const internal_geometry& geometry, geometry_kind as) {
    shape_values shape;
    if (as == geometry_kind::line) {
        shape.direction = std::abs(geometry.generic_direction().x);
        shape.point = point_foot_on_line({}, geometry);
        return shape;
    }
    shape.point = geometry.generic_point();
    if (as == geometry_kind::circle) shape.size = geometry.circle_radius();
    if (as == geometry_kind::ellipse) {
        shape.size = geometry.ellipse_major_radius();
        shape.second_size = geometry.ellipse_minor_radius();
        shape.direction = std::abs(geometry.generic_direction().x);
    }
    return shape;
}

// Lines by direction, then by their foot; the rest by their point, then by their sizes and direction.
int compare_shapes(geometry_kind as, const shape_values& a, const shape_values& b) {
    if (as == geometry_kind::line) {
        if (const int order = greater_first(a.direction, b.direction, res_angular())) return order;
        return compare_points(a.point, b.point);
    }
    if (const int order = compare_points(a.point, b.point)) return order;
    if (as == geometry_kind::circle) return greater_first(a.size, b.size, res_linear());
    if (as != geometry_kind::ellipse) return 0;
    if (const int order = greater_first(a.size, b.size, res_linear())) return order;
    if (const int order = greater_first(a.second_size, b.second_size, res_linear())) return order;
    return greater_first(a.direction, b.direction, res_angular());
}

// ---- Keys

g_order_key::g_order_key(const g_node& node)
    : node_(const_cast<g_node*>(&node)), geometry_(&node.geometry()), kind_(node.kind()),
      geometry_kind_(geometry_->kind()), fixed_(node.is_fixed_geometry()), variable_(node.is_variable()),
      parameter_like_(node.is_parameter_like()), incident_(node.incident.total_count()),
      radius_edges_(node.radius_edges.total_count()),
      members_(node.member_list() ? node.member_list()->size() : -1), number_(node.get_number()) {
    if (!variable_ && !parameter_like_) shape_ = read_shape(*geometry_, geometry_kind_);
}

d_order_key::d_order_key(const d_node_base& constraint)
    : constraint_(const_cast<d_node_base*>(&constraint)), type_(constraint.type()),
      number_(constraint.get_number()) {
    if (!d_node_reading(constraint).has_ends()) return;
    first_.emplace(constraint.first_half_edge->node());
    second_.emplace(constraint.first_half_edge->far_node());
}

} // namespace rkn
