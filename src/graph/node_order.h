// The order in which the solver keeps geometry and constraints, as `g_node::compare` and `d_node::compare`
// answer it: 1 when the first comes first, -1 when the second does, 0 when undecided.
//
// The order is written once, over a reader of each node. A reading asks the node at every question; a key
// asks once and keeps the answers, so that a sort reads each member once instead of at every comparison.
// A key is a snapshot: it is stale as soon as its node's edges, kind or geometry change, so it lives only
// for the length of one sort, during which nothing moves.
#pragma once

#include "foundation/resolutions.h"
#include "foundation/tolerant_sort.h"
#include "foundation/vec2.h"
#include "geometry/geometry_kind.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/distances.h"
#include "graph/constraints/d_node_base.h"
#include "graph/constraints/d_type.h"
#include "graph/g_node.h"
#include "graph/half_edge.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace rkn {

// Unsigned words under which the greater number, or the greater value, comes first. Flipping the sign bit
// turns the order of signed integers into that of unsigned ones, and inverting every bit reverses it; a
// double's bits, with the rest inverted where it is negative, rise as it does, and every double, NaN too,
// has its place.
inline constexpr std::uint32_t int_sign_bit = std::uint32_t{1} << 31;
inline constexpr std::uint64_t double_sign_bit = std::uint64_t{1} << 63;
inline std::uint32_t falling_key(int number) { return ~(static_cast<std::uint32_t>(number) ^ int_sign_bit); }
inline std::uint64_t falling_key(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return ~((bits & double_sign_bit) != 0 ? ~bits : bits | double_sign_bit);
}

// A word of two 32-bit halves, under which the high half is compared first.
inline std::uint64_t two_halves(std::uint32_t high, std::uint32_t low) {
    return std::uint64_t{high} << 32 | low;
}
inline std::uint32_t high_half(std::uint64_t word) { return static_cast<std::uint32_t>(word >> 32); }
inline std::uint32_t low_half(std::uint64_t word) { return static_cast<std::uint32_t>(word); }

namespace order_detail {
template <class T>
int smaller_first(T a, T b) {
    return a < b ? 1 : b < a ? -1 : 0;
}
using rkn::greater_first;
inline int compare_points(vec2 a, vec2 b) {
    const int by_x = greater_first(a.x, b.x, res_linear());
    return by_x != 0 ? by_x : greater_first(a.y, b.y, res_linear());
}
} // namespace order_detail

// The values of a geometry by which nodes of one kind are told apart, read from it as they are asked for, as
// for a geometry of kind `as`.
class geometry_shape {
public:
    geometry_shape(const internal_geometry& geometry, geometry_kind as) : geometry_(geometry), as_(as) {}

    // A line's foot from the origin; else the generic point.
    vec2 point() const {
        return as_ == geometry_kind::line ? point_foot_on_line({}, geometry_) : geometry_.generic_point();
    }
    double direction() const { return std::abs(geometry_.generic_direction().x); } // of a line or an ellipse
    // A circle's radius or an ellipse's major radius.
    double size() const {
        return as_ == geometry_kind::circle ? geometry_.circle_radius() : geometry_.ellipse_major_radius();
    }
    double second_size() const { return geometry_.ellipse_minor_radius(); } // of an ellipse

private:
    const internal_geometry& geometry_;
    geometry_kind as_;
};

// The same values, all read at once: those that the kind compares.
class shape_values {
public:
    shape_values() = default;
    shape_values(const internal_geometry& geometry, geometry_kind as);
    shape_values(vec2 point, double direction, double size, double second_size)
        : point_(point), direction_(direction), size_(size), second_size_(second_size) {}

    vec2 point() const { return point_; }
    double direction() const { return direction_; }
    double size() const { return size_; }
    double second_size() const { return second_size_; }

private:
    vec2 point_{};
    double direction_ = 0, size_ = 0, second_size_ = 0;
};

// Lines by direction, then by their foot; the rest by their point, then by their sizes and direction.
template <class Shape>
int compare_shapes(geometry_kind as, const Shape& a, const Shape& b) {
    using order_detail::compare_points;
    using order_detail::greater_first;
    if (as == geometry_kind::line) {
        if (const int order = greater_first(a.direction(), b.direction(), res_angular())) return order;
        return compare_points(a.point(), b.point());
    }
    if (const int order = compare_points(a.point(), b.point())) return order;
    if (as == geometry_kind::circle) return greater_first(a.size(), b.size(), res_linear());
    if (as != geometry_kind::ellipse) return 0;
    if (const int order = greater_first(a.size(), b.size(), res_linear())) return order;
    if (const int order = greater_first(a.second_size(), b.second_size(), res_linear())) return order;
    return greater_first(a.direction(), b.direction(), res_angular());
}

// Reads a geometry node afresh at every question.
class g_node_reading {
public:
    explicit g_node_reading(const g_node& node) : node_(node) {}

    const g_node* node() const { return &node_; }
    bool fixed() const { return node_.is_fixed_geometry(); }
    geometry_kind kind() const { return node_.kind(); }
    int incident() const { return node_.incident.total_count(); }
    // A node that has never had a radius edge has none, and the line of its ring is left unread.
    int radius_edges() const {
        return node_.may_have_radius_edges_or_terms() ? node_.radius_edges.total_count() : 0;
    }
    bool variable() const { return node_.is_variable(); }
    double scalar() const { return node_.geometry().scalar_value(); } // of a variable
    bool parameter_like() const { return node_.is_parameter_like(); }
    int members() const { return node_.member_list() ? node_.member_list()->size() : -1; } // -1: none
    geometry_kind shape_kind() const { return node_.geometry().kind(); }
    geometry_shape shape() const { return shape_as(shape_kind()); }
    geometry_shape shape_as(geometry_kind as) const { return geometry_shape(node_.geometry(), as); }

private:
    const g_node& node_;
};

// The same answers, read when the key is made. A sort walks its keys many times, so a key keeps what the
// order reads in as few bytes as it can: its exact rank holds the counts, the values and the number, and
// these are read back from it.
class g_order_key {
public:
    explicit g_order_key(const g_node& node);

    g_node& member() const { return *node_; }
    int number() const { return rising_int(static_cast<std::uint32_t>(~rank_.back())); }

    const g_node* node() const { return node_; }
    bool fixed() const { return fixed_; }
    geometry_kind kind() const { return static_cast<geometry_kind>(kind_); }
    int incident() const { return rising_int(low_half(rank_[0])); }
    int radius_edges() const { return rising_int(high_half(rank_[1])); }
    bool variable() const { return variable_; }
    double scalar() const { return variable() ? value(0) : 0; }
    bool parameter_like() const { return parameter_like_; }
    int members() const { return members_; }
    geometry_kind shape_kind() const { return static_cast<geometry_kind>(geometry_kind_); }
    // Read for the geometry's own kind when the key is made, unless no shape is ever compared.
    shape_values shape() const;
    shape_values shape_as(geometry_kind as) const { return shape_values(node_->geometry(), as); }

    // The same order as fields (tolerant_sort.h): the counted ones, the layout, and the values that it names.
    static constexpr int counted_fields = 5, layout_field = counted_fields, most_values = 5;
    static constexpr int order_fields = layout_field + 1 + most_values;
    // Inline, even where the compiler would rather not: a proof that the order is strict reads every field
    // of every key.
    [[gnu::always_inline]] order_field field(int index) const;

    // The fields and then the number with no tolerance, as words of which the smaller comes first. Unlike
    // the order it is a strict weak order on any keys, so any sort may take it; where the values that tie
    // within a tolerance are equal, as those of a sketch that nothing has moved yet mostly are, it is the
    // order itself. The counted fields and the layout fill the first words, each value one more, and the
    // number the last.
    static constexpr std::size_t counted_words = 2;
    using rank_words = std::array<std::uint64_t, counted_words + most_values + 1>;
    const rank_words& exact_rank() const { return rank_; }

private:
    // What follows the counted fields: the value of a variable, nothing, the number of members, or the shape
    // of a geometry of the kind added to `by_shape`.
    struct order_layout {
        static constexpr int by_value = 0, tied = 1, by_members = 2, by_shape = 3;
    };
    enum class value_tolerance : std::uint8_t { exact, linear, angular };
    [[gnu::always_inline]] order_field value_field(int index) const; // inline for the same reason
    // The value at `index` and its tolerance, as the layout and the geometry's kind name them; the missing
    // ones are zero and exact.
    double value(int index) const;
    value_tolerance tolerance(int index) const;
    // A count kept as a rising word, back as an integer.
    static int rising_int(std::uint32_t word) { return static_cast<int>(word ^ int_sign_bit); }

    g_node* node_;
    rank_words rank_{};
    int members_;
    std::uint8_t kind_;          // of the node
    std::uint8_t geometry_kind_; // of its geometry
    bool fixed_ : 1 = false;
    bool variable_ : 1 = false;
    bool parameter_like_ : 1 = false;
    std::uint8_t layout_;
};

inline order_field g_order_key::field(int index) const {
    const auto counted = [](int count) { return order_field{-static_cast<double>(count)}; };
    switch (index) {
    case 0: return {fixed() ? 1.0 : 0.0};
    case 1: return counted(kind_);
    case 2: return counted(incident());
    case 3: return counted(radius_edges());
    case 4: return counted(variable());
    case layout_field: return {static_cast<double>(layout_), 0, true};
    default: return value_field(index - (layout_field + 1));
    }
}

inline double g_order_key::value(int index) const {
    // The inverse of `falling_key(double)`: a word whose top bit, once inverted, is set was a value whose
    // own top bit was clear.
    const std::uint64_t rising = ~rank_[counted_words + static_cast<std::size_t>(index)];
    return std::bit_cast<double>((rising & double_sign_bit) != 0 ? rising ^ double_sign_bit : ~rising);
}

inline g_order_key::value_tolerance g_order_key::tolerance(int index) const {
    using enum value_tolerance;
    // A variable's value and a count of members are exact.
    if (layout_ < order_layout::by_shape) return exact;
    // A line leads with its direction; an ellipse ends with it; the rest are lengths.
    const geometry_kind kind = shape_kind();
    if (kind == geometry_kind::line) return index == 0 ? angular : index < 3 ? linear : exact;
    if (kind == geometry_kind::circle) return index < 3 ? linear : exact;
    if (kind == geometry_kind::ellipse) return index < 4 ? linear : angular;
    return index < 2 ? linear : exact;
}

inline order_field g_order_key::value_field(int index) const {
    const double v = value(index);
    switch (tolerance(index)) {
    case value_tolerance::linear: return {v, res_linear()};
    case value_tolerance::angular: return {v, res_angular()};
    default: return {v};
    }
}

// Fixed geometry first, then by kind, by the number of edges, variables last and those by falling value;
// within a kind by shape, except sets, which go by their number of members.
template <class Reading>
int compare_in_order(const Reading& a, const Reading& b) {
    using order_detail::smaller_first;
    if (a.node() == b.node()) return 0;
    if (const int order = smaller_first(b.fixed(), a.fixed())) return order;
    if (const int order = smaller_first(a.kind(), b.kind())) return order;
    if (const int order = smaller_first(a.incident(), b.incident())) return order;
    if (const int order = smaller_first(a.radius_edges(), b.radius_edges())) return order;
    if (const int order = smaller_first(a.variable(), b.variable())) return order;
    if (a.variable()) return smaller_first(b.scalar(), a.scalar());
    if (a.parameter_like()) return 0;
    if (a.members() >= 0 && b.members() >= 0) return smaller_first(a.members(), b.members());
    // The first geometry's kind says what is read of both.
    const geometry_kind as = a.shape_kind();
    if (b.shape_kind() == as) return compare_shapes(as, a.shape(), b.shape());
    return compare_shapes(as, a.shape(), b.shape_as(as));
}

// Reads a constraint afresh at every question.
class d_node_reading {
public:
    explicit d_node_reading(const d_node_base& constraint) : constraint_(constraint) {}

    d_type type() const { return constraint_.type(); }
    // A constraint with two ends, not an equation or a radius.
    bool has_ends() const { return constraint_.is_d_node() && constraint_.first_half_edge; }
    g_node_reading first() const { return g_node_reading(constraint_.first_half_edge->node()); }
    g_node_reading second() const { return g_node_reading(constraint_.first_half_edge->far_node()); }

private:
    const d_node_base& constraint_;
};

// The same answers, with the ends' keys made with the key.
class d_order_key {
public:
    explicit d_order_key(const d_node_base& constraint);

    d_node_base& member() const { return *constraint_; }
    int number() const { return number_; }

    d_type type() const { return type_; }
    bool has_ends() const { return first_.has_value(); }
    const g_order_key& first() const { return *first_; }
    const g_order_key& second() const { return *second_; }

    // The type, whether there are ends, and the fields of each end.
    static constexpr int order_fields = 2 + 2 * g_order_key::order_fields;
    order_field field(int index) const;

private:
    d_node_base* constraint_;
    d_type type_;
    int number_;
    std::optional<g_order_key> first_, second_; // both or neither
};

inline order_field d_order_key::field(int index) const {
    constexpr int type_field = 0, ends_field = 1, first_end_field = 2;
    if (index == type_field) return {-static_cast<double>(type_)};
    if (index == ends_field) return {has_ends() ? 1.0 : 0.0, 0, true};
    if (!has_ends()) return {};
    const int end_index = index - first_end_field;
    return end_index < g_order_key::order_fields ? first().field(end_index)
                                                 : second().field(end_index - g_order_key::order_fields);
}

// By type, then by the first ends and the second ends.
template <class Reading>
int compare_constraints_in_order(const Reading& a, const Reading& b) {
    if (a.type() != b.type()) return a.type() < b.type() ? 1 : -1;
    if (!a.has_ends() || !b.has_ends()) return 0;
    if (const int order = compare_in_order(a.first(), b.first())) return order;
    return compare_in_order(a.second(), b.second());
}

inline int compare_keys(const g_order_key& a, const g_order_key& b) { return compare_in_order(a, b); }
inline int compare_keys(const d_order_key& a, const d_order_key& b) {
    return compare_constraints_in_order(a, b);
}

} // namespace rkn
