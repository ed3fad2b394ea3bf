// The place of a constraint on a curve is fixed, is the value of a variable, or equals that of others.
#include "curves/measure/curve_parameters.h"
#include "curves/measure/dependence.h"
#include "curves/measure/help_positions.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/v_node.h"
#include "kinds/splines/spline_node.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/parameter_unknown.h"
#include "numeric/equations/edge_equation.h"
#include "numeric/equations/equation_makers.h"
#include "numeric/equations/moving_shape.h"
#include "numeric/solve/linearisation.h"
#include "resolution/proxy/internal_unknown.h"

namespace rkn {
namespace {

// Makes the equation that holds a constraint's place on a curve to a reference value, once the
// p-node that describes the place is found on the constraint or among those of its curves. The
// common base computes the row as place minus reference and adds the column of the reference. One
// kind reads the place from an interpolation condition and has no column for it; the other works
// through a parameter unknown, borrowed or its own. That unknown has to be acquired before rows or
// derivatives are asked for.
p_node* parameter_of(const d_node& edge) {
    if (edge.valued_p_node()) return edge.valued_p_node();
    if (edge.edge_p_node()) return edge.edge_p_node();
    for (const g_node* curve : {&edge.first(), &edge.first().original_node(), edge.end_1()})
        for (p_node& parameter : curve->p_nodes())
            if (parameter.own_constraint() == &edge) return &parameter;
    return nullptr;
}

// The unknown that the parameter is to equal; none for a fixed one.
const g_node* reference_unknown(const d_node& edge, const p_node& parameter) {
    // A value link wins over a p-node edge, in the same order as in reference(), so that the
    // column belongs to the value that the row uses.
    if (edge.value_link()) return edge.shared_unknown();
    return edge.edge_p_node() ? parameter.variable : nullptr;
}

// A shared parameter that one of its nodes fixes takes no step, and so changes no row.
bool takes_steps(const g_node& unknown) {
    const internal_unknown_chain* chain = node_cast<internal_unknown_chain>(unknown);
    return !chain || !chain->fixed_parameter;
}

class parameter_equation : public edge_equation {
public:
    void residual(std::span<double> rows) override {
        const internal_geometry& curve = edge.first().geometry();
        double difference = curve.gapless_parameter(place()) - curve.gapless_parameter(reference());
        if (const curve_range range = curve.parameter_range(); !range.bounded)
            difference = std::remainder(difference, range.width());
        rows[first_row] = difference * row_scale();
    }

    void first_derivatives(linearisation& jacobian) override {
        const g_node* unknown = reference_unknown(edge, parameter);
        if (unknown && unknown->member && takes_steps(*unknown))
            add_freedom_derivative(jacobian, first_row, *unknown, 0,
                                   -row_scale() / unknown->member->derivatives.parameter_scale);
    }

    bool converged(std::span<const double> rows, tolerances within) const override {
        return all_below(rows, within.linear);
    }

protected:
    parameter_equation(const equation_site& site, equation_form form, d_node& constraint, p_node& node)
        : edge_equation(site, form, constraint, 1), parameter(node) {}

    virtual double place() const = 0;
    double row_scale() const { return edge.first().member->derivatives.parameter_scale; }

    p_node& parameter;

private:
    double reference() const {
        if (edge.value_link()) return edge.shared_unknown()->value;
        if (edge.edge_p_node() && parameter.variable) return parameter.variable->value();
        const position_record& position = parameter.position();
        // A place held at a limit follows the present end of the range: stored as 5.0 at the upper
        // limit, it is read as 5.2 once the curve reaches that far.
        if (!sub.use_extra_entries || position.limit() == limit_reached::none) return position.parameter();
        const curve_range range = position.geometry()->parameter_limits();
        return position.limit() == limit_reached::upper ? range.upper : range.lower;
    }
};

// The place is that of an interpolation point, which the spline itself decides.
class condition_parameter_equation final : public parameter_equation {
public:
    condition_parameter_equation(const equation_site& site, d_node& constraint, p_node& node,
                                 const interpolation_condition& condition)
        : parameter_equation(site, equation_form::condition_parameter, constraint, node),
          condition_(condition) {}

private:
    // Read afresh for every residual, so a new fit of the spline shows up in the row at once.
    double place() const override { return condition_.parameter; }

    const interpolation_condition& condition_;
};

class contact_parameter_equation final : public parameter_equation {
public:
    contact_parameter_equation(const equation_site& site, d_node& constraint, p_node& node)
        : parameter_equation(site, form_of(constraint), constraint, node) {}

    // An unknown that another equation already has for the referenced end is preferred, so that
    // both act on one place. Failing that, one is made in two cases only. False means that there
    // is no contact, and the row must not be evaluated.
    bool acquire_unknowns() override {
        contact_ = find_shared_unknown(sub, *parameter.referenced, this);
        if (contact_) return true;
        if (is_at_driver()) {
            const double t =
                measure_distance_entry(edge.first().geometry(), &measured(), edge.second().geometry()).t;
            contact_ = &add_unknown(std::make_unique<parameter_unknown>(edge.first(), t));
            // The driving point decides this place, so it is measured and not solved for; being
            // fixed, it gets no column.
            contact_->fixed = true;
        } else if (is_on_resolved_curve_length()) {
            // The length is resolved already, so the stored parameter is the starting value, and
            // this one is free to move.
            contact_ = &add_unknown(std::make_unique<parameter_unknown>(edge.first(), parameter.parameter()));
        }
        return contact_ != nullptr;
    }

    void first_derivatives(linearisation& jacobian) override {
        if (!contact_->fixed) jacobian.add(first_row, contact_->column, row_scale() / contact_->scale);
        parameter_equation::first_derivatives(jacobian);
    }

    void apply_step(std::span<const double> step) override {
        // A borrowed unknown is left alone here, since advancing it as well as its owner does
        // would apply the step twice.
        for (const auto& own : own_unknowns()) own->advance(step);
    }

    // The place of a point that drives the curve moves with the curve's shape.
    void refresh_parameter() override {
        // Borrowed unknowns and those that the solver moves are not overwritten by a measurement.
        if (own_unknowns().empty() || !contact_->fixed || measured().is_one_sided()) return;
        const found_parameter found =
            measure_fallback(contact_->curve, &measured(), edge.second().geometry());
        // Without a result the last place is kept, both in the unknown and in the record.
        if (!found.found) return;
        contact_->t = found.t;
        store_found_parameter(contact_->curve, &measured(), found.t);
    }

    parameter_unknown* unknown_of_edge(const half_edge& end) const override {
        return &end == parameter.referenced ? contact_ : nullptr;
    }
    parameter_unknown* unknown_of_node(const g_node& node) const override {
        return &edge.first().offset_root_node() == &node ? contact_ : nullptr;
    }

    bool joins_first() const override { return form() != equation_form::variable_parameter; }
    // A parameter tied to a variable waits in every pass; the others are taken with the relations.
    bool waits_in_pass(admission_pass pass) const override {
        return !joins_first() || pass != admission_pass::relations;
    }
    bool removable() const override {
        return form() == equation_form::held_parameter && edge_equation::removable();
    }
    void write_back(v_node&) override {}
    // A shared parameter counts as touching the curve only when its point drives that curve. The
    // dependence equation picks the rows it measures by this answer, so it decides whether they
    // get difference columns.
    bool touches_node(const g_node& node) const override {
        if (form() != equation_form::shared_parameter) return edge_equation::touches_node(node);
        return same_cluster(node.original_node(), edge.first().original_node()) && is_at_driver();
    }

private:
    // The tests follow the order in reference(), which keeps the form and the reference value in
    // step.
    static equation_form form_of(const d_node& constraint) {
        if (constraint.value_link()) return equation_form::shared_parameter;
        return constraint.edge_p_node() ? equation_form::variable_parameter : equation_form::held_parameter;
    }

    double place() const override { return contact_->t; }
    dimension_data& measured() const { return parameter.constraint().sign_record(); }

    bool is_at_driver() const {
        return form() == equation_form::shared_parameter &&
               driven_by_cluster_of(edge.first(), &edge.second());
    }

    // Each test guards the next: the length node is looked up only on an attached curve length and
    // dereferenced only when present.
    bool is_on_resolved_curve_length() const {
        const d_node& length = parameter.constraint();
        return length.is(d_type::curve_length) && length.is_attached() && length.curve_length_node() &&
               length.curve_length_node()->is_resolved();
    }

    // Null until acquire_unknowns succeeds. It may point to an unknown of another equation, so it
    // does not imply ownership.
    parameter_unknown* contact_ = nullptr;
};

const interpolation_condition* condition_through(const g_node& curve, const g_node& point) {
    // This has to come first, because the result of the cast below is dereferenced without a test.
    if (!is_interpolation_driven(curve)) return nullptr;
    for (const interpolation_condition* condition : node_cast<spline_g_node>(curve)->conditions())
        if (condition->geometry() && same_cluster(*condition->geometry(), point)) return condition;
    return nullptr;
}

} // namespace

constraint_equation* add_parameter_equation(const equation_site& site, d_node& edge) {
    p_node* parameter = parameter_of(edge);
    if (!parameter) return nullptr;
    // A constraint with a p-node edge skips the search and gets the contact equation, even if its
    // point is an interpolation point of the curve.
    const bool at_condition = !edge.edge_p_node();
    if (const interpolation_condition* condition =
            at_condition ? condition_through(edge.first(), edge.second()) : nullptr)
        return add_equation<condition_parameter_equation>(site, edge, *parameter, *condition);
    return add_equation<contact_parameter_equation>(site, edge, *parameter);
}

} // namespace rkn
