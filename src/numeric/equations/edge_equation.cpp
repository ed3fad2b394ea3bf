/*
 * Gives equations of two-ended constraints their shared behaviour: when they are admitted, how
 * they are marked and written back, and which columns their value adds to the Jacobian.
 * Construction ties the equation to its constraint's entry and brings dependent curves at the ends
 * up to date. Equations that also own curve parameters keep them in the order of the ends, so one
 * index picks the end, its half edge and its unknown. For these a step is trimmed, then applied,
 * and the new parameters are passed to the constraint's side record.
 */
#include "numeric/equations/edge_equation.h"

#include "curves/measure/dependence.h"
#include "graph/unknowns/v_node.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/parameter_unknown.h"
#include "numeric/equations/moving_shape.h"
#include "numeric/solve/system.h"
#include "partition/chirality.h"
#include "resolution/proxy/internal_unknown.h"

namespace rkn {
namespace {

constexpr which_end ends[] = {which_end::first, which_end::second};

} // namespace

// The passes overlap: a parallel constraint without a value link answers true for `relations` and
// again for `incidences`. A constraint with a value link is kept out of `incidences`, and the
// default case, `shared_values`, takes it.
bool belongs_to_pass(d_node& constraint, admission_pass pass) {
    switch (pass) {
    case admission_pass::relations:
        return constraint.is(d_type::parallel) || constraint.is(d_type::symmetry_member) ||
               constraint.bundle || constraint.is(d_type::concentric);
    case admission_pass::structures:
        return constraint.structure() || constraint.is(d_type::perpendicular) ||
               constraint.configuration() >= 2;
    case admission_pass::incidences: return !constraint.is(d_type::tangent) && !constraint.value_link();
    case admission_pass::tangencies: return constraint.is(d_type::tangent);
    default: return constraint.value_link() != nullptr;
    }
}

void mark_constraint_over_defined(d_node& constraint) {
    constraint.first().set_status(node_status::over_defined);
    constraint.second().set_status(node_status::over_defined);
    constraint.set_status(node_status::over_defined);
}

// Only `end` is followed to the root of its offsets. `node` is merely taken to its original, so a
// node that is still an offset of something else does not match.
bool same_root(const g_node& end, const g_node& node) {
    return &end.offset_root_node().original_node() == &node.original_node();
}

// A null variable adds nothing. For a distance-like variable recorded as negative, a slope of -1
// by the value becomes +1 by the variable.
void add_variable_column(linearisation& jacobian, int row, const v_node* variable, double slope) {
    if (!variable) return;
    const bool negated = variable->is_distance_like() && variable->record().negative;
    add_freedom_derivative(jacobian, row, *variable, 0, negated ? -slope : slope);
}

parameter_unknown* find_shared_unknown(const subproblem& sub, const half_edge& end,
                                       const constraint_equation* asking) {
    // The constraint's own equation is asked first, through its entry, so it is found even if it
    // is not in `sub.equations`. The asking equation is left out both here and in the scan, or it
    // would be handed its own unknown.
    if (const constraint_equation* own = equation_of(end.constraint()); own && own != asking)
        if (parameter_unknown* unknown = own->unknown_of_edge(end)) return unknown;
    for (const auto& other : sub.equations)
        if (parameter_unknown* unknown = other.get() == asking ? nullptr : other->unknown_of_edge(end))
            return unknown;
    return nullptr;
}

edge_equation::edge_equation(const equation_site& site, equation_form form, d_node& constraint, int rows)
    : constraint_equation(site, form, rows), edge(constraint) {
    bind(edge);
    // The geometry of a dependent curve has to be current before rows are measured on it. The mark
    // in the site is shared by the whole assembly.
    for (const half_edge* end : ends_of(edge))
        if (is_moving_member(end->node()) && is_dependence_first_end(end->node()))
            subproblem_member_update(end->node(), false, site.refreshed_curves);
}

// Rows of an angular constraint are lengths as well, and `within.angular` is given as a length, so
// both kinds compare directly.
bool edge_equation::converged(std::span<const double> rows, tolerances within) const {
    return all_within(rows, edge.is_angular() ? within.angular : within.linear);
}

double edge_equation::scale() const {
    return distance(edge.first().geometry().generic_point(), edge.second().geometry().generic_point());
}

value_mode edge_equation::admission_mode() const {
    if (!edge.is_dimension() || edge.value_link()) return value_mode::at_once;
    // Tested before the bound: a variable with an inequality and one relation makes the value wait
    // for demand even if the constraint is also bounded by an inequality.
    if (edge.variable() && edge.variable()->has_inequality_and_one_relation()) return value_mode::on_demand;
    return edge.bounded_by_inequality ? value_mode::at_once : value_mode::deferred;
}

bool edge_equation::joins_first() const {
    return !edge.is_dimension() || edge.value_link() || edge.rigid || solve_all_over_rigid_applies(edge);
}

// The qualified call ignores overrides of `joins_first` in derived classes. A dimension that does
// not join first waits in every pass, whatever its type.
bool edge_equation::waits_in_pass(admission_pass pass) const {
    return !edge_equation::joins_first() || !belongs_to_pass(edge, pass);
}

// Can never be true together with `is_host_dimension`, as the two need opposite answers from
// `joins_first`.
bool edge_equation::removable() const {
    if (edge.is(d_type::parallel) || edge.first().fixed_level() == fixed_state::frozen ||
        edge.second().fixed_level() == fixed_state::frozen)
        return false;
    return edge_equation::joins_first();
}

bool edge_equation::is_host_dimension() const {
    return edge.is_dimension() && !edge_equation::joins_first() &&
           edge.first().fixed_level() != fixed_state::frozen &&
           edge.second().fixed_level() != fixed_state::frozen;
}

// If the constraint cannot be measured, the variable keeps its value.
void edge_equation::write_back(v_node& variable) {
    if (const std::optional<double> value = edge.measure()) variable.set_value(*value);
}

void edge_equation::update_chirality() { update_dimension_chirality(edge); }

void edge_equation::store_parameters() {
    if (is_shared_distance(edge)) write_bound_owner_values(*edge.shared_unknown());
}

void edge_equation::mark_over_defined() {
    mark_constraint_over_defined(edge);
    internal_unknown* shared = edge.value_link() ? edge.shared_unknown() : nullptr;
    // A shared unknown that belongs to another sub-problem is left unmarked.
    if (shared && subproblem_has_member(sub, *shared)) shared->set_status(node_status::over_defined);
}

bool edge_equation::touches_node(const g_node& node) const {
    return same_root(edge.first(), node) || same_root(edge.second(), node);
}

std::optional<double> edge_equation::shared_distance() const {
    return is_shared_distance(edge) ? std::optional(edge.shared_unknown()->value) : std::nullopt;
}

// The two columns are independent, and a value that is neither a variable nor shared adds none.
// `row` counts within this equation; `first_row` is added here.
void edge_equation::add_value_columns(linearisation& jacobian, int row, double slope) const {
    add_variable_column(jacobian, first_row + row, edge.variable(), slope);
    if (is_shared_distance(edge))
        add_freedom_derivative(jacobian, first_row + row, *edge.shared_unknown(), 0, slope);
}

// Relies on unknown `i` having been added for end `i`. With a single unknown, the second end
// answers null.
parameter_unknown* parametrised_edge_equation::unknown_of_edge(const half_edge& end) const {
    for (int i = 0; i < end_count(); ++i)
        if (ends_of(edge)[i] == &end) return &at(i);
    return nullptr;
}

// Compares addresses with the offset root, so the caller must pass the root itself; an offset of
// it finds nothing.
parameter_unknown* parametrised_edge_equation::unknown_of_node(const g_node& node) const {
    for (int i = 0; i < end_count(); ++i)
        if (&at(i).node.offset_root_node() == &node) return &at(i);
    return nullptr;
}

void parametrised_edge_equation::limit_step(std::span<double> step) {
    for (int i = 0; i < end_count(); ++i) at(i).trim_step(step);
}

void parametrised_edge_equation::apply_step(std::span<const double> step) {
    for (int i = 0; i < end_count(); ++i) {
        // The parameter must advance first, because `tell_dimension` passes on the value of `t` as
        // it then stands.
        at(i).advance(step);
        if (at(i).curve.is_curve()) tell_dimension(i);
    }
}

void parametrised_edge_equation::store_parameters() {
    edge_equation::store_parameters();
    for (int i = 0; i < end_count(); ++i)
        if (at(i).has_column()) tell_dimension(i);
}

// Unknowns without a column were not solved for, so nothing is committed for them. A one-sided
// constraint is addressed by end, any other by curve; `tell_dimension` has to make the same
// choice, so that value and commit reach the same place.
void parametrised_edge_equation::notify_parameters() {
    for (int i = 0; i < end_count(); ++i) {
        if (!at(i).has_column()) continue;
        if (sides().is_one_sided())
            sides().commit_position_of_end(ends[i], true);
        else
            sides().commit_position_on(at(i).curve, true);
    }
}

void parametrised_edge_equation::tell_dimension(int end) const {
    if (sides().is_one_sided())
        sides().set_help_parameter_increment_of_end(ends[end], at(end).t);
    else
        sides().set_help_parameter_increment_on(at(end).curve, at(end).t);
}

} // namespace rkn
