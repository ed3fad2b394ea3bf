// Two curves have the same direction, curvature, first or second derivative where the constraint meets them.
// The constraint is decomposed into an unknown for that quantity and a link from each curve to the unknown.
#pragma once

#include <array>

#include "graph/constraints/kinds/shared_value.h"

namespace rkn {

class equal_derivative_d_node final : public d_node {
public:
    // Both ends may be the same curve.
    equal_derivative_d_node(d_type type, g_node& first, g_node& second, constraint_ring& owner,
                            void* host_item);

    void decompose(partition& part);
    // Whether the two quantities now point the same way.
    bool currently_aligned();

    internal_unknown* shared_unknown() const override { return unknown; }
    void restore_ends() override;
    d_status worse_status(d_status status) override;
    fixity ends_fixed_relation() override;
    help_parameters help_points() override;
    void update_help_points() override;

    internal_unknown* unknown = nullptr;
    bool curvature_form = true; // the unknown is a curvature; the numeric solve may make it a radius
};

// Equates the quantity of the curve at its first end with the unknown, or, unless its data is `aligned`, with
// the unknown's negative. Its second end is the other curve.
class equal_derivative_link final : public shared_value_d_node {
public:
    equal_derivative_link(half_edge& source_end, internal_unknown& unknown, constraint_ring& owner);

    // The next link on the same unknown.
    equal_derivative_link* partner() const;
    // The parameter at which the curve has the unknown's value.
    std::optional<double> parameter_for_value();
    // Whether the two parameters are one place, with one value of the quantity.
    bool same_quantity_at(double a, double b, double linear_tolerance, double angular_tolerance);

    equal_derivative_link* derivative_link() override { return this; }
    bool set_status_and_detach(node_status status) override;
    void set_position_state(bool state) override;
    void prepare() override;
    int configuration() override;
    void reset_status_and_data(trial_start start, bool keep_help_positions) override;
    void update_help_points() override;

    half_edge& source_end; // of the equal-derivative constraint, at this link's curve

private:
    bool as_curvature() const;
};

// The direction or derivative that a constraint of the type compares; nothing where there is none.
std::optional<vec2> compared_vector(d_type type, const internal_geometry& geometry, double t, eval_side side);

// Orders four shared-value edges so that the first two share one unknown and the last two another.
std::optional<std::array<half_edge*, 4>> match_pairs_of_four(std::array<half_edge*, 4> edges);
// Both ends are curves, and nothing but other links holds the parameters.
bool all_p_nodes_free_and_linked(d_node& equal_derivative);
// Whether the two constraints meet `curve` at one place.
bool same_curve_point(d_node& a, d_node& b, g_node& curve);

void decompose_equal_derivatives(partition& part);
// Prunes links that are stated twice and tangencies that links imply. Returns whether there were any.
bool equal_derivative_step(partition& part);
// Gives the constraint an equivalent tangency.
void make_equivalent_tangent(d_node& equal_derivative, constraint_ring& internal);

} // namespace rkn
