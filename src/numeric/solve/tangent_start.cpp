/*
 * Finds better starting parameters for the points where lines touch parametric curves, and lets go
 * of incidences that tangencies held at curve ends make needless. tangent_start_preparation walks
 * the tangent entries of the sub-problem and hands each curve end to move_tangent_parameter. That
 * function asks four searches in turn and writes the first answer to the help position; a search
 * that does not apply returns an empty optional, which passes control to the next.
 * tangent_chain_release works apart from them, on extra entries whose parameter has reached a
 * limit.
 */
#include "numeric/solve/tangent_start.h"

#include "curves/measure/curve_parameters.h"
#include "curves/solve/problems_1d.h"
#include "geometry/basic_geometry.h"
#include "geometry/curved/parameter_interval.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/incident_queries.h"
#include "graph/queries/configuration_tests.h"
#include "graph/queries/relation_queries.h"
#include "graph/walks/marking_walks.h"
#include "numeric/assembly/relations.h"
#include "numeric/entries.h"

namespace rkn {
namespace {

// The normal line of the normal constraint that this tangency helps to decompose.
g_node* normal_line_of(const d_node& tangent) {
    const d_node* normal = tangent.helper_object();
    if (!normal) return nullptr;
    return normal->first().is_line()    ? &normal->first()
           : normal->second().is_line() ? &normal->second()
                                        : nullptr;
}

// Where the curve, moved sideways by `offset`, meets a line.
class offset_on_line_problem : public fine_problem {
public:
    offset_on_line_problem(const internal_geometry& curve, const internal_geometry& line, double offset)
        : fine_problem(&curve), point_(line.line_point()), direction_(line.line_direction()),
          offset_(offset) {}

    // The value is zero just when the shifted point is on the line. For a line through (0, 0)
    // along (1, 0) and a shifted point (3, 2) it is 3 * 0 - 2 * 1 = -2. In the slope the line's
    // point drops out, being constant, and the tangent's rate takes the place of the tangent.
    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override {
        const auto [tangent, rate] = tangent_of(frame);
        return value_and_slope{cross(frame.point + offset_ * perp(tangent) - point_, direction_),
                               cross(frame.first + offset_ * perp(rate), direction_)};
    }

private:
    vec2 point_, direction_;
    double offset_;
};

const g_node* held_line_through(g_node& point) {
    for (const half_edge* edge : active_edges(point, d_type::coincident))
        if (g_node& line = edge->far_node();
            line.is_line() && (line.is_held_geometry() || reaches_fixed_through_bundles(line)))
            return &line;
    return nullptr;
}

// The normal runs from a foot on the curve for a given distance to a point on a fixed line.
std::optional<double> foot_of_given_normal(const d_node& tangent, g_node& curve, double start) {
    g_node* normal = normal_line_of(tangent);
    if (!normal) return std::nullopt;
    for (const half_edge* to_foot : active_edges(*normal, d_type::coincident)) {
        g_node& foot = to_foot->far_node();
        // The foot must lie on the normal and on the curve, and the tip on the normal too;
        // otherwise the distance between them would not be measured along the normal.
        if (!foot.is_point() || !find_coincident_preferring_attached(foot, curve)) continue;
        for (const half_edge* to_tip : incident_edges(foot, d_type::distance)) {
            d_node& length = to_tip->constraint();
            g_node& tip = to_tip->far_node();
            if (is_shared_distance(length) || length.walk_through() || length.variable() || !tip.is_point() ||
                !find_coincident_preferring_attached(tip, *normal))
                continue;
            const g_node* rail = held_line_through(tip);
            if (!rail) continue;
            const curve_frame frame = curve.geometry().frame_at(start);
            // The sign keeps the tip on the side of the curve where it is now. With a first
            // derivative (1, 0) and the tip at (0, 2) from the frame's point, the cross product is
            // 0 * 0 - 2 * 1 = -2, so the offset is minus the length. A tip on the tangent itself
            // gets plus.
            const bool to_the_left =
                cross(tip.geometry().point_point() - frame.point, frame.first) < -res_angular();
            offset_on_line_problem problem(curve.geometry(), rail->geometry(),
                                           (to_the_left ? -1 : 1) * length.current_value());
            // The first foot, tip and rail that fit settle the matter: if the solve fails, no
            // other candidate is tried and the caller goes on to its next search.
            const auto solution = solve_parameter(problem, start);
            return solution ? std::optional(solution.t) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<double> tangency_with(const internal_geometry& line, const d_node& tangent,
                                    const g_node& curve) {
    const found_parameter contact = measure_fallback(curve.geometry(), tangent.data(), line);
    return contact.found ? std::optional(contact.t) : std::nullopt;
}

std::optional<double> tangency_across_normal(const d_node& tangent, const g_node& curve) {
    const g_node* normal = normal_line_of(tangent);
    if (!normal) return std::nullopt;
    // A line at right angles to the normal runs as the tangent has to run, whatever direction the
    // line of the tangency has at present.
    const internal_line across(normal->geometry().line_point(), perp(normal->geometry().line_direction()));
    return tangency_with(across, tangent, curve);
}

std::optional<double> parameter_of_common_point(g_node& curve, g_node& line) {
    for (const half_edge* edge : active_edges(curve, d_type::coincident))
        if (edge->is_attached() && edge->far_node().is_point() &&
            find_coincident_preferring_attached(edge->far_node(), line))
            return help_parameter_for_end(*edge);
    return std::nullopt;
}

// On a straight piece no step can find the tangency, so the start is moved to where the curve next bends,
// in the direction of the point that it shares with the line.
std::optional<double> off_straight_piece(g_node& node, g_node& line, double start) {
    const internal_geometry& curve = node.geometry();
    const curve_frame here = curve.frame_at(start);
    parameter_interval* interval = curve.curve_parameter_interval();
    if (!curve.is_bounded() || length(here.second) > res_linear() || !interval) return std::nullopt;
    const std::optional<double> goal = parameter_of_common_point(node, line);
    std::optional<interval_piece> piece(std::in_place);
    if (!goal || !interval->locate(start, *piece, false)) return std::nullopt;

    const bool forwards = *goal > start;
    const double nudge = 5 * curve.parameter_resolution();
    // Each round looks just past the next bound. With start 0.2, goal 3, bounds at 1 and 2 and a
    // nudge of 0.005, the trials are 1.005 and 2.005; the first that shows curvature, or a
    // direction other than at the start, is returned. A trial at or past the goal gives the goal
    // itself.
    while (piece) {
        const interval_bound& bound = forwards ? *piece->upper : *piece->lower;
        const double t = forwards ? bound.lower_end_value() + nudge : bound.upper_end_value() - nudge;
        if (forwards ? t >= *goal : t <= *goal) return goal;
        const curve_frame there = curve.frame_at(t);
        if (length(there.second) > res_linear() ||
            std::abs(cross(unit(there.first), unit(here.first))) > res_angular())
            return t;
        piece = forwards ? interval->piece_above(bound, false) : interval->piece_below(bound, false);
    }
    return std::nullopt;
}

bool move_tangent_parameter(const subproblem& sub, half_edge& edge) {
    g_node &curve = edge.node(), &line = edge.far_node();
    const d_node& tangent = edge.constraint();
    position_record* help = help_position_for_end(edge);
    if (!line.is_line() || !help || help->is_held()) return false;

    // This flag and the current parameter are read before the scope switches to the original
    // positions; the same parameter() call after the switch gives the start.
    const bool keep_shift = in_trial_mode() || sub.is_growth_search();
    const double current = help->parameter();
    position_mode_scope as_drawn(position_mode::original);
    const double start = help->parameter();
    const curve_range range = curve.geometry().parameter_range();
    // On a range that is not bounded both values are wrapped first, so full turns do not count:
    // with a period of 6.283, current 6.5 and start 0.1 give 0.217 - 0.1 = 0.117.
    const double shift = range.bounded ? current - start : range.wrap(current) - range.wrap(start);

    std::optional<double> t = foot_of_given_normal(tangent, curve, start);
    if (!t) t = tangency_across_normal(tangent, curve);
    if (!t) t = off_straight_piece(curve, line, start);
    if (!t) t = tangency_with(line.geometry(), tangent, curve);
    if (!t || std::abs(*t - start) < res_angular()) return false;

    // The mode is restored before the write, so that the result does not go to the original
    // positions. With start 0.4, current 0.5 and a result of 0.9, a trial or growth search writes
    // 1.0 and so keeps its shift, while other solves write 0.9.
    as_drawn.restore();
    help->set_mode_parameter(keep_shift ? *t + shift : *t);
    return true;
}

// The incidence of the point at that end of the curve at which an extra entry holds the tangency.
half_edge* joint_at_held_end(const subproblem& sub, const half_edge& end) {
    const p_node* parameter = p_node_at(end);
    if (!end.node().is_parametric_or_spline() || !parameter ||
        !any_of(sub.extra_entries, [&](const extra_entry& extra) { return extra.parameter == parameter; }))
        return nullptr;
    const limit_reached limit = parameter->position().limit();
    if (limit == limit_reached::none) return nullptr;
    const curve_range range = end.node().geometry().parameter_limits();
    return point_on_curve_at_parameter(end.node(), limit == limit_reached::upper ? range.upper : range.lower);
}

d_node* joining_constraint(const subproblem& sub, const d_node& tangent) {
    if (&tangent.first() == &tangent.second()) return nullptr;
    const half_edge* first = joint_at_held_end(sub, tangent.first_edge());
    const half_edge* second = first ? joint_at_held_end(sub, tangent.second_edge()) : nullptr;
    if (!second) return nullptr;
    // When both ends meet in one point, the first incidence is itself the constraint to release.
    // When they end in two points of one bundle, it is the first step from the one point to the
    // other.
    if (&first->far_node() == &second->far_node()) return &first->constraint();
    related_members identical(sub, first->far_node(), relation_class::bundle);
    return identical.contains(second->far_node()) ? identical.first_step_to(second->far_node()) : nullptr;
}

} // namespace

bool tangent_start_preparation(subproblem& sub) {
    bool changed = false;
    for (const std::vector<member_record>* records : {&sub.members, &sub.fixed_members}) {
        for (const member_record& record : *records) {
            if (!record.node->is(geometry_kind::parametric)) continue;
            for (half_edge& edge : record.node->all_edges())
                if (edge.constraint().is(d_type::tangent) && subproblem_has_entry(sub, edge.constraint()))
                    changed |= move_tangent_parameter(sub, edge);
        }
    }
    return changed;
}

void tangent_chain_release(subproblem& sub, constraint_stack& detached) {
    if (sub.extra_entries.empty()) return;
    for (const d_node* tangent : constraints_of(sub)) {
        d_node* joint = tangent->is(d_type::tangent) ? joining_constraint(sub, *tangent) : nullptr;
        // The test for attachment also keeps a joint that two tangencies share from being pushed
        // twice, since the first of them has detached it.
        if (!joint || !joint->is_attached() || joint->has_p_node_edge || joint->p_node_edge_at_end ||
            !has_entry(*joint))
            continue;
        joint->solver_record()->without_equation = true;
        joint->set_status_and_detach(node_status::pruned);
        detached.push(joint);
    }
}

} // namespace rkn
