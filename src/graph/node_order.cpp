/*
 * Gathers into sort keys the values that the comparisons read. A geometry key packs flags, counts
 * and values into rank words of which the smaller comes first, and unpacks its shape from them
 * later, so the order in which values are packed, unpacked and given tolerances must agree. A
 * constraint key holds two such keys, one for each end.
 */
#include "graph/node_order.h"

namespace rkn {

// The kind asked for decides what is read, even where the geometry is of another kind; values that
// it does not compare stay zero.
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
    : node_(const_cast<g_node*>(&node)), members_(node.member_list() ? node.member_list()->size() : -1),
      kind_(static_cast<std::uint8_t>(node.kind())) {
    const internal_geometry& geometry = node.geometry();
    const geometry_kind own_kind = geometry.kind();
    geometry_kind_ = static_cast<std::uint8_t>(own_kind);
    static_assert(static_cast<int>(geometry_kind::profile) <= UINT8_MAX, "a kind fits in a byte");
    const bool variable = node.is_variable(), parameter_like = node.is_parameter_like();
    fixed_ = node.is_fixed_geometry();
    variable_ = variable;
    parameter_like_ = parameter_like;
    // Tested in the same order as in compare_in_order, so a variable goes by value even if it has
    // members. An empty set still goes by members, since only -1 means none.
    const int layout = variable         ? order_layout::by_value
                       : parameter_like ? order_layout::tied
                       : members_ >= 0  ? order_layout::by_members
                                        : order_layout::by_shape + static_cast<int>(own_kind);
    layout_ = static_cast<std::uint8_t>(layout);
    // The values that follow the layout, as the fields give them.
    std::array<double, most_values> values{};
    int count = 0;
    const auto take = [&](double value) { values[static_cast<std::size_t>(count++)] = value; };
    if (layout == order_layout::by_value) {
        take(geometry.scalar_value());
    } else if (layout == order_layout::by_members) {
        // Negated because falling_key puts the greater value first: 3 members become -3, which
        // comes before -5.
        take(-static_cast<double>(members_));
    } else if (layout != order_layout::tied) {
        const shape_values shape(geometry, own_kind);
        const vec2 point = shape.point();
        if (own_kind == geometry_kind::line) take(shape.direction());
        take(point.x);
        take(point.y);
        if (own_kind == geometry_kind::circle) take(shape.size());
        if (own_kind == geometry_kind::ellipse) {
            take(shape.size());
            take(shape.second_size());
            take(shape.direction());
        }
    }
    // The top bit of a half: the one of a geometry that is not fixed, or of a variable.
    constexpr int flag_bit = 31;
    // Inverting the falling key puts the smaller count first: 0 gives 0x80000000 and 2 gives
    // 0x80000002.
    const auto rising = [](int count) { return ~falling_key(count); };
    // The kinds' values are small and not negative, so that the bit of a fixed geometry stays apart.
    rank_[0] = two_halves(std::uint32_t{!fixed()} << flag_bit | std::uint32_t{kind_},
                          rising(node.incident.total_count()));
    rank_[1] = two_halves(rising(g_node_reading(node).radius_edges()),
                          std::uint32_t{variable} << flag_bit | std::uint32_t{layout_});
    // Unused places are written too, as the key of 0.0, so that they tie; a word left at zero
    // would read back through value() as NaN.
    for (std::size_t index = 0; index < values.size(); ++index)
        rank_[counted_words + index] = falling_key(values[index]);
    rank_.back() = falling_key(node.get_number());
}

shape_values g_order_key::shape() const {
    // The rank holds a member count here, not a shape, so the node's geometry is read again.
    if (layout_ == order_layout::by_members) return shape_values(node_->geometry(), shape_kind());
    if (layout_ < order_layout::by_shape) return {};
    // The values hold the shape in the order that the constructor took them.
    const geometry_kind kind = shape_kind();
    if (kind == geometry_kind::line) return {{value(1), value(2)}, value(0), 0, 0};
    const vec2 point{value(0), value(1)};
    if (kind == geometry_kind::circle) return {point, 0, value(2), 0};
    // Packed as x, y, major, minor, direction, so the direction is value(4) though it is passed
    // second.
    if (kind == geometry_kind::ellipse) return {point, value(4), value(2), value(3)};
    return {point, 0, 0, 0};
}

d_order_key::d_order_key(const d_node_base& constraint)
    : constraint_(const_cast<d_node_base*>(&constraint)), type_(constraint.type()),
      number_(constraint.get_number()) {
    // Without ends both keys stay empty, which is what has_ends() reports.
    if (!d_node_reading(constraint).has_ends()) return;
    first_.emplace(constraint.first_half_edge->node());
    second_.emplace(constraint.first_half_edge->far_node());
}

} // namespace rkn
