// What the equations of constraints between two nodes have in common.
#pragma once

#include "graph/constraints/d_node.h"
#include "numeric/equations/equation.h"

namespace rkn {

class edge_equation : public constraint_equation {
public:
    d_node* constraint() const override { return &edge; }

    bool converged(std::span<const double> rows, tolerances within) const override;
    double scale() const override;

    value_mode admission_mode() const override;
    bool joins_first() const override;
    bool waits_in_pass(admission_pass pass) const override;
    bool removable() const override;
    bool is_host_dimension() const override;
    void bind_value(entry_state entry) override { set_entry_state(edge, entry); }
    void write_back(v_node& variable) override;

    void update_chirality() override;
    void store_parameters() override;
    void mark_over_defined() override;
    bool touches_node(const g_node& node) const override;

protected:
    edge_equation(const equation_site& site, equation_form form, d_node& constraint, int rows);

    row_subjects subjects() const override { return {{{&edge.first()}, {&edge.second()}}}; }

    dimension_data& sides() const { return edge.sign_record(); }
    // -1 when the constraint keeps the side with that code, else 1.
    double side_sign(unsigned negative_code) const {
        return sides().current_sign().value == negative_code ? -1 : 1;
    }
    // The value of the unknown that it shares with other distances.
    std::optional<double> shared_distance() const;
    // For a value that is a variable or a shared unknown; `slope` is the row's derivative by that value.
    void add_value_columns(linearisation& jacobian, int row, double slope) const;

    d_node& edge;
};

// Equations that own the curve parameters at the ends of their constraint.
class parametrised_edge_equation : public edge_equation {
public:
    parameter_unknown* unknown_of_edge(const half_edge& end) const override;
    parameter_unknown* unknown_of_node(const g_node& node) const override;
    void limit_step(std::span<double> step) override;
    void apply_step(std::span<const double> step) override;
    void store_parameters() override;
    void notify_parameters() override;

protected:
    using edge_equation::edge_equation;

    int end_count() const { return static_cast<int>(own_unknowns().size()); }
    parameter_unknown& at(int end) const { return *own_unknowns()[end]; }

private:
    void tell_dimension(int end) const;
};

bool belongs_to_pass(d_node& constraint, admission_pass pass);
// On the constraint and its two ends.
void mark_constraint_over_defined(d_node& constraint);
bool same_root(const g_node& end, const g_node& node);
void add_variable_column(linearisation& jacobian, int row, const v_node* variable, double slope);

// The unknown of another equation for the place at one end of a constraint.
parameter_unknown* find_shared_unknown(const subproblem& sub, const half_edge& end,
                                       const constraint_equation* asking);

} // namespace rkn
