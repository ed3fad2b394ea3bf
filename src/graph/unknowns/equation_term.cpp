/*
 * Gives each term of an equation its value, its coefficient and its derivatives. A derivative
 * comes from the host where it can give one, and otherwise from moving the unknown, evaluating the
 * equation again and moving it back. These differences work on the live model, so each shift has
 * to be matched by its opposite before anything else reads it. Variables, coordinates of geometry
 * and curve parameters differ in how they step and shift, and the difference routines are shared
 * between them.
 */
#include "graph/unknowns/equation_term.h"

#include "geometry/relations/steps.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/v_node.h"
#include "host/frustum_calls.h"
#include "numeric/member_record.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

using maybe = std::optional<double>;

// Never below the root of the resolution, even for a zero or negative value. A resolution of 1e-8
// gives 1e-4 for values up to 1, and 5e-3 for a value of 50.
double step_for(double value, double resolution) { return std::sqrt(resolution) * std::max(1.0, value); }

v_node& variable_of(const equation_term& term) { return static_cast<v_node&>(term.node()); }

// A central difference of f by the term's unknown, or a one-sided one where a side cannot be evaluated. A
// difference below `noise` is none.
template <class Function>
maybe difference(equation_term& term, double h, double noise, Function f) {
    // The unknown goes to +h, then to -h, then back to where it began. This relies on shift()
    // moving the unknown even when it returns false, which means merely that the equation is not
    // to be evaluated there.
    const maybe above = term.shift(h) ? f() : std::nullopt;
    const maybe below = term.shift(-2 * h) ? f() : std::nullopt;
    term.shift(h);
    // For f = x * x at x = 3 with h = 0.1 this is (9.61 - 8.41) / 0.2 = 6. With only the upper
    // side it would be (9.61 - 9) / 0.1 = 6.1, which is why both sides are preferred.
    if (above && below) return std::abs(*above - *below) < noise ? 0.0 : (*above - *below) / (2 * h);
    const maybe here = above || below ? f() : std::nullopt;
    if (!here) return std::nullopt;
    return above ? (*above - *here) / h : (*here - *below) / h;
}

// The help parameter at one end of a constraint, as an unknown of an equation.
class parameter_unknown_of {
public:
    parameter_unknown_of(e_node& equation, half_edge& end) : equation_(equation), end_(end) {}

    double step() const { return step_for(value(), end_.node().geometry().parameter_resolution()); }
    void shift(double delta) const {
        if (help_position* help = help_for_end(end_)) help->move_to(value() + delta);
    }
    maybe derivative() const {
        double h = step();
        const maybe here = equation_.value();
        maybe there = shifted(h);
        // Tries the other side when the first cannot be evaluated. `h` itself turns negative, so
        // the quotient below keeps the right sign.
        if (!there) there = shifted(h = -h);
        return here && there ? maybe((*there - *here) / h) : std::nullopt;
    }

private:
    double value() const { return help_parameter_for_end(end_).value_or(0.0); }
    maybe shifted(double h) const {
        shift(h);
        const maybe result = equation_.value();
        shift(-h);
        return result;
    }

    e_node& equation_;
    half_edge& end_;
};

// The forward difference, by `moved`, of the derivative by `other`.
template <class Moved, class Other>
maybe rate_of_derivative(Moved& moved, double h, Other& other) {
    moved.shift(h);
    const maybe there = other.derivative();
    // Moved back before the second derivative is taken, so that one belongs to the starting
    // position.
    moved.shift(-h);
    const maybe here = other.derivative();
    return here && there ? maybe((*there - *here) / h) : std::nullopt;
}

maybe mean(maybe a, maybe b) { return a && b ? maybe((*a + *b) / 2) : std::nullopt; }

template <class A, class B>
maybe mixed_derivative(A& a, B& b) {
    // Each order of differentiation is a one-sided difference with its own error, so the two are
    // averaged. If either fails there is no result.
    const maybe by_b = rate_of_derivative(b, b.step(), a);
    return mean(by_b, rate_of_derivative(a, a.step(), b));
}

} // namespace

equation_term::equation_term(d_node_base& owner, g_node& unknown, term_coefficient coefficient)
    : half_edge(owner, unknown.terms), coefficient_(coefficient) {}

e_node* equation_term::equation() const { return holder().as_e_node(); }

double equation_term::coefficient() const {
    if (!coefficient_.host_item) return coefficient_.value;
    return frustum_equation_coefficient_value(holder().application_pointer(), node().application_pointer(),
                                              coefficient_.host_item);
}

double equation_term::value() const { return variable_of(*this).value(); }

double equation_term::step() const {
    d_node_base* dimension = variable_of(*this).dimension();
    // A variable without a dimension is stepped like an angle.
    return step_for(std::abs(value()),
                    dimension && !is_angular_d_node(*dimension) ? res_linear() : res_angular());
}

bool equation_term::shift(double delta) {
    variable_of(*this).set_value(value() + delta);
    return true;
}

maybe equation_term::host_derivative() const {
    // Geometry, internal nodes and equations unknown to the host give nothing here, which sends
    // derivative() to the numeric difference.
    if (!node().is_variable() || node().is_internal() || !holder().application_pointer()) return std::nullopt;
    return frustum_equation_derivative_value(holder().application_pointer(), node().application_pointer(),
                                             coefficient_.host_item);
}

maybe equation_term::derivative() {
    if (const maybe given = host_derivative()) return given;
    const double noise = equation()->has_angular_unknown() ? res_zero : length_tolerance();
    return difference(*this, step(), noise, [&] { return equation()->value(); });
}

maybe equation_term::second_derivative() {
    // The function differenced may itself be a difference made with step(), so the outer step is
    // ten times wider to keep its noise from swamping the result.
    return difference(*this, 10 * step(), length_tolerance(), [&] { return derivative(); });
}

// ---- A coordinate of a geometry

component_term::component_term(e_node& equation, g_node& geometry, int component, void* coefficient_item)
    : equation_term(equation, geometry, {.host_item = coefficient_item}), component_(component) {}

bool component_term::is_angle_component() const {
    // Component 1 is the angle of a line, and component 2 that of any oriented kind. For other
    // kinds component 2 is a radius, so value() and shift() have to ask this first.
    return node().is_line() ? component_ == 1 : component_ == 2 && is_oriented(node().kind());
}

double component_term::value() const {
    const internal_geometry& g = node().geometry();
    if (is_angle_component()) return positive_angle_of(g.generic_direction());
    // For a line of unit direction, its signed distance from the origin.
    if (g.is_line()) return cross(-g.line_point(), g.line_direction());
    switch (component_) {
    case 0: return g.generic_point().x;
    case 1: return g.generic_point().y;
    case 2: return g.circle_radius();
    case 3: return g.ellipse_major_radius();
    default: return g.ellipse_minor_radius();
    }
}

double component_term::step() const { return step_for(value(), res_zero); }

bool component_term::shift(double delta) {
    const bool is_radius = component_ >= 2 && !is_angle_component();
    // Judged before the step, because value() reads the geometry that the step is about to change.
    // A radius that would fall below the linear resolution is still applied, and reported as
    // false.
    const bool sensible = !is_radius || value() + delta >= res_linear();
    freedom_values increments{};
    increments[static_cast<std::size_t>(component_)] = delta;

    internal_geometry& g = node().geometry();
    derivative_record own_frame(&g);
    own_frame.origin = g.generic_point();
    // A node with a member record is stepped in that record's frame; any other is stepped about
    // its own generic point, in a frame that lasts for this call.
    derivative_record& frame = node().member ? node().member->derivatives : own_frame;
    apply_unknown_step(g, frame.origin, frame.rotation_scale,
                       std::span(increments).first(static_cast<std::size_t>(node().freedom_count)));
    return sensible;
}

// ---- A curve parameter

p_equation_term::p_equation_term(e_node& equation, p_node& parameter, void* coefficient_item)
    : equation_term(equation, *parameter.variable, {.host_item = coefficient_item}), parameter_(parameter) {}

double p_equation_term::step() const {
    return step_for(std::abs(value()), parameter_.curve().geometry().parameter_resolution());
}

// The parameter moves even past the curve's limits. The false result makes a difference drop that
// side and use the other.
bool p_equation_term::shift(double delta) {
    equation_term::shift(delta);
    const curve_range limits = parameter_.curve().geometry().parameter_limits();
    return !limits.bounded || (limits.lower <= value() && value() <= limits.upper);
}

maybe p_equation_term::host_derivative() const {
    if (!node().application_pointer() || !parameter_.curve().geometry().is_parametric_or_extended())
        return std::nullopt;
    return frustum_equation_p_node_derivative_value(
        holder().application_pointer(), node().application_pointer(), coefficient_source().host_item);
}

// ---- Help parameters, and mixed derivatives

maybe derivative_by_parameter(e_node& equation, half_edge& end) {
    return parameter_unknown_of(equation, end).derivative();
}

// Of two terms, the change of each one's derivative by the other.
maybe second_derivative(equation_term& a, equation_term& b) {
    return &a == &b ? a.second_derivative() : mixed_derivative(a, b);
}

maybe second_derivative(equation_term& term, half_edge& end) {
    parameter_unknown_of parameter(*term.equation(), end);
    return mixed_derivative(parameter, term);
}

maybe second_derivative(e_node& equation, half_edge& a, half_edge& b) {
    parameter_unknown_of first(equation, a), second(equation, b);
    // For one and the same end the derivative already steps the parameter by itself, so the outer
    // step is doubled. Sameness goes by the half-edge, not by its value.
    return &a == &b ? rate_of_derivative(first, 2 * first.step(), first) : mixed_derivative(first, second);
}

} // namespace rkn
