/*
 * Fills the solver rows for radius dimensions and for equations stated by the host, one row per
 * object at first_row. In a host equation the residual and both orders of derivatives share one
 * scaling: row_scale weights the row and term_factor converts a step of a scaled unknown into a
 * change of the term, so they must be changed together. Terms that are not unknowns get no column.
 * An inequality builds on the same row but decides through must_hold whether it applies, with
 * record_state remembering the last answer. write_back carries results to the variables, and the
 * two functions at the end choose the class.
 */
#include "numeric/equations/host_equations.h"

#include "curves/measure/dependence.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"
#include "host/context.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/parameter_unknown.h"
#include "numeric/equations/edge_equation.h"
#include "numeric/equations/equation_makers.h"
#include "numeric/equations/inequality_equation.h"
#include "numeric/equations/moving_shape.h"
#include "numeric/solve/linearisation.h"

#include <utility>

namespace rkn {
namespace {

// Inequality is tested before linearity, so a linear inequality still gets the inequality form.
equation_form form_of(const e_node& node) {
    return node.is_inequality() ? equation_form::inequality
           : node.is_linear()   ? equation_form::linear
                                : equation_form::nonlinear;
}

// How far the term's value moves for a unit step in its unknown.
double term_factor(const equation_term& term) {
    // Unknowns are stored scaled, so the factor is the inverse of the scale. With rotation_scale 2
    // and parameter_scale 4, a unit step moves a variable by 1/8, an angle component by 1/2 and
    // any other component by 1.
    const derivative_record& record = term.node().member->derivatives;
    if (term.node().is_variable()) return 1 / (record.rotation_scale * record.parameter_scale);
    return term.is_angle_component() ? 1 / record.rotation_scale : 1.0;
}

// A term that names no component counts as freedom 0, so it still leads to a column of its member.
int term_freedom(const equation_term& term) { return term.component().value_or(0); }

// Must come before any column lookup: callers dereference the node's member straight after it. A
// term that fails adds nothing to the derivatives, as if it were constant.
bool is_unknown_term(const equation_term& term) {
    const g_node& node = term.node();
    return node.member && node.member->has_unknown(term_freedom(term)) && !is_dependence_first_end(node);
}

// Null covers three cases that callers treat alike: the constraint has no equation, the equation
// has no unknown for this end, or that unknown is fixed.
const parameter_unknown* unknown_at(const half_edge& end) {
    const constraint_equation* equation = equation_of(end.constraint());
    const parameter_unknown* unknown = equation ? equation->unknown_of_edge(end) : nullptr;
    return unknown && !unknown->fixed ? unknown : nullptr;
}

// Ties a measured radius to a target that is constant or a variable. waits_in_pass, removable and
// is_host_dimension all rest on joins_first, so changing that test changes all of them at once.
class radius_equation final : public constraint_equation {
public:
    radius_equation(const equation_site& site, r_node& radius)
        : constraint_equation(site, equation_form::radius, 1), radius_(radius) {
        bind(radius);
    }

    void residual(std::span<double> rows) override { rows[first_row] = radius_.residual(); }
    // The base class handles the geometry through formula(), which leaves the target out. A
    // variable target therefore needs its own column here, with derivative -1 because it is
    // subtracted.
    void first_derivatives(linearisation& jacobian) override {
        constraint_equation::first_derivatives(jacobian);
        add_variable_column(jacobian, first_row, radius_.variable(), -1);
    }
    bool converged(std::span<const double> rows, tolerances within) const override {
        return all_below(rows, within.linear);
    }

    // On demand needs all three conditions: the radius is bounded by an inequality, it has a
    // variable, and that variable has just one relation besides the inequality. Otherwise the
    // value is deferred.
    value_mode admission_mode() const override {
        const bool on_demand = radius_.bounded_by_inequality && radius_.variable() &&
                               radius_.variable()->has_inequality_and_one_relation();
        return on_demand ? value_mode::on_demand : value_mode::deferred;
    }
    // A rigid radius qualifies by itself; one that can be walked through does so only when the
    // option to solve all over rigid is set.
    bool joins_first() const override {
        return radius_.rigid || (current_options().solve_all_over_rigid && radius_.walk_through());
    }
    // A row that does not join first waits in every pass. One that does is let in during the
    // relations pass and waits in the others.
    bool waits_in_pass(admission_pass pass) const override {
        return !joins_first() || pass != admission_pass::relations;
    }
    bool removable() const override { return joins_first(); }
    bool is_host_dimension() const override { return !joins_first(); }
    void bind_value(entry_state entry) override { set_entry_state(radius_, entry); }
    // The variable takes the radius as the geometry now measures it. When nothing can be measured
    // it keeps its old value.
    void write_back(v_node& variable) override {
        if (const std::optional<double> value = radius_.measure()) variable.set_value(*value);
    }
    void mark_over_defined() override { radius_.set_status(node_status::over_defined); }

private:
    row_subjects subjects() const override { return {{{&radius_.node()}}}; }

    // The row but for its constant target.
    jet formula(row_shapes& shapes, int) const override {
        // shapes[0] is the one node listed by subjects(), so the two must agree. Any type other
        // than radius and major_radius is read as the minor radius.
        if (radius_.is(d_type::radius)) return shapes[0].radius();
        return radius_.is(d_type::major_radius) ? shapes[0].major_radius() : shapes[0].minor_radius();
    }

    r_node& radius_;
};

} // namespace

host_equation::host_equation(const equation_site& site, e_node& node)
    : constraint_equation(site, form_of(node), 1), equation(node) {
    bind(node);
}

// Only the first variable with a member sets the scale. Its parameter_scale cancels the one in
// term_factor: with parameter_scale 4 and rotation_scale 2 the product is 4 * 1/8 = 1/2, before
// any angle scale.
double host_equation::row_scale() const {
    const double scale = equation.has_angular_unknown() ? angle_scale() : 1.0;
    for (const equation_term* term : equation.terms)
        if (const g_node& node = term->node(); node.is_variable() && node.member)
            return scale * node.member->derivatives.parameter_scale;
    return scale;
}

void host_equation::residual(std::span<double> rows) { rows[first_row] = row_scale() * equation.residual(); }

// Takes the derivative in the term's own units; both scales are applied here, so callers must not
// apply them first.
void host_equation::add_term_derivative(linearisation& jacobian, const equation_term& term,
                                        double derivative) const {
    add_freedom_derivative(jacobian, first_row, term.node(), term_freedom(term),
                           row_scale() * term_factor(term) * derivative);
}

void host_equation::first_derivatives(linearisation& jacobian) {
    for (equation_term* term : equation.terms) {
        if (!is_unknown_term(*term)) continue;
        // A linear term's derivative is its coefficient. A nonlinear one may have no derivative at
        // the present values and then counts as zero.
        add_term_derivative(jacobian, *term,
                            equation.is_linear() ? term->coefficient() : term->derivative().value_or(0.0));
        const member_record& member = *term->node().member;
        // Limits the unknown in its scaled units. With rotation_scale 2 the limit is pi / 4, which
        // term_factor turns back into a rotation of pi / 8.
        if (equation.is_linear() && term->node().has_orientation())
            jacobian.set_limit(member.column(0), member.derivatives.rotation_scale * pi / 8);
    }
    // Curve parameters that the equation's dimensions depend on are unknowns too. Dividing by the
    // unknown's scale does for them what term_factor does for terms.
    for (half_edge* end : equation.dimension_unknowns)
        if (const parameter_unknown* unknown = unknown_at(*end))
            jacobian.add(first_row, unknown->column,
                         row_scale() * derivative_by_parameter(equation, *end).value_or(0.0) /
                             unknown->scale);
}

// A linear equation has no curvature, so it leaves the Hessian untouched.
void host_equation::second_derivatives(linearisation& hessian, int) {
    if (equation.is_linear()) return;
    const auto column_of = [](const equation_term& term) {
        return term.node().member->column(term_freedom(term));
    };
    const auto add = [&](int a, int b, double factor, std::optional<double> derivative) {
        hessian.add(a, b, row_scale() * factor * derivative.value_or(0.0));
    };
    for (equation_term* a : equation.terms) {
        if (!is_unknown_term(*a)) continue;
        // Running over ordered pairs fills both (a, b) and (b, a), so no mirrored entry is added
        // by hand.
        for (equation_term* b : equation.terms)
            if (is_unknown_term(*b))
                add(column_of(*a), column_of(*b), term_factor(*a) * term_factor(*b),
                    second_derivative(*a, *b));
        for (half_edge* end : equation.dimension_unknowns) {
            const parameter_unknown* place = unknown_at(*end);
            if (!place) continue;
            // A term and a curve parameter meet only once in these loops, so the mixed derivative
            // is entered twice to keep the Hessian symmetric.
            const std::optional<double> mixed = second_derivative(*a, *end);
            add(column_of(*a), place->column, term_factor(*a) / place->scale, mixed);
            add(place->column, column_of(*a), term_factor(*a) / place->scale, mixed);
        }
    }
    // Again all ordered pairs, the diagonal included, so both halves are filled.
    for (half_edge* a : equation.dimension_unknowns)
        for (half_edge* b : equation.dimension_unknowns)
            if (const parameter_unknown* p = unknown_at(*a), *q = unknown_at(*b); p && q)
                add(p->column, q->column, 1 / (p->scale * q->scale), second_derivative(equation, *a, *b));
}

// A linear equation scales its tolerance by its own size, and uses the angular one only when it
// holds nothing but angles. A nonlinear one is held to the plain linear tolerance.
bool host_equation::converged(std::span<const double> rows, tolerances within) const {
    if (!equation.is_linear()) return all_below(rows, within.linear);
    return all_below(rows, equation.scale() * (equation.is_angle_only() ? within.angular : within.linear));
}

value_mode host_equation::admission_mode() const {
    return equation.is_linear() ? value_mode::at_once : value_mode::deferred;
}

// Looks for the variable's term in this equation and solves for it with the rest as they stand.
// The search ends at the first such term, and the variable is unchanged if no single value comes
// out.
void host_equation::write_back(v_node& variable) {
    for (half_edge& term : variable.terms.all()) {
        if (&term.holder() != &equation) continue;
        if (const std::optional<double> value = equation.solve_one_unknown(term)) variable.set_value(*value);
        return;
    }
}

// The equation is always marked, its terms only when they are members of this sub-problem.
void host_equation::mark_over_defined() {
    equation.set_status(node_status::over_defined);
    for (const equation_term* term : equation.terms) {
        if (!subproblem_has_member(sub, term->node())) continue;
        term->node().set_status(node_status::over_defined);
        const v_node* variable = node_cast<v_node>(term->node());
        const r_node* radius =
            variable && variable->dimension() ? variable->dimension()->as_r_node() : nullptr;
        // A variable that drives a radius passes the status on to the set containing that radius,
        // provided its link is attached.
        if (radius && variable->link->is_attached())
            radius->node().containing_set_or_self().set_status(node_status::over_defined);
    }
}

// Compares roots, so a node merged with one of the terms counts as touched. A linear equation
// answers false for any node.
bool host_equation::touches_node(const g_node& node) const {
    return !equation.is_linear() &&
           any_of(equation.terms, [&](const equation_term* term) { return same_root(term->node(), node); });
}

inequality_equation::inequality_equation(const equation_site& site, inequality_node& node)
    : host_equation(site, node), inequality_(node) {}

// A bound must be passed by more than the tolerance. With a maximum of 10 and a tolerance of 0.01,
// 10.005 is let through and 10.02 is enforced; forced skips the test.
bool inequality_equation::must_hold() const {
    if (forced) return true;
    const double value = inequality_.constrained_value();
    return (inequality_.has_maximum && value > inequality_.maximum() + inequality_.tolerance) ||
           (inequality_.has_minimum && value < inequality_.minimum() - inequality_.tolerance);
}

// Call once per check, since the count is of consecutive changes: one unchanged answer resets it
// to zero. The eleventh change in a row makes oscillates() true unless the row is forced.
bool inequality_equation::record_state(bool enforced) {
    const bool changed = std::exchange(enforced_, enforced) != enforced;
    flips_ = changed ? flips_ + 1 : 0;
    return changed;
}

// Both fields are null unless the first term is a variable with an inequality and one relation.
inequality_equation::partner_equation inequality_equation::partner() const {
    v_node* variable = node_cast<v_node>(inequality_.terms[0]->node());
    if (!variable || !variable->has_inequality_and_one_relation()) return {};
    for (half_edge& term : variable->terms.all()) {
        // The inequality is itself among the variable's terms and must be passed over, as are
        // holders without an equation and curve contacts.
        constraint_equation* other = &term.holder() == &inequality_ ? nullptr : equation_of(term.holder());
        if (other && other->form() != equation_form::curve_contact) return {other, variable};
    }
    return {};
}

void inequality_equation::first_derivatives(linearisation& jacobian) {
    const equation_term& term = *inequality_.terms[0];
    // A zero sign is replaced by 1, since a zero derivative would leave the row without a
    // direction in which to move the value.
    const double sign = inequality_.violation_sign(term.value());
    if (is_unknown_term(term)) add_term_derivative(jacobian, term, sign == 0 ? 1.0 : sign);
}

// Asks the inequality itself instead of reading the rows: it must be satisfied and its residual
// strictly below its own tolerance.
bool inequality_equation::converged(std::span<const double>, tolerances) const {
    return inequality_.check_satisfied() && std::abs(inequality_.residual()) < inequality_.tolerance;
}

void inequality_equation::mark_over_defined() {
    inequality_.set_status(node_status::over_defined);
    inequality_.terms[0]->node().set_status(node_status::over_defined);
}

constraint_equation* add_radius_equation(const equation_site& site, r_node& radius) {
    return add_equation<radius_equation>(site, radius);
}

// An inequality without terms gets null, because the methods of inequality_equation read terms[0]
// unchecked. Callers must allow for that. The cast relies on the is_inequality test above it.
constraint_equation* add_host_equation(const equation_site& site, e_node& equation) {
    if (!equation.is_inequality()) return add_equation<host_equation>(site, equation);
    return equation.terms.empty()
               ? nullptr
               : add_equation<inequality_equation>(site, static_cast<inequality_node&>(equation));
}

} // namespace rkn
