/*
 * Turns the formula of an equation into residuals, gradients and Hessians, and keeps the
 * equation's place in its list, its rows and its columns. The geometry is set up with the order of
 * derivatives that each task needs, and the formula is evaluated over it. Rows and columns must be
 * numbered before the results are used, since residuals and gradients are placed from `first_row`.
 */
#include "numeric/equations/equation.h"

#include "numeric/entries.h"
#include "numeric/equations/curves/parameter_unknown.h"
#include "numeric/equations/moving_shape.h"
#include "numeric/solve/linearisation.h"
#include "partition/counts.h"

#include <algorithm>
#include <limits>

namespace rkn {

double angle_scale() { return current_settings().angle_scale; }
double curvature_scale() { return current_settings().curvature_scale; }

// An equation made straight into the sub-problem's main list starts with rows; in any other list
// it starts deferred. `list` and `state` are initialised before `sub`, so the test must read
// `site.sub`.
constraint_equation::constraint_equation(const equation_site& site, equation_form form, int rows)
    : list(&site.list), state(list == &site.sub.equations ? row_state::numbered : row_state::deferred),
      first_row(0), row_count(rows), sub(site.sub), form_(form) {}

// Defined here because the header only declares `parameter_unknown`, and destroying the owned
// unknowns needs the complete type.
constraint_equation::~constraint_equation() = default;

// With `first_row` 4 and two rows it writes entries 4 and 5, so the span must reach that far.
void constraint_equation::residual(std::span<double> rows) {
    row_shapes shapes(subjects(), derivative_order::none);
    for (int row = 0; row < row_count; ++row) rows[first_row + row] = formula(shapes, row).value();
}

void constraint_equation::first_derivatives(linearisation& jacobian) {
    for (int row = 0; row < row_count; ++row) add_row_gradient(jacobian, row);
}

void constraint_equation::add_row_gradient(linearisation& jacobian, int row) {
    row_shapes shapes(subjects(), derivative_order::first);
    shapes.add_gradient(formula(shapes, row), jacobian, first_row + row);
}

void constraint_equation::second_derivatives(linearisation& hessian, int row) {
    row_shapes shapes(subjects(), derivative_order::second);
    shapes.add_hessian(formula(shapes, row), hessian);
}

void constraint_equation::weighted_second_derivatives(linearisation& hessian,
                                                      std::span<const double> weights) {
    for (int row = 0; row < row_count; ++row) {
        // The weight must be set before the row is added, and that of the last row stays set
        // afterwards.
        hessian.set_weight(weights[first_row + row]);
        second_derivatives(hessian, row);
    }
}

bool constraint_equation::converged(std::span<const double> rows, tolerances within) const {
    return all_within(rows, within.linear);
}

double constraint_equation::error(std::span<const double> rows, int row) const {
    const std::size_t index = static_cast<std::size_t>(first_row + row);
    // A row outside the span counts as infinitely wrong, so it fails every finite tolerance. A
    // negative index becomes huge in the cast and ends the same way.
    return index < rows.size() ? std::abs(rows[index]) : std::numeric_limits<double>::infinity();
}

bool constraint_equation::all_below(std::span<const double> rows, double tolerance) const {
    for (int row = 0; row < row_count; ++row)
        if (!(error(rows, row) < tolerance)) return false;
    return true;
}

bool constraint_equation::all_within(std::span<const double> rows, double tolerance) const {
    for (int row = 0; row < row_count; ++row)
        if (!(error(rows, row) <= tolerance)) return false;
    return true;
}

bool constraint_equation::bind(d_node_base& node) {
    constraint_entry* entry = node.solver_record();
    if (entry) entry->equation = this;
    return entry != nullptr;
}

// The state of the equation changes even if the node has no entry. The equation stays in its list;
// `move_to_end` is a separate step.
void constraint_equation::set_entry_state(d_node_base& node, entry_state entry) {
    if (has_entry(node)) node.solver_record()->state = entry;
    state = entry == entry_state::value_bound ? row_state::value_bound : row_state::deferred;
}

parameter_unknown& constraint_equation::add_unknown(std::unique_ptr<parameter_unknown> unknown) {
    return *unknowns_.emplace_back(std::move(unknown));
}

// Fixed unknowns take no column. From column 7, three unknowns with the second fixed get 7 and 8,
// and the answer is 2.
int constraint_equation::number_unknowns(int first_column) {
    int column = first_column;
    for (const auto& unknown : unknowns_)
        if (!unknown->fixed) unknown->column = column++;
    return column - first_column;
}

void constraint_equation::set_detach_flag(bool detach) {
    for (const auto& unknown : unknowns_) unknown->detach = detach;
    // Also reaches parameters that belong to other equations but are used in these rows.
    for (const row_subject& subject : subjects())
        if (subject.parameter) subject.parameter->detach = detach;
}

// The equation must be in the list that its `list` field names. Splicing relinks the element
// without moving the object, so pointers to it, such as the one in its entry, stay valid.
void move_to_end(constraint_equation& equation, equation_list& list) {
    equation_list& from = *equation.list;
    const auto place =
        std::find_if(from.begin(), from.end(), [&](const auto& e) { return e.get() == &equation; });
    list.splice(list.end(), from, place);
    equation.list = &list;
}

} // namespace rkn
