// One curve's half of an equal direction, curvature, first or second derivative: its quantity equals an
// unknown that it shares with the other curve.
#include "geometry/curved/curvature.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/parameter_unknown.h"
#include "numeric/equations/edge_equation.h"
#include "numeric/equations/equation_makers.h"
#include "numeric/equations/moving_shape.h"
#include "resolution/proxy/internal_unknown.h"

#include <utility>

namespace rkn {
namespace {

// Builds the row or rows that hold one curve's tangent angle, bend or derivative vector to the
// shared unknown, with a parameter unknown for the place when the first node is a curve. The
// formula takes the curve as its first subject and the shared unknown as its second. Bends are
// solved either as curvatures or as radii; rescale makes that choice, first in the constructor and
// again whenever parameters settle, and it also sets the weight of the row. The choice is kept on
// the source constraint, and the shared value has to be in the same form.
equation_form form_of(const d_node& link) {
    switch (link.type()) {
    case d_type::derivative_direction: return equation_form::direction_link;
    case d_type::curvature: return equation_form::curvature_link;
    case d_type::first_derivative: return equation_form::first_derivative_link;
    default: return equation_form::second_derivative_link;
    }
}

class derivative_link_equation final : public parametrised_edge_equation {
public:
    // The row count leans on the order of the enumerators: both derivative vector forms must come
    // from first_derivative_link onwards, direction and curvature before it.
    derivative_link_equation(const equation_site& site, d_node& link)
        : parametrised_edge_equation(site, form_of(link), link,
                                     form_of(link) >= equation_form::first_derivative_link ? 2 : 1),
          link_(*link.derivative_link()), shared_(*link.shared_unknown()) {
        if (is_curve_node(edge.first())) add_unknown(make_parameter_unknown(sub, edge.first_edge()));
        rescale();
    }

    void second_derivatives(linearisation&, int) override {}

    bool converged(std::span<const double> rows, tolerances within) const override {
        return all_below(rows, form() == equation_form::direction_link ? within.angular : within.linear);
    }

    // With a p-node edge it is taken in the structures pass alone, otherwise in the incidences
    // pass alone.
    bool waits_in_pass(admission_pass pass) const override {
        return pass != (edge.has_p_node_edge ? admission_pass::structures : admission_pass::incidences);
    }

    // The rows that fix its place go with it.
    void bind_value(entry_state entry) override {
        // Other entry states stay with this equation and leave the place rows as they are.
        if (entry == entry_state::value_bound)
            for (constraint_equation* place : place_equations()) place->bind_value(entry);
        edge_equation::bind_value(entry);
    }

    void exclude(row_state reason) override {
        for (constraint_equation* place : place_equations()) place->exclude(reason);
        state = reason;
    }

    void store_parameters() override {
        parametrised_edge_equation::store_parameters();
        if (end_count() == 0) return;
        dimension_data& whole = link_.source->sign_record();
        // The place goes to the source constraint, not to the link: by end where its record is
        // one-sided, by curve otherwise.
        if (whole.is_one_sided())
            whole.set_help_parameter_increment_of_end(end_of(link_.source_end), at(0).t);
        else
            whole.set_help_parameter_increment_on(link_.source_end.node().geometry(), at(0).t);
    }

    bool settle_parameters(std::span<const double>, bool) override { return rescale(); }

    // True tells the caller that the form or the weight has changed, so rows computed before no
    // longer match. In the curvature form a weight stays until the wanted one is off by more than
    // a tenth: at 100, a wanted 105 changes nothing and 112 replaces it. The radius form has no
    // slack and takes exactly 1.
    bool rescale() override {
        if (form() != equation_form::curvature_link || !is_moving_member(shared_)) return false;
        // This comes before the weight, which depends on the form and on the shared value that a
        // switch rewrites.
        const bool switched = choose_form();
        double& weight = shared_.member->derivatives.derivative_vector_scale;
        const double wanted = curvature_form() ? curvature_weight() : 1.0,
                     slack = curvature_form() ? 1.1 : 1.0;
        if (wanted >= weight / slack && wanted <= weight * slack) return switched;
        weight = wanted;
        return true;
    }

private:
    using quantity = double (*)(const internal_geometry&, double, eval_side, coords);

    bool& curvature_form() const {
        return static_cast<equal_derivative_d_node*>(link_.source)->curvature_form;
    }

    std::vector<constraint_equation*> place_equations() const {
        std::vector<constraint_equation*> found;
        const p_node* place = p_node_at(edge.first_edge());
        for (d_node* tie :
             {place ? place->own_constraint() : nullptr, find_p_node_edge(edge.first_edge(), &sub)})
            if (constraint_equation* equation = tie ? equation_of(*tie) : nullptr) found.push_back(equation);
        return found;
    }

    // The place being solved for comes first, then the one stored in the link's record, then zero.
    static double measure(quantity of, d_node& link) {
        const constraint_equation* equation = equation_of(link);
        const parameter_unknown* place = equation ? equation->unknown_of_edge(link.first_edge()) : nullptr;
        const internal_geometry& curve = link.first().geometry();
        const double t = place ? place->t : link.sign_record().help_parameter_on(curve).value_or(0.0);
        return of(curve, t, link.sign_record().side_on(curve), coords::current);
    }

    // On this curve and, when that is being solved too, on the other.
    std::array<double, 2> measure_both(quantity of) const {
        // A partner that is not being solved gives no second opinion: this curve's own value is
        // returned twice, which leaves the minimum and maximum taken by the callers unaffected.
        d_node* other = link_.partner();
        const bool linked =
            other && has_entry(*other) && other->solver_record()->state == entry_state::to_solve;
        return {measure(of, edge), measure(of, linked ? *other : edge)};
    }

    // Tight bends are compared by their radii, which stay small where the curvatures grow without bound.
    bool choose_form() {
        const auto [own, other] = measure_both(radius_of_curvature_at);
        const bool with_circle =
            sub.partition_mode && (edge.first().is_circle() || edge.second().is_circle());
        // With a model size of 1000 the limit is 10: radii of 25 and 40 are compared as
        // curvatures, but 6 and 40 as radii.
        const bool wanted = with_circle || std::min(std::abs(own), std::abs(other)) > 0.01 * sub.model_size;
        if (std::exchange(curvature_form(), wanted) == wanted) return false;
        // The shared value changes its meaning with the form, so it is measured anew: a radius of
        // 4 becomes a curvature of 0.25. Its sign is turned for opposed sides, as the formula
        // turns it back.
        shared_.value =
            (sides().aligned ? 1 : -1) * measure(wanted ? curvature_at : radius_of_curvature_at, edge);
        return true;
    }

    double curvature_weight() const {
        // The floor keeps the division below finite when both curves are straight and the shared
        // value is zero.
        double largest = std::max(std::abs(shared_.value), res_epsilon);
        for (const double curvature : measure_both(curvature_at))
            largest = std::max({largest, std::abs(curvature), std::abs(curvature - shared_.value)});
        const double size = sub.model_size;
        // For a size of 100 and a largest curvature of 0.5 this is min(10, 100) = 10, or 200 in
        // partition mode. Below a curvature of 5 / size, here 0.05, the second term caps the
        // weight.
        return (sub.partition_mode ? 20 : 1) * std::min(0.05 * size / largest, 0.01 * size * size);
    }

    row_subjects subjects() const override {
        return {{{&edge.first(), end_count() ? &at(0) : nullptr}, {&shared_}}};
    }

    // The jets supply only the derivatives; the value is replaced by the measured one, which is
    // taken on the link's side of the curve and is the same that chooses the form. Where the speed
    // or the turning is too small to divide by, no derivatives are set and the value stands alone.
    jet curvature_of(moving_shape& shape) const {
        jet bend;
        if (shape.is_circle() && shape.geometry().circle_radius() > 0) {
            bend = curvature_form() ? 1.0 / shape.radius() : shape.radius();
        } else if (shape.is_curve()) {
            const jet speed = length(shape.velocity()),
                      turning = cross(shape.velocity(), shape.acceleration());
            const jet cubed = speed * speed * speed;
            if (curvature_form() && speed.value() > length_tolerance()) bend = turning / cubed;
            if (!curvature_form() && std::abs(turning.value()) > length_tolerance() * length_tolerance())
                bend = cubed / turning;
        }
        return bend.with_value(measure(curvature_form() ? curvature_at : radius_of_curvature_at, edge));
    }

    jet formula(row_shapes& shapes, int row) const override {
        moving_shape &own = shapes[0], &shared = shapes[1];
        const derivative_record* scales = node_equation_data(shared_);
        const double sense = sides().aligned ? 1 : -1;
        own.limit_parameter_step();
        if (form() == equation_form::direction_link) {
            // The shared step is in scaled units, so it is divided back into an angle. Opposed
            // sides must point half a turn apart.
            const jet wanted = shared_.value + shared.step(0) / (scales ? scales->rotation_scale : 1.0) +
                               (sides().aligned ? 0.0 : pi);
            // A shape without a direction takes the wanted angle itself, so its row is zero.
            const jet angle = own.is_curve()  ? angle_of(own.velocity())
                              : own.is_line() ? own.angle()
                                              : wanted;
            return edge.first().member->derivatives.rotation_scale * reduce_angle(angle - wanted);
        }
        if (form() == equation_form::curvature_link) {
            const double weight = scales             ? scales->derivative_vector_scale
                                  : curvature_form() ? curvature_scale()
                                                     : 1.0;
            // Only the values are weighted, because the shared step counts in weighted units
            // already: at a weight of 10 a step of 5 stands for a change of 0.5 in the curvature.
            return weight * (curvature_of(own) - sense * shared_.value) - sense * shared.step(0);
        }
        if (!own.is_curve()) return {};
        const jet_vec wanted =
            node_cast<vector_unknown>(shared_)->vector + jet_vec(shared.step(0), shared.step(1));
        return ((form() == equation_form::first_derivative_link ? own.velocity() : own.acceleration()) -
                sense * wanted)[row];
    }

    // Both are held by reference and must outlive the equation. The constructor dereferences them
    // untested, so the link must have a derivative link and a shared unknown.
    equal_derivative_link& link_;
    internal_unknown& shared_;
};

} // namespace

constraint_equation* add_derivative_link_equation(const equation_site& site, d_node& link) {
    return add_equation<derivative_link_equation>(site, link);
}

} // namespace rkn
