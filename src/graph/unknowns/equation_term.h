// A term ties an unknown to an equation, or a variable to its dimension. It sits in the unknown's term ring
// and can differentiate the equation, by asking the host or by moving the unknown a little.
#pragma once

#include <optional>

#include "graph/half_edge.h"

namespace rkn {

class d_node_base;
class e_node;
class g_node;
class p_node;

// A number, unless there is an item by which to ask the host.
struct term_coefficient {
    double value = 0.0;
    void* host_item = nullptr;
};

class equation_term : public half_edge {
public:
    equation_term(d_node_base& owner, g_node& unknown, term_coefficient coefficient = {});
    virtual ~equation_term() = default;

    // Null for the tie between a variable and its dimension.
    e_node* equation() const;
    double coefficient() const;
    const term_coefficient& coefficient_source() const { return coefficient_; }

    virtual double value() const;
    // Which component of a geometry the term stands for; nothing for a variable.
    virtual std::optional<int> component() const { return std::nullopt; }
    virtual bool is_angle_component() const { return false; }
    virtual p_node* parameter_node() const { return nullptr; }
    // A good step for differences.
    virtual double step() const;
    // Always moves the unknown. Returns whether the new value makes sense.
    virtual bool shift(double delta);
    std::optional<double> derivative();
    std::optional<double> second_derivative();

protected:
    virtual std::optional<double> host_derivative() const;

private:
    term_coefficient coefficient_;
};

// One coordinate of a geometry.
class component_term final : public equation_term {
public:
    component_term(e_node& equation, g_node& geometry, int component, void* coefficient_item);

    double value() const override;
    std::optional<int> component() const override { return component_; }
    bool is_angle_component() const override;
    double step() const override;
    bool shift(double delta) override;

private:
    int component_;
};

// The variable of a parameter node.
class p_equation_term final : public equation_term {
public:
    p_equation_term(e_node& equation, p_node& parameter, void* coefficient_item);

    p_node* parameter_node() const override { return &parameter_; }
    double step() const override;
    bool shift(double delta) override;

private:
    std::optional<double> host_derivative() const override;

    p_node& parameter_;
};

// ---- Derivatives by the help parameter at one end of a constraint, and mixed ones

std::optional<double> derivative_by_parameter(e_node& equation, half_edge& end);
std::optional<double> second_derivative(equation_term& a, equation_term& b);
std::optional<double> second_derivative(equation_term& term, half_edge& end);
std::optional<double> second_derivative(e_node& equation, half_edge& a, half_edge& b);

} // namespace rkn
