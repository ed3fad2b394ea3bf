/*
 * Ties one constraint on a spline to the interpolation condition that can satisfy it, so that the
 * constraint is met by turning a line or writing variables. Binding goes one of two ways: through
 * the condition that owns the constraint, or through the conditions lying at the parameter where
 * the constraint touches the spline. Only the first way sets condition_, and reapply() branches on
 * that. A successful bind also marks the nodes it will write, so bindings that share a mark can't
 * write the same node. The curve is not fitted again here; that is left to the caller, after
 * reapply().
 */
#include "resolution/internal/condition_replay.h"

#include "curves/pairs/match.h"
#include "geometry/relations/identity_tests.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/implied_constraints.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/v_node.h"
#include "graph/walks/marking_walks.h"
#include "kinds/splines/spline_node.h"

namespace rkn {
namespace {

// Nothing but the spline's dependence on it holds the node.
bool serves_only_the_spline(const g_node& node) {
    return node.incident.attached_count() == 1 && node.terms.attached_count() == 0;
}

bool gives_direction(condition_type type) {
    return type == condition_type::first_derivative || type == condition_type::tangent_direction;
}

// The turn is composed even when it is within rounding; only the answer leaves such a small turn
// out.
bool turn_line(g_node& line, vec2 direction) {
    internal_geometry& geometry = line.geometry();
    transform turn;
    turn_onto(geometry.line_direction(), unit(direction), geometry.line_point(), turn);
    geometry.compose_mode_transform(turn, true);
    return !turn.is_identity(precision::rounding);
}

bool set_variable(v_node& variable, double value) {
    // Compared before the write, since afterwards the difference would be zero. A change below the
    // tolerance is still written, but not reported.
    const bool changed = std::abs(value - variable.value()) >= length_tolerance();
    variable.set_value(value, true);
    return changed;
}

} // namespace

std::optional<condition_replay> condition_replay::bind(spline_g_node& spline, half_edge& edge,
                                                       traversal_mark& taken) {
    condition_replay replay(edge);
    d_node& constraint = edge.constraint();
    const bool at_parameter = constraint.is(d_type::tangent) ||
                              (constraint.is(d_type::derivative_direction) && constraint.derivative_link());
    if (!(at_parameter ? replay.bind_at_parameter(spline) : replay.bind_to_own_condition(spline)))
        return std::nullopt;
    // Nodes are marked one by one, so a bind that fails on a later node leaves the earlier ones
    // marked. The mark is then spent, and a caller has to give up the whole spline rather than try
    // further edges with it.
    for (g_node* node : replay.nodes())
        if (!serves_only_the_spline(*node) || !taken.set(*node)) return std::nullopt;
    return replay;
}

bool condition_replay::bind_to_own_condition(const spline_g_node& spline) {
    for (interpolation_condition* condition : spline.conditions()) {
        if (!condition->holds_always() || is_point_condition(condition->type) ||
            condition->constraint() != &edge_->constraint())
            continue;
        condition_ = condition;
        direction_ = condition->geometry();
        variables_ = {condition->variable_a(), condition->variable_b()};
        // The first condition that matches decides. If it has neither a line nor a variable, there
        // is nothing to write and the bind fails.
        return !nodes().empty();
    }
    return false;
}

bool condition_replay::bind_at_parameter(const spline_g_node& spline) {
    d_node& constraint = edge_->constraint();
    const bool tangent = constraint.is(d_type::tangent);
    p_node* own = p_node_at(*edge_);
    const p_node* held = own ? p_node_active_partner(*own, true) : nullptr;
    if (!held) return false;

    // The loop doesn't stop at a match, because the point and the direction at one parameter are
    // separate conditions and a tangency needs both.
    for (const interpolation_condition* condition : spline.conditions()) {
        if (std::abs(condition->parameter - held->parameter()) > spline.geometry().parameter_resolution())
            continue;
        if (is_point_condition(condition->type) && tangent) point_ = condition->geometry();
        if (gives_direction(condition->type) && !condition->holds_always())
            direction_ = condition->geometry();
    }
    const g_node& other = edge_->far_node();
    if (!direction_ || &other == &spline) return false;
    if (!tangent) {
        same_sense_ = constraint.data()->aligned;
        return other.is_line() || is_curve_node(other);
    }

    if (!point_) return false;
    if (const auto* far_spline = node_cast<spline_g_node>(other)) {
        // add_incidence() adds nothing when the far node is a curve node, so the contact must
        // already be one of the far spline's own condition or control points.
        if (!far_spline->condition_index(*point_) && !far_spline->control_point_index(*point_, true))
            return false;
    } else if (!other.is_line() && !other.is_circle()) {
        return false;
    }
    const dimension_data& data = *constraint.data();
    // Without a prescribed sense, the one that the geometry has now is kept for later replays.
    // Directions (1, 0) and (-1, 0) have the product -1, so reapply() will turn the line onto the
    // reversed tangent; a right angle gives 0 and counts as the same sense.
    same_sense_ = data.tangent_kept && data.tangent_prescribed
                      ? data.tangent_equal
                      : dot(direction_->geometry().line_direction(), far_tangent()) >= -res_angular();
    return true;
}

// The contact point is left out, because it is only read and never set by a replay.
small_vector<g_node*, 3> condition_replay::nodes() const {
    small_vector<g_node*, 3> set_by_it;
    for (g_node* node : std::initializer_list<g_node*>{direction_, variables_[0], variables_[1]})
        if (node) set_by_it.push_back(node);
    return set_by_it;
}

vec2 condition_replay::far_tangent() const {
    const internal_geometry& other = edge_->far_node().geometry();
    if (other.is_line()) return other.line_direction();
    // The tangent of a circle is at right angles to the radius through the contact point, so that
    // point must be bound before this is called.
    if (other.is_circle()) return perp(unit(point_->geometry().generic_point() - other.circle_center()));
    const half_edge& far_end = edge_->partner();
    return unit(other.derivative_at(help_parameter_for_end(far_end).value_or(0), help_side_for_end(far_end)));
}

void condition_replay::add_incidence(constraint_ring& internal) const {
    g_node& other = edge_->far_node();
    if (!point_ || is_curve_node(other)) return;
    const g_node* fixed_point = find_fixed_through_bundles(*point_);
    const g_node* fixed_other = find_fixed_through_bundles(other);
    // Two fixed nodes that already meet need no coincidence to hold them together.
    const bool holds_anyway = fixed_point && fixed_other &&
                              point_coincides_with_g(fixed_point->geometry(), fixed_other->geometry());
    if (!holds_anyway && !coincident_d_between(*point_, other))
        add_internal_d_node(*point_, d_type::coincident, other, internal);
}

bool condition_replay::reapply() const {
    // The far tangent is read afresh on each call, so the line follows the other geometry wherever
    // it has moved since the bind.
    if (!condition_) return turn_line(*direction_, same_sense_ ? far_tangent() : -far_tangent());

    const vec2 wanted = condition_->current_vector();
    bool moved = direction_ && turn_line(*direction_, wanted);
    // With a line, the vector is split into direction and length: (3, 4) turns the line to (0.6,
    // 0.8) and writes 5. Without one, the variables take 3 and 4. The call stands before "||
    // moved" so that it runs even when something has moved already.
    if (variables_[0]) moved = set_variable(*variables_[0], direction_ ? length(wanted) : wanted.x) || moved;
    if (variables_[1]) moved = set_variable(*variables_[1], wanted.y) || moved;
    return moved;
}

} // namespace rkn
