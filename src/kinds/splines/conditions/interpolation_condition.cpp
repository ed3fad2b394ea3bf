/*
 * Keeps one interpolation condition in step with the host's variables, the graph nodes reached
 * through its links, and the curve itself. The links decide where a value is read: with them the
 * geometry and variables speak, without them the stored vector does. Back pointers from host
 * variables to the condition are set and cleared with the condition's lifetime and on each new
 * record. The remaining code derives the constraint status, keeps two saved copies of it, and
 * decides from them whether a change is to be reported.
 */
#include "kinds/splines/conditions/interpolation_condition.h"

#include <utility>

#include "curves/measure/dependence.h"
#include "graph/constraints/d_node.h"
#include "graph/unknowns/v_node.h"
#include "kinds/splines/spline_node.h"
#include "partition/partition.h"

namespace rkn {
namespace {

g_node* far_node_of(const half_edge* edge) { return edge ? &edge->far_node() : nullptr; }

// Answers for a condition that has neither a constraint nor a geometry link. On a spline that is
// not dependent, rigid or fixed, only a lasting condition gets a status other than unknown;
// elsewhere the spline's own public status is translated.
d_node_status d_status_from_spline(const interpolation_condition& condition, const spline_g_node& spline) {
    if (!is_dependent_curve(spline) && !spline.is_rigid() && !spline.is_fixed_geometry())
        return condition.holds_always() ? D_BETWEEN_SET_MEMBERS : D_UNKNOWN;
    if (!spline.is_interp_dependent()) return D_UNKNOWN;
    // Point conditions skip this case and follow the status of the scalable spline below.
    if (spline.is_scalable() && !is_point_condition(condition.type)) return D_BETWEEN_SET_MEMBERS;
    switch (spline.public_status.current) {
    case G_UNKNOWN: return D_UNKNOWN;
    case G_FIXED:
    case G_FROZEN: return D_BETWEEN_FIXED;
    case G_OVER_DEFINED: return D_OVER_DEFINED;
    case G_NON_ALGEBRAIC: return D_NON_ALGEBRAIC;
    case G_NOT_CONSISTENT: return D_NOT_CONSISTENT;
    case G_NOT_CHANGED: return D_NOT_CHANGED;
    case G_WELL_DEFINED:
    case G_UNDER_DEFINED: return D_SOLVED;
    default: return D_NOT_CONSISTENT_UNKNOWN;
    }
}

} // namespace

interpolation_condition::interpolation_condition(spline_g_node& spline, int index,
                                                 const condition_record& record, bool added_by_engine)
    : condition_record(record), index(index), added_by_engine(added_by_engine), spline_(&spline) {
    link_host_variables(this);
}

interpolation_condition::~interpolation_condition() { link_host_variables(nullptr); }

// A variable that another condition has taken over meanwhile is left to it.
void interpolation_condition::link_host_variables(interpolation_condition* owner) const {
    // With an owner, both variables are claimed whatever they pointed to before. With null, only
    // those that still point here are cleared.
    for (v_node* variable : {host_variable_a, host_variable_b})
        if (variable && (owner || variable->condition == this)) variable->condition = owner;
}

// Unlinking has to come first: the variables to release are read from the record that the next
// statement overwrites.
void interpolation_condition::assign(const condition_record& record) {
    link_host_variables(nullptr);
    static_cast<condition_record&>(*this) = record;
    link_host_variables(this);
}

void interpolation_condition::set_vector(vec2 value) {
    vector = zero_second_derivative && length(value) > res_epsilon ? vec2{} : value;
}

// Yields the constraint itself, whereas the accessors below yield the node at the far end of their
// half-edge.
d_node* interpolation_condition::constraint() const {
    return links.constraint ? &links.constraint->constraint() : nullptr;
}
g_node* interpolation_condition::geometry() const { return far_node_of(links.geometry); }
v_node* interpolation_condition::variable_a() const {
    return node_cast<v_node>(far_node_of(links.variable_a));
}
v_node* interpolation_condition::variable_b() const {
    return node_cast<v_node>(far_node_of(links.variable_b));
}
// Prefers the linked geometry over the model point, but only if there is a point. Geometry made
// for a condition without one is not returned, and the result is then null.
g_node* interpolation_condition::interp_geometry() const { return point && geometry() ? geometry() : point; }

bool interpolation_condition::has_detached_variable() const {
    for (const v_node* variable : {host_variable_a, host_variable_b}) {
        d_node_base* tied = variable ? variable->dimension() : nullptr;
        if (const d_node* edge = tied ? tied->as_d_node() : nullptr; edge && !edge->is_fully_attached())
            return true;
    }
    return false;
}

vec2 interpolation_condition::value_on_curve() const {
    return spline_value_by_type(type, parameter, *spline_);
}

vec2 interpolation_condition::current_vector() const {
    return point && current_position_mode() != position_mode::original
               ? interp_geometry()->geometry().point_point()
               : vector;
}

// A direction without a length variable counts as having length 1. With a length of 5 and a line
// direction of (0.6, 0.8) the target is (3, 4).
vec2 interpolation_condition::target_value() const {
    const g_node* shape = geometry();
    const v_node *a = variable_a(), *b = variable_b();
    if (!shape && !a) return current_vector();
    if (!shape) return {a->value(), b ? b->value() : 0.0};
    if (is_point_condition(type)) return shape->geometry().point_point();
    return (a ? a->value() : 1.0) * shape->geometry().line_direction();
}

// When the second derivative is held at zero the variables are its components. Otherwise a
// condition of two equations has its magnitude here, so a derivative of (3, 4) gives 5, and a
// condition of one equation has its scalar in x.
double interpolation_condition::variable_value(const v_node& variable) const {
    const vec2 value = value_on_curve();
    if (zero_second_derivative) return &variable == variable_b() ? value.y : value.x;
    return equations() == 2 ? length(value) : value.x;
}

// The point wins whatever the duration. A lasting condition without a point keeps its vector,
// because the curve must follow it and not the reverse.
void interpolation_condition::refresh_vector(bool points_only) {
    if (point)
        vector = point->geometry().point_point();
    else if (!points_only && duration == condition_duration::creation_only)
        vector = value_on_curve();
}

// Both saved copies receive the old status and the current one restarts as unknown. Under
// autoconstrain the pending flag forces one report even if the status ends up the same.
void interpolation_condition::save_d_status() {
    first_saved_d_status_ = second_saved_d_status_ = std::exchange(d_status, D_UNKNOWN);
    if (spline_->owner_partition()->kind == evaluation_kind::autoconstrain) report_pending_ = true;
}

// Being exchanges, these restore the original state when called twice.
void interpolation_condition::swap_first_d_status() { std::swap(d_status, first_saved_d_status_); }
void interpolation_condition::swap_second_d_status() { std::swap(d_status, second_saved_d_status_); }

// The flag is consumed by the call, so it forces a single report; the next call compares statuses
// alone.
bool interpolation_condition::take_d_status_change(bool against_first) {
    return std::exchange(report_pending_, false) ||
           d_status != (against_first ? first_saved_d_status_ : second_saved_d_status_);
}

vec2 spline_value_by_type(condition_type type, double parameter, const spline_g_node& spline) {
    const curve_frame frame = spline.geometry().frame_at(parameter);
    const double speed = length(frame.first);
    switch (type) {
    case condition_type::first_derivative: return frame.first;
    case condition_type::second_derivative: return frame.second;
    // Signed curvature: first (0, 2) and second (-2, 0) give 4 / 8 = 0.5, as on a circle of radius
    // 2.
    case condition_type::curvature: return {cross(frame.first, frame.second) / (speed * speed * speed), 0};
    case condition_type::tangent_direction: return unit(frame.first);
    case condition_type::tangent_length: return {speed, 0};
    default: return frame.point;
    }
}

void update_condition_d_statuses(spline_g_node& spline) {
    for (interpolation_condition* condition : spline.conditions()) {
        const spline_g_node& owner = condition->spline();
        // The constraint on the curve takes precedence; the geometry dependence is consulted only
        // without it.
        const half_edge* edge =
            condition->links.constraint ? condition->links.constraint : condition->links.geometry;
        if (!edge) {
            condition->d_status = d_status_from_spline(*condition, owner);
        } else if (&edge->node() == &edge->far_node() && owner.is_held_geometry()) {
            condition->d_status = D_BETWEEN_FIXED;
        } else {
            const d_node& constraint = edge->constraint();
            // A status already published is used as it is; otherwise the internal one is converted
            // first.
            const bool published = constraint.public_status != d_status::unknown;
            condition->d_status =
                for_host(published ? constraint.public_status : public_d_status(constraint.status()));
        }
    }
}

} // namespace rkn
