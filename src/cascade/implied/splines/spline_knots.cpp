// A spline passes through a control point wherever a knot is repeated as often as its degree, and at a
// clamped end it is tangent to the first leg of its control polygon.
#include "cascade/implied/curves/attachments.h"
#include "cascade/implied/placed_constraints.h"
#include "cascade/implied/rules.h"
#include "cascade/match/contact_places.h"
#include "curves/measure/help_positions.h"
#include "curves/measure/relation_values.h"
#include "curves/search/windows.h"
#include "geometry/curved/spline_geometry.h"
#include "graph/class_ids.h"
#include "graph/node_predicates.h"
#include "kinds/splines/spline_node.h"
#include "resolution/proxy/member_proxy.h"

#include <cmath>

namespace rkn {
namespace {

// Relates a spline's control points to the points and lines that meet it at its knots. The
// spline's knots are scanned for places where the curve must pass through a control point or be
// tangent to a polygon leg, and each place is handled in one of two modes: adding puts in the
// identities, incidences and parameters that follow, pruning takes out links that repeat them. How
// a place is handled depends on whether the spline belongs to a set, is interpolated through
// conditions, or stands alone. A second rule ties the parameter of a contact between two splines
// to that of a point lying there.
bool may_become_identical(g_node& a, g_node& b) {
    if (a.cluster_id() == b.cluster_id() || lies_on(a, b) || !may_be_joined(a, b)) return false;
    if (!is_anchor(a) || !is_anchor(b)) return true;
    return std::abs(relation_value(a.geometry(), b.geometry(), d_type::coincident)) < res_linear();
}

// Links to the splines a point controls are not counted. One identity is tolerated, and `allowed`
// says how many other constraints may be present before the point counts as constrained in its own
// right.
bool lightly_constrained(g_node& point, int allowed) {
    if (point.is_held_geometry() || point.is_moved() || point.terms.attached_count() > 0) return false;
    int identities = 0, others = 0;
    for (link edge : own_links(point))
        if (!edge.is(d_type::control_point)) ++(edge.constraint->bundle ? identities : others);
    return identities <= 1 && others <= allowed;
}

// One instance serves one spline in one mode, and `run` is its only entry. The context and node
// list are held by reference, so they must outlive the instance.
class knot_rules {
public:
    knot_rules(spline_g_node& spline, node_list& nodes, rule_mode mode, rule_context& rule)
        : spline_(spline), nodes_(nodes), adding_(mode == rule_mode::add), rule_(rule),
          tolerance_(spline.curve().parameter_resolution()) {}

    void run() {
        const spline_geometry& curve = spline_.curve();
        const int order = curve.order();
        // With degree one every inner knot is a full run by itself, and control point i sits at
        // knot i + 1. The scan below could not report knot 1, because its first test already looks
        // at knot 2.
        if (order == 2) {
            for (int i = 0; i < curve.control_point_count(); ++i)
                control_point_on_curve(i, curve.knot(i + 1));
            return;
        }
        // The first and last knots are left out. For order 4 and knots 0 0 0 0 1 2 2 2 2, the run
        // 1 to 3 gives control point 0 at parameter 0, and the run 5 to 7 gives control point 4 at
        // parameter 2.
        for (int start = 1, j = 2; j <= curve.knot_count() - 2; ++j) {
            // Each knot is compared with the start of its run, not with its predecessor, so small
            // gaps cannot add up to a long run.
            if (std::abs(curve.knot(j) - curve.knot(start)) >= tolerance_) start = j;
            // Equality holds once per run, so a knot repeated more often than the degree is still
            // reported a single time.
            if (j - start + 1 != order - 1) continue;
            control_point_on_curve(start - 1, curve.knot(start));
            // Only a run at either end gives a tangent: the leg goes to the next control point at
            // the start and to the previous one at the end. In the example above these are the
            // pairs 0, 1 and 4, 3. A full run further inside ties its control point only.
            if (start < order)
                end_tangent(start - 1, start, curve.knot(start));
            else if (j >= curve.control_point_count())
                end_tangent(start - 1, start - 2, curve.knot(start));
        }
    }

private:
    void control_point_on_curve(int index, double knot) {
        g_node* control = spline_.control_point_node(index);
        if (!control) return;
        if (set_of(spline_)) {
            // Within a set, only a spline that is not interpolated and whose set is scalable is
            // treated; other members are left as they are.
            if (!spline_.is_interp_dependent() && in_scalable_set(spline_)) in_set(*control, knot);
        } else if (spline_.is_interp_dependent()) {
            with_conditions(*control, knot);
        } else {
            with_attachments(*control, knot);
        }
    }

    // The points attached at the knot: the other ones while adding, the control point's own while pruning.
    link_list points_at(g_node& control, double knot) const {
        // A point without a parameter node is passed over even if it happens to lie at the knot,
        // since nothing ties it to that place.
        return points_on(spline_).where([&](link point) {
            const p_node* place = point.constraint->has_p_node_edge ? parameter_of(point) : nullptr;
            return place && std::abs(place->parameter() - knot) <= tolerance_ &&
                   identical(point, control) != adding_;
        });
    }

    void in_set(g_node& control, double knot) {
        for (link point : points_at(control, knot)) {
            // The parameter has to be fixed: a point that can still slide along the spline is not
            // bound to the knot.
            if (point.constraint->retired || !fixed_parameter(point)) continue;
            if (!adding_)
                rule_.prune(point);
            else if (!in_one_set(control, point) && may_become_identical(control, point))
                rule_.imply(d_type::identical, control, point);
        }
    }

    // An interpolation condition already puts its point at a parameter. Adding therefore equates
    // that point with the control point, while pruning drops the control point's link to this
    // spline once the two are identical.
    void with_conditions(g_node& control, double knot) {
        for (const interpolation_condition* condition : spline_.conditions()) {
            g_node* point = condition->geometry();
            if (std::abs(condition->parameter - knot) > tolerance_ || !is_a(point, kinds::point)) continue;
            if (adding_ && !identical(point, control)) rule_.imply(d_type::identical, point, control);
            if (!adding_ && identical(point, control))
                for (link edge : links(control, d_type::control_point))
                    if (edge.to == &spline_) rule_.prune(edge);
        }
    }

    void with_attachments(g_node& control, double knot) {
        for (link point : points_at(control, knot)) {
            if (!adding_) {
                rule_.prune(point);
            } else if (may_become_identical(control, point)) {
                // The identity brings along the point's own incidence at this knot, so the control
                // point's separate incidence would state the same thing twice.
                prune(lies_on(control, spline_));
                rule_.imply(d_type::identical, control, point);
                // One identity is enough to place the control point, so neither further points nor
                // a new incidence are tried.
                return;
            }
        }
        if (adding_) attach_control_point(control, knot);
    }

    // Replaces a loose incidence of the control point on the spline, or supplies an absent one, by
    // an incidence placed at the knot.
    void attach_control_point(g_node& control, double knot) {
        const link_list stated = incidences(spline_).inside(control);
        const link at_parameter =
            stated.first_where([](link point) { return point.constraint->has_p_node_edge; });
        // An incidence that carries a parameter node is preferred, because that node has to be
        // carried over to the new incidence.
        const link old = at_parameter ? at_parameter : stated.first();
        // An incidence whose parameter is already fixed stays. Without any incidence, the control
        // point must be able to join the spline.
        if (old ? fixed_parameter(old).has_value() : !may_become_identical(control, spline_)) return;
        d_node& incidence =
            add_placed_constraint(d_type::coincident, {spline_, knot}, control, rule_.implied());
        if (p_node* source = parameter_of(old)) {
            make_derived_p_node(spline_, incidence, {*source, nullptr, true}, nodes_, rule_.implied());
        } else if (p_node* parameter = get_or_make_p_node(spline_, incidence)) {
            parameter->toggle_fixed();
            parameter->attach();
        }
        // The old incidence goes last, since its parameter node serves as the source of the
        // derived one above.
        prune(old);
        rule_.note();
    }

    // Whether the control polygon is solved in its own right, rather than following from the conditions.
    bool polygon_is_constrained(g_node& neighbour) const {
        if (!spline_.is_interp_dependent()) return true;
        // While pruning, the neighbour may have one further constraint, as its incidence on the
        // tangent line is the very link under examination.
        for (g_node* control : spline_.control_point_nodes)
            if (control && !lightly_constrained(*control, !adding_ && identical(control, neighbour) ? 1 : 0))
                return true;
        return false;
    }

    bool touches_at_end(const link& tangent, g_node& end, double knot) const {
        const p_node* place = parameter_of(tangent);
        // A parameter on the tangency decides directly; without one, the end point must at least
        // lie on the line.
        if (place ? !same_place(spline_, place->parameter(), knot) : !lies_on(end, tangent)) return false;
        position_record on_spline(spline_.geometry()), on_line(tangent->geometry());
        measure_pair_core(spline_.geometry(), *tangent.constraint->data(), on_spline);
        measure_pair_core(tangent->geometry(), *tangent.constraint->data(), on_line);
        // A line may touch the spline in several places, so the stored contact is measured on both
        // curves and the knot must fall in the resulting window. An unusable window does not rule
        // the contact out.
        const parameter_window window =
            parameter_window_on_curve(spline_.geometry(), on_spline, tangent->geometry(), &on_line);
        return !window.usable || (window.lower - tolerance_ <= knot && knot <= window.upper + tolerance_);
    }

    // The line through the first two control points is the tangent; a free point at its contact is the end.
    void replace_by_incidences(const link& tangent, g_node& end, g_node& neighbour) {
        for (link point : points_on(spline_).outside(end, neighbour)) {
            const link on_line = lies_on(point, tangent);
            if (!on_line || has_bound_parameter(point) || !contacts_same_place_on_own_curves(point, tangent))
                continue;
            // The point is made identical to the end before its two incidences go, so it keeps its
            // place through the end.
            rule_.imply(d_type::identical, point, end);
            prune(point);
            prune(on_line);
        }
        // The tangency is needed until here to compare contacts. The neighbour already lies on the
        // line, so adding the end fixes the same direction.
        prune(tangent);
        if (may_become_identical(end, tangent)) rule_.state(d_type::coincident, end, tangent);
    }

    void end_tangent(int end_index, int neighbour_index, double knot) {
        g_node *end = spline_.control_point_node(end_index),
               *neighbour = spline_.control_point_node(neighbour_index);
        if (!end || !neighbour || (!spline_.is_interp_dependent() && set_of(spline_))) return;
        const bool by_polygon = polygon_is_constrained(*neighbour);
        if (adding_ && !by_polygon) return;
        for (link tangent : tangents_of(spline_, kinds::line)) {
            const link through_neighbour = lies_on(neighbour, tangent);
            // Adding looks for lines that the neighbour is not yet on, pruning for lines that it
            // is on.
            if (tangent.constraint->data()->tangent_kept || static_cast<bool>(through_neighbour) == adding_ ||
                !touches_at_end(tangent, *end, knot))
                continue;
            if (adding_) {
                if (may_become_identical(*neighbour, tangent))
                    rule_.state(d_type::coincident, neighbour, tangent);
            } else if (by_polygon) {
                replace_by_incidences(tangent, *end, *neighbour);
            } else {
                // Here the polygon follows from the conditions, so the tangency is what stays and
                // the neighbour's incidence is the repetition.
                prune(through_neighbour);
            }
        }
    }

    spline_g_node& spline_;
    node_list& nodes_;
    bool adding_;
    rule_context& rule_;
    double tolerance_;
};

// `incidence` runs from the spline to the point at which `tangency` touches another spline.
void share_contact_parameter(const link& tangency, const link& incidence, node_list& nodes,
                             rule_context& rule) {
    // The tangency must already have a parameter node on this spline, as it is dereferenced
    // unchecked; the incidence may lack one.
    g_node& spline = *tangency.from;
    p_node &contact = *parameter_of(tangency), *place = parameter_of(incidence);
    const bool tied = place && is_p_node_for(contact, *place, true);
    if (rule.pruning()) {
        if (!tied) return;
        move_attachments(incidence, spline, make_proxy_node(incidence, nodes));
    } else {
        // A fixed parameter is not equated with the contact, since it already has its own value.
        if (tied || (place && place->is_fixed())) return;
        if (!place && (place = get_or_make_p_node(spline, *incidence.constraint))) place->attach();
        if (!place) return;
        equate_parameters(contact, *place, nodes, rule.implied());
    }
    rule.note();
}

} // namespace

bool rule_spline_knots(node_list& nodes, constraint_ring& implied, rule_mode mode) {
    if (current_counts().splines == 0) return false;
    rule_context rule(implied);
    for (g_node* node : nodes_and_members_of(nodes, kinds::spline))
        if (auto* spline = node_cast<spline_g_node>(node); spline && spline->curve().is_bounded())
            knot_rules(*spline, nodes, mode, rule).run();
    return rule.changed();
}

// A point of an interpolated spline that lies on another spline where the two touch is their point of
// contact.
bool rule_spline_tangent_parameters(node_list& nodes, constraint_ring* implied) {
    if (current_counts().splines < 2) return false;
    rule_context rule(implied);
    for (g_node* node : nodes_of(nodes, kinds::spline)) {
        const auto* spline = node_cast<spline_g_node>(node);
        if (!spline || !spline->is_interp_dependent()) continue;
        for (link tangency : own_links(node).of_kind(kinds::spline)) {
            if (!tangency.is(d_type::tangent) || !attached_parameter(tangency)) continue;
            // Whether the point is at the contact is judged by parameters on the other spline; the
            // incidence on this one is then looked up separately.
            for (link point : own_links(tangency).of_kind(kinds::point))
                if (point.is(d_type::coincident) &&
                    same_place(tangency, attached_parameter(tangency.reversed()), attached_parameter(point)))
                    if (const link incidence = lies_on(node, point))
                        share_contact_parameter(tangency, incidence, nodes, rule);
        }
    }
    return rule.changed();
}

} // namespace rkn
