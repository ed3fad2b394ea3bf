// Tangencies whose place is known: where two curves are joined end to end, or at an interpolation point on a
// line. Other constraints make the geometries meet there, and only the tangents are left to agree.
#include "curves/measure/curve_parameters.h"
#include "curves/measure/dependence.h"
#include "curves/measure/help_positions.h"
#include "curves/search/windows.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/pair_positions.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/incident_queries.h"
#include "graph/queries/collections.h"
#include "graph/queries/relation_queries.h"
#include "graph/walks/marking_walks.h"
#include "kinds/splines/spline_node.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/contact_rows.h"
#include "numeric/equations/curves/curve_contact.h"
#include "numeric/equations/equation_makers.h"

namespace rkn {
namespace {

// A contact equation that changes its rows once a place is pinned: row 0 compares the tangent
// directions, and a further row for a pinned end draws its parameter to the pinned value. Until
// then it acts as the plain contact equation.
class pinned_tangency : public curve_contact_equation {
public:
    void first_derivatives(linearisation& jacobian) override {
        if (is_pinned())
            constraint_equation::first_derivatives(jacobian);
        else
            curve_contact_equation::first_derivatives(jacobian);
    }

protected:
    using curve_contact_equation::curve_contact_equation;

    bool is_pinned() const { return pins_[0] || pins_[1]; }

    void pin(int end, double t) {
        pins_[end] = t;
        // One pin gives two rows and two pins give three. `formula` numbers its rows the same way,
        // so both must change together.
        row_count = 1 + pins_[0].has_value() + pins_[1].has_value();
    }

    std::array<std::optional<double>, 2> pins_;

private:
    jet formula(row_shapes& shapes, int row) const override {
        if (!is_pinned()) return curve_contact_equation::formula(shapes, row);
        // The curve has to come first in the direction row; with two curves the first end is
        // taken.
        const int on_curve = shapes[0].is_curve() ? 0 : 1;
        if (row == 0) return tangent_direction_row(shapes[on_curve], shapes[1 - on_curve], sides());
        for (int end = 0; end < 2; ++end)
            if (pins_[end] && !at(end).fixed && --row == 0)
                return (at(end).t - *pins_[end] + shapes[end].step(moving_shape::parameter_variable)) *
                       at(end).scale;
        return {};
    }
};

// ---- Curves joined end to end

// One side of such a tangency: the end of the curve to which the contact was drawn nearest.
struct junction_end {
    // For a line or circle, limit stays `none` and both parameters stay 0, so callers have to test
    // for a curve before they use them.
    explicit junction_end(const half_edge& end) : node(end.node()) {
        if (!is_curve_node(node)) return;
        const position_mode_scope as_drawn(position_mode::original);
        const curve_range range = node.geometry().parameter_limits();
        drawn = measure_distance_entry(node.geometry(), &end.constraint().sign_record(),
                                       end.far_node().geometry())
                    .t;
        // With a range of 0 to 1, a contact drawn at 0.8 belongs to the upper end and t becomes 1.
        // A contact exactly midway goes to the lower end.
        limit = std::abs(drawn - range.upper) < std::abs(drawn - range.lower) ? limit_reached::upper
                                                                              : limit_reached::lower;
        t = limit == limit_reached::upper ? range.upper : range.lower;
    }

    bool is_at(double parameter) const { return node.geometry().same_parameter_point(parameter, t); }
    // Compares positions in space, for points that have no parameter on the curve.
    bool is_at(const g_node& point) const {
        return distance(point.geometry().generic_point(), node.geometry().point_at(t)) <= res_linear();
    }

    g_node& node;
    limit_reached limit = limit_reached::none;
    double t = 0;
    // Kept beside t so that `end_condition_holds` can judge how far the drawn contact is from the
    // end.
    double drawn = 0;
};

// An edge counts when it is retired, or when neither of its geometries is a member of this
// subproblem.
bool junction_edge_usable(const subproblem& sub, const d_node& constraint) {
    return constraint.retired || (!subproblem_has_member(sub, constraint.first()) &&
                                  !subproblem_has_member(sub, constraint.second()));
}

bool fixed_point_at_end(g_node& point, const junction_end& end) {
    const g_node* anchor = end.node.is_fixed() ? find_fixed_through_bundles(point) : nullptr;
    return anchor && end.is_at(*anchor);
}

// Whether the point is held at that end of a curve, or anywhere on a line or circle.
bool point_is_at_end(const subproblem& sub, g_node& point, const junction_end& end) {
    g_node& node = end.node;
    d_node* incidence = find_coincident_preferring_attached(point, node);
    if (!is_curve_node(node))
        return incidence && (!incidence->is_fully_detached() || junction_edge_usable(sub, *incidence));
    // Without an incidence, either both are fixed and their positions tell, or a twin from the
    // point's bundle shares the curve's parent set and lies at the end.
    if (!incidence) {
        if (node.is_fixed() && find_fixed_through_bundles(point)) return fixed_point_at_end(point, end);
        return node.parent_set() && any_of(bundle_nodes(point), [&](const g_node* twin) {
                   return twin->parent_set() == node.parent_set() && end.is_at(*twin);
               });
    }
    if (const p_node* place = p_node_at_end(node, *incidence); place && place->is_fixed()) {
        // A fixed parameter elsewhere on the curve rules the point out, whatever the positions
        // say.
        if (!end.is_at(place->parameter())) return false;
        if (incidence->is_attached() || junction_edge_usable(sub, *incidence)) return true;
        // A detached incidence still holds when the point is among the drivers of the curve.
        node_set drivers;
        node.mark_drivers(drivers, true);
        return drivers.is_set(point);
    }
    const std::optional<double> help = incidence->data()->help_parameter_on(node.geometry());
    return (help && driven_by_cluster_of(node, &point) && end.is_at(*help)) || fixed_point_at_end(point, end);
}

bool meet_end_to_end(const subproblem& sub, const junction_end& first, const junction_end& second) {
    // The search walks the coincident edges of `own`, so `own` needs such edges. `point_is_at_end`
    // can also accept a point that has no incidence with a fixed curve or one with a parent set,
    // which is why such a node is better taken as `other`.
    const bool from_second = first.node.is_fixed_geometry() || first.node.parent_set();
    const junction_end &own = from_second ? second : first, &other = from_second ? first : second;
    return any_of(active_edges(own.node, d_type::coincident), [&](const half_edge* edge) {
        g_node& point = edge->far_node();
        if (!point.is_point() || (edge->both_detached() && !driven_by_cluster_of(own.node, &point)))
            return false;
        if (is_curve_node(own.node)) {
            const p_node* place = edge->constraint().has_p_node_edge ? p_node_at(*edge) : nullptr;
            // On a curve the point must be fixed at this very end; a point elsewhere on it is no
            // junction.
            if (!place || !place->is_fixed() || !own.is_at(place->parameter())) return false;
        }
        return point_is_at_end(sub, point, other);
    });
}

// The contact as drawn belongs to the end, and is no second tangency further along the curve.
bool end_condition_holds(const junction_end& end, const internal_geometry& other) {
    const internal_geometry& curve = end.node.geometry();
    if (end.is_at(end.drawn)) return true;
    if (other.is_line()) {
        position_record on_curve(curve, end.drawn), on_line(other);
        const parameter_window window = parameter_window_on_curve(curve, on_curve, other, &on_line);
        // The end has to lie in the window found around the drawn contact, widened by one
        // parameter resolution on both sides.
        return window.lower - curve.parameter_resolution() <= end.t &&
               end.t <= window.upper + curve.parameter_resolution();
    }
    if (other.is_circle()) {
        const vec2 centre = other.circle_center();
        // Seen from the centre, the drawn contact and the end may be at most about 26 degrees
        // apart, as the cosine must exceed 0.9.
        return dot(unit(centre - curve.point_at(end.drawn)), unit(centre - curve.point_at(end.t))) > 0.9;
    }
    // Samples ten places from the end to the drawn contact; with the end at 1 and the contact at
    // 0.8 these are 0.98, 0.96 and so on to 0.8. A tangent turned by more than a right angle from
    // that at the end means that the curve has bent back in between.
    for (int tenth = 1; tenth <= 10; ++tenth)
        if (dot(curve.derivative_at(end.t), curve.derivative_at(end.t + 0.1 * tenth * (end.drawn - end.t))) <
            0)
            return false;
    return true;
}

// Pins a contact to the junction at construction when the drawing allows it, or later when the
// solve brings it there. `ends_` keeps the junction found at construction for that later test.
class end_tangency_equation final : public pinned_tangency {
public:
    end_tangency_equation(const equation_site& site, d_node& tangent)
        : pinned_tangency(site, tangent, equation_form::end_tangency),
          ends_{junction_end(tangent.first_edge()), junction_end(tangent.second_edge())} {
        if (sub.use_extra_entries) return;
        // Both ends are tested separately, so one, two or none may be pinned.
        for (int i = 0; i < 2; ++i)
            if (!at(i).fixed && at(i).contact_free && end_condition_holds(ends_[i], at(1 - i).curve))
                pin_to_end(i);
    }

    // A contact that slides to the junction by itself is pinned there from then on.
    bool settle_parameters(std::span<const double> step, bool any_direction) override {
        // The inherited call comes first because the test below reads the `fixed` and `limit` that
        // settling leaves behind.
        if (is_pinned() || !curve_contact_equation::settle_parameters(step, any_direction)) return false;
        for (int i = 0; i < 2; ++i)
            if (at(i).has_column() && at(i).contact_free && (!at(i).fixed || at(i).limit == ends_[i].limit))
                pin_to_end(i);
        return true;
    }

    int extra_rows() const override {
        if (!is_pinned()) return curve_contact_equation::extra_rows();
        // A row count of 2 means exactly one pin, so the extra row arises when one of two curves
        // is pinned and the other is not.
        return at(0).curve.is_curve() && at(1).curve.is_curve() && row_count == 2 ? 1 : 0;
    }

private:
    void pin_to_end(int i) {
        // The parameter has to be an unknown again, since `formula` passes over fixed ends and
        // would give no row for the pin. Clearing `contact_free` keeps `park_at_limits` from
        // fixing it once more.
        at(i).fixed = at(i).frozen = at(i).contact_free = false;
        at(i).limit = ends_[i].limit;
        pin(i, ends_[i].t);
    }

    std::array<junction_end, 2> ends_;
};

// ---- A spline that passes through a fixed point on a fixed line

class pinned_spline_tangency final : public pinned_tangency {
public:
    pinned_spline_tangency(const equation_site& site, d_node& tangent, double parameter)
        : pinned_tangency(site, tangent, equation_form::pinned_spline_tangency) {
        // The parameter belongs to the end that is a curve; the other end is the line.
        pin(is_curve_node(tangent.first()) ? 0 : 1, parameter);
    }
};

std::optional<parameter_window> tangency_window(const internal_geometry& curve, const internal_geometry& line,
                                                const dimension_data& data) {
    position_record on_curve(curve), on_line(line);
    measure_pair_core(curve, data, on_curve);
    measure_pair_core(line, data, on_line);
    const curve_range range = curve.parameter_limits();
    // Starts from the measured place and then from both ends of the range, as the search for a
    // near position can fail from one start and succeed from another.
    for (const double start : {on_curve.parameter(), range.lower, range.upper}) {
        on_curve = position_record(curve, start);
        if (!g_distance_positions_near({curve, on_curve}, {line, on_line})) continue;
        const parameter_window window = parameter_window_on_curve(curve, on_curve, line, &on_line);
        // The first start that finds a position decides: an unusable window there ends the search
        // without trying the rest.
        return window.usable ? std::optional(window) : std::nullopt;
    }
    return std::nullopt;
}

// The interpolation point on the line that is nearest the middle of the stretch in which the tangency lies.
std::optional<double> interpolation_point_on_line(const half_edge& end) {
    const g_node* line = end.far_node().is_line() && is_interpolation_driven(end.node())
                             ? find_fixed_through_bundles(end.far_node())
                             : nullptr;
    if (!line) return std::nullopt;
    const internal_geometry& curve = end.node().geometry();
    const std::optional<parameter_window> window =
        tangency_window(curve, end.far_node().geometry(), end.constraint().sign_record());
    if (!window) return std::nullopt;

    // A window from 0.2 to 0.6 has its middle at 0.4 and a reach of 0.2 plus the resolution, so a
    // point right at the edge of the window still counts.
    const double middle = 0.5 * (window->lower + window->upper),
                 reach = window->upper - middle + curve.parameter_resolution();
    std::optional<double> best;
    for (const interpolation_condition* condition : node_cast<spline_g_node>(end.node())->conditions()) {
        g_node* point = condition->geometry();
        const g_node* anchor = point && point->is_point() ? find_fixed_through_bundles(*point) : nullptr;
        const double off_middle = std::abs(condition->parameter - middle);
        // Of points at 0.3 and 0.45 in that window the second wins, being 0.05 from the middle.
        // With equal distances the earlier condition stays.
        if (anchor && point_coincides_with_g(anchor->geometry(), line->geometry()) && off_middle <= reach &&
            (!best || off_middle < std::abs(*best - middle)))
            best = condition->parameter;
    }
    return best;
}

} // namespace

bool is_end_tangency(const subproblem& sub, d_node& constraint) {
    const auto can_be_joined = [](const half_edge* end) {
        const g_node& node = end->node();
        // An unbounded range has no ends to join, so such a curve is ruled out before any junction
        // is measured.
        return is_curve_node(node) ? node.geometry().parameter_limits().bounded
                                   : node.is_line() || node.is_circle();
    };
    return constraint.is(d_type::tangent) &&
           (is_curve_node(constraint.first()) || is_curve_node(constraint.second())) &&
           all_of(ends_of(constraint), can_be_joined) &&
           meet_end_to_end(sub, junction_end(constraint.first_edge()),
                           junction_end(constraint.second_edge()));
}

constraint_equation* curve_constraint_special_equation(const equation_site& site, d_node& constraint) {
    if (constraint.is(d_type::tangent) && !constraint.has_p_node_edge) {
        // An interpolation point is tried from both ends before the junction test, so it wins
        // where both would apply. A null result means that neither special form fits.
        for (const half_edge* end : ends_of(constraint))
            if (const std::optional<double> t = interpolation_point_on_line(*end);
                t && contact_parameter_is_free(site.sub, *end))
                return add_equation<pinned_spline_tangency>(site, constraint, *t);
    }
    return is_end_tangency(site.sub, constraint) ? add_equation<end_tangency_equation>(site, constraint)
                                                 : nullptr;
}

} // namespace rkn
