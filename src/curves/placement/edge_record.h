// The pair_problem that a half-edge stands for, with the temporary geometry that it may need.
#pragma once

#include "curves/placement/placement_types.h"
#include "geometry/basic_geometry.h"
#include "geometry/geometry_copy.h"
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"

#include <algorithm>
#include <optional>

namespace rkn {

// Inline, as every placement asks it of each of its constraints.
inline edge_role role_of(const half_edge& edge) {
    const d_node& constraint = edge.constraint();
    switch (constraint.measure_kind()) {
    case d_type::distance:
        return constraint.constrained_solve_flag() ? edge_role::minimising_distance : edge_role::distance;
    case d_type::angle: return edge_role::angle;
    case d_type::symmetry_member: return edge_role::symmetry_member;
    case d_type::symmetry_axis: return edge_role::symmetry_axis;
    case d_type::concentric: return edge_role::concentric;
    case d_type::pattern_member:
        return is_pattern(edge.node().kind()) ? edge_role::pattern_geometry : edge_role::pattern_member;
    default: return edge_role::other;
    }
}

// `placed` is the geometry at the half-edge. What is `given` (and `auxiliary`) depends on the constraint:
//
//     symmetry or pattern member    its partner (and the axis or pattern)
//     axis or pattern itself        the first member (and the second)
//     end of a midpoint             the middle geometry
//     middle of a midpoint          the line midway between the two ends
//     any other                     the geometry at the far end
class edge_record : public pair_problem {
public:
    // Inline, as two records are made for every geometry placed.
    explicit edge_record(half_edge& at) : edge(at), constraint(at.constraint()) {
        placed = &edge.node().geometry();
        first_end = &edge == &constraint.first_edge();
        signs = constraint.sign;
        if (constraint.structure()) {
            take_structure();
            return;
        }
        given = &constraint.far_end(edge).geometry();
        dimension = constraint.data();
    }
    edge_record(const edge_record&) = delete;
    edge_record& operator=(const edge_record&) = delete;

    bool is(d_type type) const { return constraint.is(type); }
    bool is_structure_edge() const { return auxiliary != nullptr; }

    // Takes the value that the constraint has to reach, and the data that keeps its side; false when it has
    // no value.
    bool read_target() {
        const std::optional<double> target = constraint.target_value();
        if (!constraint.structure()) dimension = &constraint.sign_record();
        value = target.value_or(0.0);
        return target.has_value();
    }
    // No better than the value, which may come from a variable that is itself only just placed.
    readiness capped(readiness result) const {
        return std::min(result, static_cast<readiness>(constraint.variable_mode()));
    }

    // Each of these goes over to copies, so that no geometry of the model is moved.
    void move_placed(const transform& motion);
    void take_given_image(configuration_image& image);
    void take_given_image_and_value(configuration_image& image);
    void take_placed_image(configuration_image& image);

    half_edge& edge;
    d_node& constraint;

private:
    void take_structure(); // what a structure edge measures from
    geometry_copy& placed_copy();
    geometry_copy& given_copy();

    std::optional<geometry_copy> placed_copy_;
    std::optional<geometry_copy> given_copy_;
    std::optional<internal_line> mid_line_;
};

// Moves both records, and `motion`, by the mean motion of their known geometry, as known_geometry_motion
// finds it. Structure edges follow none.
void follow_known_geometry(edge_record& a, edge_record& b, transform& motion);
// Moves both records, and `motion`, by `followed`, as known_geometry_motion has given it.
void follow_known_geometry(edge_record& a, edge_record& b, const transform& followed, transform& motion);

// The edge holds the centre of `circle`, not its rim.
bool holds_centre(const g_node& circle, const half_edge& edge);

// Two roles as one value, to switch on.
constexpr int role_pair(edge_role a, edge_role b) { return 16 * static_cast<int>(a) + static_cast<int>(b); }

} // namespace rkn
