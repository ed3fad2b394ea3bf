// The row of an equation that the host has stated between variables and components of geometry.
#pragma once

#include "numeric/equations/equation.h"

namespace rkn {

class e_node;
class equation_term;

class host_equation : public constraint_equation {
public:
    host_equation(const equation_site& site, e_node& node);

    void residual(std::span<double> rows) override;
    void first_derivatives(linearisation& jacobian) override;
    void second_derivatives(linearisation& hessian, int row) override;
    bool converged(std::span<const double> rows, tolerances within) const override;
    value_mode admission_mode() const override;
    void write_back(v_node& variable) override;
    void mark_over_defined() override;
    bool touches_node(const g_node& node) const override;

protected:
    // Adds the equation's derivative by the term's value.
    void add_term_derivative(linearisation& jacobian, const equation_term& term, double derivative) const;

    e_node& equation;

private:
    double row_scale() const;
};

} // namespace rkn
