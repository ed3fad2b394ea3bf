// The interpolation conditions and the control points of a spline, and the length of any curve.
#include "foundation/scoped_value.h"
#include "geometry/curved/spline_geometry.h"
#include "geometry/relations/curve_length.h"
#include "graph/unknowns/v_node.h"
#include "kinds/splines/fitting/condition_term.h"
#include "kinds/splines/spline_node.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/parameter_unknown.h"
#include "numeric/equations/edge_equation.h"
#include "numeric/equations/equation_makers.h"
#include "numeric/equations/moving_shape.h"
#include "numeric/solve/linearisation.h"

#include <limits>

namespace rkn {
namespace {

// One row of the table that turns a constraint type into its equation. `derivative` is the order
// of the curve derivative that is measured; `axis` stays -1 for kinds that have both components or
// a scalar value.
struct condition_kind {
    d_type type;
    equation_form form;
    term_kind term;
    int derivative = 1;
    int axis = -1; // of a single component
};

constexpr condition_kind condition_kinds[] = {
    {d_type::first_derivative, equation_form::spline_first_derivative, term_kind::first_derivative},
    {d_type::second_derivative, equation_form::spline_second_derivative, term_kind::second_derivative, 2},
    {d_type::derivative_direction, equation_form::spline_direction, term_kind::tangent_direction},
    {d_type::derivative_length, equation_form::spline_speed, term_kind::tangent_length},
    {d_type::curvature, equation_form::spline_curvature, term_kind::curvature},
    {d_type::first_derivative_x, equation_form::spline_first_derivative_x, term_kind::first_derivative_x, 1,
     0},
    {d_type::first_derivative_y, equation_form::spline_first_derivative_y, term_kind::first_derivative_y, 1,
     1},
    {d_type::second_derivative_x, equation_form::spline_second_derivative_x, term_kind::second_derivative_x,
     2, 0},
    {d_type::second_derivative_y, equation_form::spline_second_derivative_y, term_kind::second_derivative_y,
     2, 1},
};

double component(vec2 v, int axis) { return axis == 0 ? v.x : v.y; }

// Holds the derivative, direction, speed or curvature of a spline at one fixed parameter to the
// value of its condition. Vector conditions take two rows, x and y; the rest take one.
class spline_condition_equation final : public edge_equation {
public:
    // The row count rests on the order of term_kind: terms up to second_derivative are whole
    // vectors and get two rows. Moving an enumerator across that border would change the size of
    // the equation. The kind is kept by reference, which works because the table lives as long as
    // the program.
    spline_condition_equation(const equation_site& site, d_node& constraint, const condition_kind& kind)
        : edge_equation(site, kind.form, constraint, kind.term <= term_kind::second_derivative ? 2 : 1),
          kind_(kind), condition_(*constraint.condition_object()),
          spline_(*node_cast<spline_g_node>(constraint.first())) {}

    void residual(std::span<double> rows) override {
        for (int row = 0; row < row_count; ++row) rows[first_row + row] = row_value(row);
    }

    // The spline has its shape from one of two sources. Either its control points are unknowns
    // with columns of their own, or its interpolation conditions define it and the derivatives go
    // to the nodes that hold those conditions.
    void first_derivatives(linearisation& jacobian) override {
        if (!spline_.is_interp_dependent())
            add_control_point_columns(jacobian);
        else
            for (int row = 0; row < row_count; ++row) add_help_geometry_columns(jacobian, row);
        // The target is subtracted in row_value(), hence the minus sign. Curvature rows are scaled
        // there, so the variable's entry has to carry the same scale.
        if (row_count == 1)
            add_variable_column(jacobian, first_row, edge.variable(),
                                kind_.term == term_kind::curvature ? -curvature_scale() : -1);
    }

    bool converged(std::span<const double> rows, tolerances within) const override {
        return all_below(rows, kind_.term == term_kind::tangent_direction ? within.angular : within.linear);
    }
    bool waits_in_pass(admission_pass) const override { return true; }
    bool touches_node(const g_node&) const override { return false; }

private:
    curve_frame frame() const {
        return spline_.geometry().evaluate_curve(condition_.parameter, derivatives_only);
    }
    vec2 derivative() const { return kind_.derivative == 1 ? frame().first : frame().second; }
    // With two rows the row number is the axis; a single-component condition has its axis from the
    // table.
    int axis_of(int row) const { return row_count == 2 ? row : kind_.axis; }

    double row_value(int row) const {
        const vec2 given = condition_.current_vector();
        // A variable reads as its constraint has it: a negative component is kept as a distance with a sign.
        const auto target = [&](double otherwise) {
            return row_count == 1 && edge.variable() ? edge.variable()->signed_value() : otherwise;
        };
        // The measured value less the wanted one. Direction and curvature are multiplied by their
        // scales, which the derivatives below have to repeat.
        switch (kind_.term) {
        case term_kind::tangent_direction:
            // Angles a full turn apart are the same direction, so the difference is reduced before
            // it is scaled.
            return angle_scale() * reduce_angle(angle_of(derivative()) - target(angle_of(given)));
        case term_kind::tangent_length: return length(derivative()) - target(given.x);
        case term_kind::curvature: {
            const curve_frame here = frame();
            // The floor keeps the division finite where the curve stands still. As an example of
            // the formula, a first derivative of (2,0) and a second of (0,4) give 8 / 8, a
            // curvature of 1.
            const double speed = std::max(length(here.first), res_epsilon);
            return curvature_scale() *
                   (cross(here.first, here.second) / (speed * speed * speed) - target(given.x));
        }
        default: return component(derivative(), axis_of(row)) - target(component(given, axis_of(row)));
        }
    }

    void add_control_point_columns(linearisation& jacobian) const {
        // Columns and control points are matched by index, so nothing is added unless there is one
        // column for each point.
        if (static_cast<int>(spline_.control_point_columns.size()) != spline_.control_point_count()) return;
        // The term receives first_row and the scales, so the rows and values it hands back go into
        // the matrix as they are.
        const condition_term term(kind_.term, first_row, spline_.control_point_columns,
                                  spline_.curve().record(), condition_.parameter, condition_.current_vector(),
                                  {angle_scale(), curvature_scale()});
        term.add_derivatives([&](int row, int column, double value) { jacobian.add(row, column, value); });
    }

    // A spline that its conditions define follows the condition's help line and variables exactly.
    void add_help_geometry_columns(linearisation& jacobian, int row) const {
        // A null node adds nothing, so the cases below can pass a line or variable that the
        // condition does not have.
        const auto add = [&](const g_node* node, int freedom, double value) {
            if (node) add_freedom_derivative(jacobian, first_row + row, *node, freedom, value);
        };
        const g_node* line = condition_.geometry();
        if (line && (!line->is_line() || !line->member)) line = nullptr;
        if (kind_.term == term_kind::tangent_direction) return add(line, line_rotation_freedom, 1.0);
        if (kind_.term == term_kind::tangent_length) return add(condition_.variable_a(), 0, 1.0);
        if (kind_.term == term_kind::curvature) return add(condition_.variable_a(), 0, curvature_scale());

        const int axis = axis_of(row);
        // A second derivative with two variables is given by components, the first variable
        // holding x and the second y. Each row therefore depends on one of them, at rate 1.
        if (kind_.derivative == 2 && condition_.variable_b())
            return add(axis == 0 ? condition_.variable_a() : condition_.variable_b(), 0, 1.0);
        // Turning a vector moves its tip along its left normal: for (3,0) that is (0,3), so a turn
        // of 0.01 changes y by 0.03. Dividing by the rotation scale converts from the angle to the
        // line's scaled freedom.
        if (line)
            add(line, line_rotation_freedom,
                component(left_of(derivative()), axis) / line->member->derivatives.rotation_scale);
        // Changing the length moves the tip along the vector itself. For (3,4) the x row gets 0.6
        // and the y row 0.8.
        add(condition_.variable_a(), 0, component(unit(derivative()), axis));
    }

    const condition_kind& kind_;
    const interpolation_condition& condition_;
    spline_g_node& spline_;
};

// Two rows, x and y, that keep a point on one control point of a spline. The edge has the point
// first and the spline second, and must have a condition index, which is dereferenced unchecked.
class control_point_equation final : public edge_equation {
public:
    control_point_equation(const equation_site& site, d_node& constraint)
        : edge_equation(site, equation_form::control_point, constraint, 2) {}

    bool converged(std::span<const double> rows, tolerances within) const override {
        return all_below(rows, within.linear);
    }
    bool removable() const override { return false; }
    bool touches_node(const g_node& node) const override {
        return &node.original_node() == &edge.second().original_node();
    }

private:
    jet formula(row_shapes& shapes, int row) const override {
        const moving_shape& spline = shapes[1];
        return (shapes[0].point() -
                spline.carried(spline.geometry().spline_control_point(*edge.condition_index())))[row];
    }
};

// One row: the length along a curve between two parameters, less its target. Both ends are unknown
// parameters unless they are fixed, and the shape of the curve may change the length as well.
class curve_length_equation final : public parametrised_edge_equation {
public:
    curve_length_equation(const equation_site& site, d_node& constraint)
        : parametrised_edge_equation(site, equation_form::curve_length, constraint, 1) {
        for (const half_edge* end : ends_of(edge))
            add_unknown(make_parameter_unknown(sub, *end)).side = eval_side::none;
    }

    void residual(std::span<double> rows) override {
        rows[first_row] = arc_length() - edge.target_value().value_or(0.0);
    }

    void first_derivatives(linearisation& jacobian) override {
        g_node& node = edge.first();
        internal_geometry& curve = node.geometry();
        if (node.is_ellipse()) {
            // Measured once at the unchanged shape; both radius derivatives are differences from
            // this value.
            const double before = arc_length();
            add_freedom_derivative(jacobian, first_row, node, major_radius_freedom,
                                   length_rate(&transform::offset0, before));
            add_freedom_derivative(jacobian, first_row, node, minor_radius_freedom,
                                   length_rate(&transform::offset1, before));
        } else if (carried_by_scalable_set(node)) {
            // Length grows in proportion to the scale, so its rate is the length itself: a curve
            // of length 10 gains 0.1 from a growth of one hundredth. The division converts to the
            // set's scaled freedom.
            add_freedom_derivative(jacobian, first_row, node, scale_freedom,
                                   arc_length() / node.member->derivatives.rotation_scale);
        }
        for (int i = 0; i < 2; ++i) {
            const parameter_unknown& end = at(i);
            if (end.fixed) continue;
            // The rate of length by parameter is the speed of the curve at that end. Raising the
            // start shortens the piece, raising the end lengthens it. With speed 6 and a column
            // scale of 2 the entries are -3 and 3.
            jacobian.add(first_row, end.column,
                         (i == 0 ? -1 : 1) * length(curve.derivative_at(end.t)) / end.scale);
            // Keeps a single step to half of the curve's parameter span, given in the scaled units
            // of the column.
            jacobian.lower_limit(end.column, 0.5 * parameter_span(curve) * end.scale);
        }
        add_value_columns(jacobian, 0, -1);
    }

    bool converged(std::span<const double> rows, tolerances within) const override {
        return all_below(rows, within.linear);
    }
    bool waits_in_pass(admission_pass) const override { return true; }
    bool removable() const override { return false; }
    void bind_value(entry_state) override {}
    // The end parameters belong to this length alone and are not offered to other equations for
    // sharing.
    parameter_unknown* unknown_of_node(const g_node&) const override { return nullptr; }

private:
    // A length that cannot be measured makes the step that led to it fail.
    double arc_length() const {
        return curve_length_between(edge.first().geometry(), at(0).t, at(1).t)
            .value_or(std::numeric_limits<double>::infinity());
    }

    // The derivative by one radius of an ellipse whose length is `before`.
    double length_rate(double transform::*radius, double before) const {
        // The step is taken from the major radius for both derivatives, so that a very small minor
        // radius does not shrink it into rounding noise.
        const double step = std::sqrt(res_epsilon) * edge.first().geometry().ellipse_major_radius();
        double& offset = edge.first().geometry().mode_record().*radius;
        // The larger radius holds for this scope only. The return value is computed before the
        // scope ends, so arc_length() still sees the changed curve.
        const scoped_value swollen(offset, offset + step);
        return (arc_length() - before) / step;
    }
};

} // namespace

constraint_equation* add_spline_condition_equation(const equation_site& site, d_node& condition) {
    // The condition object is tested here because the constructor dereferences it. A constraint
    // without one, or of a type that is not in the table, gives null, and the caller has to expect
    // that.
    for (const condition_kind& kind : condition_kinds)
        if (condition.is(kind.type) && condition.condition_object())
            return add_equation<spline_condition_equation>(site, condition, kind);
    return nullptr;
}

constraint_equation* add_control_point_equation(const equation_site& site, d_node& edge) {
    return add_equation<control_point_equation>(site, edge);
}

constraint_equation* add_curve_length_equation(const equation_site& site, d_node& constraint) {
    return add_equation<curve_length_equation>(site, constraint);
}

} // namespace rkn
