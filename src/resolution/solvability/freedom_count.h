#pragma once

// The freedoms of a node against the equations of the constraints that are still attached to it.

#include "graph/g_node.h"

namespace rkn {

// The edges of the parameter nodes that lie on the node itself, or on the other end.
struct parameter_edge_count {
    int all = 0;
    int shared = 0; // those whose parameter equals another

    bool operator==(const parameter_edge_count&) const = default;
};

struct freedom_count {
    // Counting stops as soon as it is clear that the node cannot be placed.
    explicit freedom_count(const g_node& node);

    int position() const { return total - orientation - radius; }
    // The radius dimensions and equal radii.
    int radius_claims() const { return radius_dimensions + equal_radii; }

    int total;
    int orientation;
    int radius;

    int equations = 0; // without the angular ones of a line or curve
    int angular = 0;
    int centre_equations = 0;
    int radius_dimensions;
    int equal_radii = 0;
    int unknown_values = 0;
    int drivers = 0;           // the node follows from these
    bool drives = false;       // something that is not resolved yet follows from the node
    bool unresolvable = false; // one of its constraints is
    bool bounded = false;      // an inequality reaches one of them
    parameter_edge_count own_parameters;
    parameter_edge_count foreign_parameters;
    bool own_parameter_meets_line = false;

    bool operator==(const freedom_count&) const = default;

private:
    // Whether a ring's plain equal radii are counted from its tally or met one by one.
    enum class walk { besides_equal_radii, all_edges };
    freedom_count(const g_node& node, walk how);
    void count_edges(const g_node& node, walk how);
    void count_values(const half_edge& edge);
    bool count_dependence(const d_node& constraint, const g_node& node);
    bool count_parameter_edge(const half_edge& edge);
    template <class Shape>
    void count_values_and_shape(const g_node& node, Shape shape);
    // The shape counts of one edge each answer whether counting goes on; the walk, whether it went to the
    // end.
    template <class Edges>
    bool count_point_or_circle(const g_node& node, const Edges& edges);
    bool count_point_or_circle(const g_node& node, const half_edge& edge);
    bool count_line(const g_node& node, const half_edge& edge);
    bool count_curve(const g_node& node, const half_edge& edge);
};

// How an ellipse can be placed; it is counted by rules of its own. Nothing when only a numeric solve could.
std::optional<solve_code> ellipse_solvability(const g_node& ellipse);

} // namespace rkn
