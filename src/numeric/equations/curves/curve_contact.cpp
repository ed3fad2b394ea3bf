/*
 * States a constraint that meets a curve as rows: its value, where that has a row, then the
 * conditions on the contacts left to solve for. The constructor counts the rows and
 * yield_taken_contacts may take one away; contact_of_row then tells residuals and derivatives
 * alike which contact a row belongs to, so the count and that mapping must change together. A
 * contact that is held keeps its row, but the row then only pins its parameter. Between steps,
 * other methods limit the step, park the contacts at their limits, refresh them from their owners
 * and report changes.
 */
#include "numeric/equations/curves/curve_contact.h"

#include "curves/measure/dependence.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/incident_queries.h"
#include "graph/queries/relation_queries.h"
#include "graph/unknowns/v_node.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/contact_rows.h"
#include "numeric/equations/equation_makers.h"
#include "numeric/solve/linearisation.h"

#include <array>
#include <utility>

namespace rkn {
namespace {

const p_node* fixed_parameter_at(const half_edge& end) {
    const p_node* parameter = p_node_at(end);
    return parameter && parameter->is_fixed() ? parameter : nullptr;
}

// The incidences of the points that are fixed on the curve where `end` is.
std::vector<const half_edge*> incidences_at_contact(const half_edge& end) {
    std::vector<const half_edge*> found;
    // Without a fixed parameter at the end itself there is no place to compare with, and the list
    // stays empty.
    const p_node* contact = fixed_parameter_at(end);
    if (!contact) return found;
    for (const half_edge* edge : active_edges(end.node(), d_type::coincident)) {
        const p_node* place = edge->far_node().is_point() ? fixed_parameter_at(*edge) : nullptr;
        if (place && end.node().geometry().same_parameter_point(place->parameter(), contact->parameter()))
            found.push_back(edge);
    }
    return found;
}

// One point drives both curves, and is where the tangency is fixed on the first.
bool ends_tied_through_p_nodes(const d_node& tangent) {
    g_node &first = tangent.first(), &second = tangent.second();
    if (!is_dependent_curve(first) || !is_dependent_curve(second) ||
        !fixed_parameter_at(tangent.second_edge()))
        return false;
    node_set drivers;
    second.mark_drivers(drivers, true);
    return any_of(incidences_at_contact(tangent.first_edge()), [&](const half_edge* edge) {
        return drivers.is_set(edge->far_node()) && driven_by_cluster_of(first, &edge->far_node());
    });
}

// The tangency is fixed at a point of the curve that also lies on the line, circle or ellipse.
bool end_released_by_junction(const subproblem& sub, const half_edge& end) {
    g_node &curve = end.node(), &other = end.far_node();
    if (!curve.is_parametric_or_spline() || curve.is_fixed_geometry() || curve.parent_set() ||
        !(other.is_line() || other.is_circle() || other.is_ellipse()))
        return false;
    return any_of(incidences_at_contact(end), [&](const half_edge* edge) {
        g_node& point = edge->far_node();
        // A detached incidence counts only if the point drives the curve; any other must be an
        // entry of this sub-problem, or nothing would hold the point on the curve during the
        // solve.
        const bool on_curve = edge->both_detached() ? driven_by_cluster_of(curve, &point)
                                                    : subproblem_has_entry(sub, edge->constraint());
        return on_curve && !point.parent_set() && find_coincident_preferring_attached(point, other);
    });
}

} // namespace

curve_contact_equation::curve_contact_equation(const equation_site& site, d_node& constraint,
                                               equation_form form)
    : parametrised_edge_equation(site, form, constraint, 1) {
    // The base starts with one row for the value, and each contact that is not fixed adds one: two
    // free contacts make three rows, one fixed contact leaves two.
    for (const half_edge* end : ends_of(edge))
        row_count += add_unknown(make_parameter_unknown(sub, *end)).fixed ? 0 : 1;
    if (!edge.is(d_type::tangent) || !edge.has_p_node_edge) return;

    ends_tied_ = ends_tied_through_p_nodes(edge);
    for (int i = 0; i < 2 && !ends_tied_; ++i)
        end_released_ |= !at(i).contact_free && end_released_by_junction(sub, *ends_of(edge)[i]);
    // Tied ends meet in their common point already, so one row is left, whatever was counted
    // above. The loop before it is skipped for them, so no row is taken off twice.
    if (ends_tied_) row_count = 1;
    if (end_released_) --row_count;
}

void curve_contact_equation::yield_taken_contacts(contact_takeovers& takeovers) {
    if (!takeovers.tangencies.is_set(edge)) return;
    for (int i = 0; i < 2; ++i) {
        // The count is shared by the tangencies on one curve and is used up as they claim it: with
        // a count of 1, the first tangency fixes its contact and the next one finds 0 and keeps
        // its own. Each equation yields one contact at most.
        int& claims = takeovers.counts[&at(i).node];
        if (claims == 0 || at(i).fixed) continue;
        --claims;
        at(i).fixed = true;
        --row_count;
        // Between two curves the second contact normally carries the direction row. Once it is
        // withdrawn, contact_condition gives that row to the first contact, or the tangency would
        // lose its direction.
        second_end_withdrawn_ = i == 1;
        return;
    }
}

row_subjects curve_contact_equation::subjects() const {
    return {{{&edge.first(), &at(0)}, {&edge.second(), &at(1)}}};
}

std::optional<int> curve_contact_equation::contact_of_row(int row) const {
    // Taking the value row off leaves the index among the contact rows. With three rows, row 0 has
    // no contact, row 1 is contact 0 and row 2 is contact 1; if the first contact has no column,
    // row 1 is contact 1.
    if (has_value_row() && row-- == 0) return std::nullopt;
    return row == 0 && at(0).has_column() && !ends_tied_ ? 0 : 1;
}

jet curve_contact_equation::signed_distance(row_shapes& shapes) const {
    const int on_curve = shapes[0].is_curve() ? 0 : 1;
    moving_shape &curve = shapes[on_curve], &other = shapes[1 - on_curve];
    if (other.is_line()) {
        curve.limit_parameter_step();
        return side_sign(1) * cross(curve.curve_point() - other.point(), other.direction());
    }
    const jet_vec gap =
        other.is_curve() ? curve.curve_point() - other.curve_point() : other.point() - curve.curve_point();
    // At a held contact the gap need not be square to the tangent, so its plain length is used,
    // and that carries no side.
    if (at(0).is_held() || at(1).is_held()) return length(gap);
    curve.limit_parameter_step();
    other.limit_parameter_step();
    return side_sign(2) * cross(gap, curve.tangent());
}

jet curve_contact_equation::rim_terms(row_shapes& shapes) const {
    // The other end is then the curve, so at most one radius enters, with the sign that belongs to
    // its end.
    if (shapes[0].is_circle()) return edge.sign.signs().first * shapes[0].radius();
    return shapes[1].is_circle() ? -edge.sign.signs().second * shapes[1].radius() : jet();
}

jet curve_contact_equation::contact_condition(row_shapes& shapes, int end) const {
    moving_shape &curve = shapes[end], &other = shapes[1 - end];
    // The residual of a held contact is zero. Together with the single derivative of 1 in
    // add_derivatives_of_row this makes its step zero.
    if (at(end).is_held() || !curve.is_curve()) return {};
    // Of two curves, one meets the other's normal and the other runs parallel to it.
    const bool by_direction = other.is_curve()
                                  ? (end == 1 || second_end_withdrawn_) && !at(1 - end).is_held()
                                  : other.is_line() || (other.is_circle() && sides().tangent_kept);
    if (!by_direction) return foot_condition(curve, other);
    if (!sides().tangent_kept) curve.limit_parameter_step();
    return tangent_direction_row(curve, other, sides());
}

jet curve_contact_equation::formula(row_shapes& shapes, int row) const {
    if (const std::optional<int> end = contact_of_row(row)) return contact_condition(shapes, *end);
    const jet rims = rim_terms(shapes);
    const double sense = edge.sign.signs().third;
    // The flagged form applies the sense to the distance and reads the radius as it is. In the
    // table form target() contains the radius, so the rim term is stripped of its value and adds
    // only its derivative; otherwise the radius would count twice.
    if (!edge.sign.is_table() && (shapes[0].is_circle() || shapes[1].is_circle()))
        return sense * signed_distance(shapes) + rims - shared_distance().value_or(sides().current_value());
    // With a table code the radii are part of the target.
    return signed_distance(shapes) + sense * rims.with_value(0) - shared_distance().value_or(target());
}

void curve_contact_equation::add_derivatives_of_row(linearisation& jacobian, int row) {
    const std::optional<int> end = contact_of_row(row);
    // The row stays in place while the contact is held, so the numbering of the rows does not
    // change when a corner catches or lets go of it.
    if (end && at(*end).is_held()) return jacobian.add(first_row + row, at(*end).column, 1.0);
    add_row_gradient(jacobian, row);
    // In the table form the value enters the target multiplied by the sense, so its derivative is
    // minus the sense. A shared distance is subtracted as it stands and gives -1.
    if (!end)
        add_value_columns(jacobian, row,
                          edge.sign.is_table() && !is_shared_distance(edge) ? -edge.sign.signs().third : -1);
}

void curve_contact_equation::first_derivatives(linearisation& jacobian) {
    for (int row = 0; row < row_count; ++row) add_derivatives_of_row(jacobian, row);
}

// Its rows read the curves at the same places, so one set of shapes works those out once for all of them.
void curve_contact_equation::weighted_second_derivatives(linearisation& hessian,
                                                         std::span<const double> weights) {
    row_shapes shapes(subjects(), derivative_order::second);
    std::array<kept_place, 3> places;
    shapes.keep_places(places);
    for (int row = 0; row < row_count; ++row) {
        // The weight has to be set before the row's second derivatives are added. Weights are
        // indexed over the whole system, hence the offset by first_row.
        hessian.set_weight(weights[first_row + row]);
        shapes.add_hessian(formula(shapes, row), hessian);
    }
}

bool curve_contact_equation::converged(std::span<const double> rows, tolerances within) const {
    const bool with_line = edge.first().is_line() || edge.second().is_line();
    // For two curves the rows are the distance, the foot of the normal and the direction. Against
    // a line the second row is the direction already, so it takes the angular limit.
    const double limits[] = {within.linear, with_line ? within.angular : within.linear, within.angular};
    for (int row = 0; row < row_count; ++row)
        if (!(error(rows, row) <= limits[row])) return false;
    return true;
}

void curve_contact_equation::write_back(v_node& variable) {
    row_shapes shapes(subjects(), derivative_order::none);
    // This is the flagged value row solved for its value, so the variable gets what the geometry
    // now measures.
    variable.set_value((edge.sign.signs().third * signed_distance(shapes) + rim_terms(shapes)).value());
}

double curve_contact_equation::step_fraction(std::span<double> step) {
    // Only free contacts can shorten the step, and the smaller fraction wins. With none free the
    // answer stays unlimited.
    double fraction = unlimited;
    for (int i = 0; i < 2; ++i) {
        if (!at(i).is_free()) continue;
        fraction = std::min(fraction, at(i).step_fraction(step));
        sub.parameter_limit_reached |= at(i).owner() != nullptr;
    }
    return fraction;
}

bool curve_contact_equation::settle_parameters(std::span<const double> step, bool any_direction) {
    // Both contacts have to be parked. The second call stands before the || so that a success of
    // the first cannot skip it.
    const bool first = at(0).park_at_limits(step, any_direction);
    return at(1).park_at_limits(step, any_direction) || first;
}

void curve_contact_equation::refresh_parameters() {
    for (const auto& unknown : own_unknowns())
        if (unknown->owner()) unknown->t = unknown->owner()->current_value();
}

bool curve_contact_equation::release_frozen() {
    bool released = false;
    for (const auto& unknown : own_unknowns()) {
        // A contact that is fixed for another reason than being frozen stays fixed.
        if (!unknown->frozen) continue;
        unknown->fixed = unknown->frozen = false;
        released = true;
    }
    return released;
}

bool curve_contact_equation::take_changed() {
    // Reading a flag clears it, so both are read each time; a flag left standing would be reported
    // again at the next call.
    const bool first = std::exchange(at(0).changed, false);
    return std::exchange(at(1).changed, false) || first;
}

void curve_contact_equation::snap_parameters() {
    for (const auto& unknown : own_unknowns()) unknown->snap_to_seam();
}

void curve_contact_equation::drop_seam_links() {
    for (const auto& unknown : own_unknowns()) unknown->seam = nullptr;
}

constraint_equation* add_curve_contact(const equation_site& site, d_node& constraint) {
    return add_equation<curve_contact_equation>(site, constraint);
}

} // namespace rkn
