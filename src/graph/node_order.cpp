#include "graph/node_order.h"

namespace rkn {

shape_values::shape_values(const internal_geometry& geometry, geometry_kind as) {
    const geometry_shape shape(geometry, as);
    point_ = shape.point();
    if (as == geometry_kind::line) direction_ = shape.direction();
    if (as == geometry_kind::circle) size_ = shape.size();
    if (as == geometry_kind::ellipse) {
        size_ = shape.size();
        second_size_ = shape.second_size();
        direction_ = shape.direction();
    }
}

g_order_key::g_order_key(const g_node& node)
    : node_(const_cast<g_node*>(&node)), geometry_(&node.geometry()), kind_(node.kind()),
      geometry_kind_(geometry_->kind()), fixed_(node.is_fixed_geometry()), variable_(node.is_variable()),
      parameter_like_(node.is_parameter_like()), incident_(node.incident.total_count()),
      radius_edges_(node.radius_edges.total_count()),
      members_(node.member_list() ? node.member_list()->size() : -1), number_(node.get_number()) {
    if (variable_) scalar_ = geometry_->scalar_value();
    if (!variable_ && !parameter_like_) shape_ = shape_values(*geometry_, geometry_kind_);
    layout_ = variable_         ? order_layout::by_value
              : parameter_like_ ? order_layout::tied
              : members_ >= 0   ? order_layout::by_members
                                : order_layout::by_shape + static_cast<int>(geometry_kind_);
}

d_order_key::d_order_key(const d_node_base& constraint)
    : constraint_(const_cast<d_node_base*>(&constraint)), type_(constraint.type()),
      number_(constraint.get_number()) {
    if (!d_node_reading(constraint).has_ends()) return;
    first_.emplace(constraint.first_half_edge->node());
    second_.emplace(constraint.first_half_edge->far_node());
}

} // namespace rkn
