// A distance, incidence or tangency with a curve. It acts at a place that slides along the curve, so besides
// the row of its value it has, for each curve, a parameter unknown and a row that says where that place is.
#pragma once

#include "numeric/equations/curves/parameter_unknown.h"
#include "numeric/equations/edge_equation.h"

namespace rkn {

class curve_contact_equation : public parametrised_edge_equation {
public:
    curve_contact_equation(const equation_site& site, d_node& constraint,
                           equation_form form = equation_form::curve_contact);

    void first_derivatives(linearisation& jacobian) override;
    void weighted_second_derivatives(linearisation& hessian, std::span<const double> weights) override;
    bool converged(std::span<const double> rows, tolerances within) const override;

    void yield_taken_contacts(contact_takeovers& takeovers) override;
    bool removable() const override { return false; }
    void write_back(v_node& variable) override;

    double step_fraction(std::span<double> step) override;
    bool settle_parameters(std::span<const double> step, bool any_direction) override;

    bool parameters_hold() override;
    void attach_parameter_owners() override;
    void retry_parameters() override;
    void refresh_parameters() override;
    bool release_frozen() override;
    bool reload_parameters() override;
    void resolve_degenerate_tangency() override;
    bool take_changed() override;
    void snap_parameters() override;
    void drop_seam_links() override;
    int extra_rows() const override { return ends_tied_ ? 2 : 0; }

protected:
    row_subjects subjects() const override;
    jet formula(row_shapes& shapes, int row) const override;

    // The end whose place the row is about; nothing for the row of the value.
    std::optional<int> contact_of_row(int row) const;
    bool has_value_row() const { return !ends_tied_ && !end_released_; }
    jet contact_condition(row_shapes& shapes, int end) const;
    void add_derivatives_of_row(linearisation& jacobian, int row);

private:
    // Circles are measured by their centres.
    jet signed_distance(row_shapes& shapes) const;
    jet rim_terms(row_shapes& shapes) const;

    bool ends_tied_ = false;    // both places are fixed, at one point: only the tangents have to agree
    bool end_released_ = false; // the place is fixed at a point that is on both ends already
    bool second_end_withdrawn_ = false;
};

} // namespace rkn
