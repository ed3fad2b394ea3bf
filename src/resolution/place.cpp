// Chooses which of its closed-form solutions a node is to keep: the one that it is in now.

#include "curves/pairs/curve_sides.h"
#include "curves/pairs/ellipse_resize.h"
#include "curves/placement/analyse.h"
#include "geometry/internal_geometry.h"
#include "graph/node_predicates.h"
#include "numeric/entries.h"
#include "resolution/edge_tests.h"
#include "resolution/order/conditioning.h"
#include "resolution/resolve.h"

namespace rkn {
namespace {

constexpr configuration_result no_choice{0};

// Constraints rejected here tie sizes, parameters or dependences and do not position the node.
// They must not be counted, since the number of edges selects the formula: a circle with two
// tangencies and an equal radius is handled as a circle with two constraints.
bool places_its_end(d_type type) {
    return type != d_type::equal_radius && type != d_type::equal_major_radius &&
           type != d_type::equal_minor_radius && type != d_type::curve_length &&
           type != d_type::curve_parameter && type != d_type::profile_tie && !is_dependence_d_type(type) &&
           !is_spline_condition_d_type(type);
}

configuration_result place_by_two_constraints(g_node& node, half_edge& a, half_edge& b) {
    if (node.is_ellipse()) return ellipse_two_code(a, b);
    if (circle_radius_open(node)) {
        // Together the two constraints take up all the freedoms, for example configurations 2 and
        // 1 against a freedom count of 3. Unless a far node is parameter-like, the code is then 0,
        // and a curve at either end makes the second value false.
        if (a.constraint().configuration() + b.constraint().configuration() == node.freedom_count) {
            if (a.far_node().is_parameter_like() || b.far_node().is_parameter_like()) return {};
            return {0, !is_curve_node(a.far_node()) && !is_curve_node(b.far_node())};
        }
        // A circle with an open radius uses the ordinary pair formula below only if both edges
        // pass the circle test.
        if (!half_edge_circle_test(a) || !half_edge_circle_test(b))
            return configuration_of_circle_by_two(node, a, b);
    }
    return configuration_of_constraint_pair(a, b);
}

configuration_result place_by_constraints(g_node& node, const small_vector<half_edge*, 5>& edges) {
    switch (edges.size()) {
    case 0: return no_choice;
    case 1: return place_by_one_constraint(*edges[0]);
    case 2: return place_by_two_constraints(node, *edges[0], *edges[1]);
    case 3:
        if (node.is_ellipse()) return ellipse_three_code(*edges[0], *edges[1], *edges[2]);
        if (!circle_radius_open(node)) return {};
        return configuration_of_three_geometries(node, *edges[0], *edges[1], *edges[2], nullptr, true);
    // Four constraints are handled for a point alone; for other nodes, and for five or more edges,
    // the result is the default one.
    case 4:
        if (!node.is_point()) return {};
        return sign_relation_code(*edges[0], *edges[1], *edges[2], *edges[3]);
    default: return {};
    }
}

} // namespace

configuration_result place_by_one_constraint(half_edge& edge) {
    d_node& constraint = edge.constraint();
    const g_node& node = edge.node();
    if (constraint.is(d_type::control_point) || constraint.is(d_type::normal)) return no_choice;
    // Seen from any end but the pattern node, membership offers no alternatives.
    if (constraint.is(d_type::pattern_member) && constraint.pattern_node() != &node) return no_choice;
    if (constraint.configuration() == 1 || is_image_edge(constraint))
        return configuration_of_shape_pair(edge);
    if (node.geometry().shape() == shape_class::point) return no_choice;

    if (node.is_ellipse()) {
        // The side of the pair is recorded before returning, as the returned code does not carry
        // it.
        if (constraint.configuration() == 5) pair_record_chirality(seen_from_near_end(edge));
        if (constraint.configuration() == 5 || constraint.configuration() == 2) return no_choice;
    } else if (node.is_parametric_or_spline()) {
        if (same_parameter_limits(node.geometry(), edge.far_node().geometry())) return no_choice;
    }
    return {};
}

int g_node::place(bool* exact) {
    // With no constrained freedom the answer is 0 and `exact` is left alone.
    if (constrained_freedoms(*this) == 0) return 0;
    small_vector<half_edge*, 5> edges;
    for (half_edge& edge : attached_edges())
        if (places_its_end(edge.constraint().type()) && !coincides_by_construction(edge.constraint()))
            edges.push_back(&edge);
    const configuration_result found = place_by_constraints(*this, edges);
    // `exact` is only ever cleared here, so the caller has to set it to true beforehand and can
    // pass one flag through several calls.
    if (exact && !found.algebraic) *exact = false;
    return found.code;
}

} // namespace rkn
