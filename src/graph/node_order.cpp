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
    take_values();
}

void g_order_key::take_values() {
    using enum value_tolerance;
    int count = 0;
    const auto take = [&](double value, value_tolerance tolerance) {
        values_[static_cast<std::size_t>(count)] = value;
        tolerances_[static_cast<std::size_t>(count)] = tolerance;
        ++count;
    };
    if (layout_ == order_layout::by_value) return take(scalar_, exact);
    if (layout_ == order_layout::by_members) return take(-static_cast<double>(members_), exact);
    if (layout_ == order_layout::tied) return;
    const vec2 point = shape_.point();
    if (geometry_kind_ == geometry_kind::line) take(shape_.direction(), angular);
    take(point.x, linear);
    take(point.y, linear);
    if (geometry_kind_ == geometry_kind::circle) take(shape_.size(), linear);
    if (geometry_kind_ != geometry_kind::ellipse) return;
    take(shape_.size(), linear);
    take(shape_.second_size(), linear);
    take(shape_.direction(), angular);
}

g_order_key::rank_words g_order_key::exact_rank() const {
    // The top bit of a half: the one of a geometry that is not fixed, or of a variable.
    constexpr int flag_bit = 31;
    const auto rising = [](int count) { return ~falling_key(count); };
    rank_words rank{};
    // The kinds' values are small and not negative, so that the bit of a fixed geometry stays apart.
    rank[0] =
        two_halves(std::uint32_t{!fixed_} << flag_bit | static_cast<std::uint32_t>(kind_), rising(incident_));
    rank[1] = two_halves(rising(radius_edges_),
                         std::uint32_t{variable_} << flag_bit | static_cast<std::uint32_t>(layout_));
    for (std::size_t index = 0; index < values_.size(); ++index)
        rank[counted_words + index] = falling_key(values_[index]);
    rank.back() = falling_key(number_);
    return rank;
}

d_order_key::d_order_key(const d_node_base& constraint)
    : constraint_(const_cast<d_node_base*>(&constraint)), type_(constraint.type()),
      number_(constraint.get_number()) {
    if (!d_node_reading(constraint).has_ends()) return;
    first_.emplace(constraint.first_half_edge->node());
    second_.emplace(constraint.first_half_edge->far_node());
}

} // namespace rkn
