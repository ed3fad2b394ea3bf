/*
 * Turns one interpolation condition of a spline into graph nodes and constraints, and later moves
 * those nodes to the condition's current value. Building comes first: it clears and refills the
 * condition's links, which the other steps rely on. A spline that follows its conditions gets
 * driving geometry or variables, joined to it by dependences; a condition that must always hold
 * can also get a constraint on the curve. Entering a local set then fixes the variables and
 * retires the dependences.
 */
#include "kinds/splines/conditions/condition_graph.h"

#include <cmath>

#include "core/snapshot/records.h"
#include "geometry/basic_geometry.h"
#include "geometry/relations/carry.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/implied_constraints.h"
#include "graph/queries/relation_queries.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/v_node.h"
#include "kinds/splines/spline_node.h"
#include "partition/partition.h"
#include "resolution/proxy/member_proxy.h"

namespace rkn {
namespace {

// A constraint from a spline to itself that holds it to a condition on its derivatives.
class spline_bound_d_node final : public d_node {
public:
    // Both ends are the same spline, so the constraint involves no second node. It keeps a
    // reference to the condition, which must therefore outlive it.
    spline_bound_d_node(interpolation_condition& condition, d_type type)
        : d_node(type, condition.spline(), condition.spline(),
                 condition.spline().owner_partition()->internal_constraint_list),
          condition_(condition) {}

    interpolation_condition* condition_object() const override { return &condition_; }

private:
    interpolation_condition& condition_;
};

// Both callers deal with point conditions before they ask, so the default is reached only by a
// type that the switch does not list.
d_type d_type_of(condition_type type) {
    switch (type) {
    case condition_type::first_derivative: return d_type::first_derivative;
    case condition_type::second_derivative: return d_type::second_derivative;
    case condition_type::curvature: return d_type::curvature;
    case condition_type::tangent_direction: return d_type::derivative_direction;
    case condition_type::tangent_length: return d_type::derivative_length;
    default: return d_type::coincident;
    }
}

d_node& bind(interpolation_condition& condition, d_type type) {
    d_node& bound = *new spline_bound_d_node(condition, type);
    bound.reset();
    return bound;
}

// A first or second derivative ties one variable to each component. Any other condition that is
// not on a point has a single value, so only the first host variable counts. A null variable
// leaves its component untied.
void bind_host_variables(interpolation_condition& condition) {
    const auto tie = [&](v_node* variable, d_type type) {
        if (!variable) return;
        d_node& bound = bind(condition, type);
        variable->tie_to(bound);
        bound.data()->has_value = true;
        variable->reset_solving_state();
    };
    if (condition.type == condition_type::first_derivative) {
        tie(condition.host_variable_a, d_type::first_derivative_x);
        tie(condition.host_variable_b, d_type::first_derivative_y);
    } else if (condition.type == condition_type::second_derivative) {
        tie(condition.host_variable_a, d_type::second_derivative_x);
        tie(condition.host_variable_b, d_type::second_derivative_y);
    } else if (!is_point_condition(condition.type)) {
        tie(condition.host_variable_a, d_type_of(condition.type));
    }
}

// The node joins the partition's unknown list even when its state is fixed. The snapshot comes
// last and records the geometry as it was handed in.
g_node& make_node(const spline_g_node& spline, std::unique_ptr<internal_geometry> geometry,
                  fixed_state state) {
    g_node& node = *new g_node(spline.owner_partition()->unknown_list, std::move(geometry));
    node.set_fixity(state);
    node.reset_solving_state();
    take_g_snapshot(node.geometry());
    return node;
}

// The parameter only gives the position to start from. Nothing here keeps the point there;
// pin_point_to_spline does that by fixing the place on the curve.
d_node& make_coincidence(spline_g_node& spline, g_node& point, double parameter) {
    auto holder = std::make_unique<value_holder>(d_type::coincident);
    holder->set_first_position(position_record(spline.geometry(), parameter), spline.geometry());
    d_node& coincidence =
        *new d_node(d_type::coincident, spline, point, spline.owner_partition()->internal_constraint_list,
                    {std::move(holder)});
    coincidence.reset();
    return coincidence;
}

// A coincidence with no place node, or with one that is not fixed, does not count. With a
// resolution of 0.001, a place fixed at 0.5005 serves for 0.5, but one at 0.502 does not.
bool is_pinned_at(const spline_g_node& spline, const d_node& coincidence, double parameter) {
    const p_node* place = p_node_at_end(spline, coincidence);
    return place && place->is_fixed() &&
           std::abs(place->parameter() - parameter) < spline.geometry().parameter_resolution();
}

// The half-edge, at the spline, of a coincidence with the point: one that is there already if it will do.
half_edge& coincidence_with(spline_g_node& spline, g_node& point, double parameter, bool pinned) {
    // If no pin is wanted, any coincidence will do. Otherwise one that is loose or fixed elsewhere
    // is passed over and a new one is added beside it.
    d_node* existing = find_coincident_in_cluster(spline, point);
    if (existing && (!pinned || is_pinned_at(spline, *existing, parameter)))
        return existing->first().is_point() ? existing->second_edge() : existing->first_edge();
    return (pinned ? pin_point_to_spline(spline, point, parameter)
                   : make_coincidence(spline, point, parameter))
        .first_edge();
}

void constrain_curve_to_point(interpolation_condition& condition) {
    spline_g_node& spline = condition.spline();
    if (condition.point) {
        // One half-edge fills both links, as the pinned coincidence is itself what holds the
        // curve.
        condition.links.constraint = condition.links.coincidence =
            &coincidence_with(spline, *condition.point, condition.parameter, true);
        return;
    }
    // With no host point, a point made at the condition's vector takes its part. The coincidence
    // link stays null in this case.
    g_node& point = make_spline_point(spline, condition.current_vector());
    point.set_cluster_id(spline.owner_partition()->fresh_identity_id());
    condition.links.constraint = &pin_point_to_spline(spline, point, condition.parameter).first_edge();
}

void drive_curve_by_point(interpolation_condition& condition) {
    spline_g_node& spline = condition.spline();
    g_node* point = condition.holds_always() ? condition.point : nullptr;
    if (!point) {
        const vec2 position = condition.point ? condition.value_on_curve() : condition.current_vector();
        point = &make_spline_point(spline, position,
                                   condition.holds_always() ? fixed_state::fixed : fixed_state::free);
        point->set_cluster_id(-1);
    }
    condition.links.geometry = &make_dependence(spline, *point).first_edge();
    if (!condition.point) return;

    // The host may move the parameters of the inner points, but the ends stay the ends.
    const curve_range range = spline.geometry().parameter_range();
    const double t = condition.parameter, resolution = spline.geometry().parameter_resolution();
    // On a range from 0 to 1 with a resolution of 0.001, parameters 0.0005 and 0.9995 count as
    // ends and are pinned, while 0.5 is not. An unbounded range has no ends.
    const bool at_end = range.bounded && (t < range.lower + resolution || t > range.upper - resolution);
    condition.links.coincidence = &coincidence_with(spline, *point, t, at_end);
}

// The link is a reference into the condition's links, so the caller chooses whether this becomes
// the first or the second variable.
void make_variable(interpolation_condition& condition, half_edge*& link) {
    spline_g_node& spline = condition.spline();
    v_node& variable = *new v_node_linked(spline.owner_partition()->unknown_list,
                                          std::make_unique<vnode_record>(), condition);
    link = &make_dependence(spline, variable).first_edge();
    variable.reset_solving_state();
}

// A help line carries the direction of the derivative and a variable its size.
void drive_curve_by_derivative(interpolation_condition& condition) {
    spline_g_node& spline = condition.spline();
    // A zero second derivative has no direction to give a line, so it gets two variables instead,
    // one for each component. Other two-equation conditions get a line and one variable for the
    // length, and a tangent direction gets the line alone.
    const bool has_direction = condition.type == condition_type::tangent_direction ||
                               (condition.equations() == 2 && !condition.zero_second_derivative);
    if (has_direction) {
        // The line starts along the derivative that the curve has now, not the one wanted;
        // spline_condition_place_help_geometry turns it to the wanted one.
        auto line = std::make_unique<internal_line>(spline.geometry().point_at(condition.parameter),
                                                    unit(condition.value_on_curve()));
        condition.links.geometry =
            &make_dependence(spline, make_node(spline, std::move(line), fixed_state::free)).first_edge();
    }
    if (condition.type != condition_type::tangent_direction)
        make_variable(condition, condition.links.variable_a);
    if (condition.zero_second_derivative) make_variable(condition, condition.links.variable_b);
}

// The values that the condition's vector gives its first and second variable.
vec2 variable_values(const interpolation_condition& condition) {
    // Two equations without a second variable mean that a line holds the direction, so the first
    // variable takes the length: (3, 4) becomes (5, 0). With a second variable, (3, 4) stays as it
    // is.
    const vec2 vector = condition.current_vector();
    return condition.equations() == 2 && !condition.variable_b() ? vec2{length(vector), 0} : vector;
}

void pin_variable(v_node* variable, double value) {
    if (!variable) return;
    // The equation sets the constant minus the variable to zero, so a value of 5 gives 5 - v = 0.
    e_node& equation = *new e_node(variable->owner_partition()->internal_equation_list, {.constant = value});
    equation.reset();
    equation.add_term(*variable, -1.0);
}

} // namespace

g_node& make_spline_point(const spline_g_node& spline, vec2 position, fixed_state state) {
    return make_node(spline, std::make_unique<internal_point>(position), state);
}

// The driven node is the first end. Callers store the first half-edge, whose far node is then the
// driver.
d_node& make_dependence(g_node& driven, g_node& driver) {
    return make_internal_d_node(driven, driver, d_type::dependence,
                                driven.owner_partition()->internal_constraint_list, nullptr, false);
}

d_node& pin_point_to_spline(spline_g_node& spline, g_node& point, double parameter) {
    d_node& coincidence = make_coincidence(spline, point, parameter);
    p_node& place = get_or_make_p_node_at(coincidence.first_edge());
    // This flips the state, so it is right only for a place that is not yet fixed. Doing it twice
    // to one place would release it again.
    place.toggle_fixed();
    place.attach();
    return coincidence;
}

void spline_condition_build(interpolation_condition& condition) {
    condition.links = {};
    // This must be settled before the help geometry is made, because it decides between a line and
    // a second variable. Later steps here reuse the answer and do not measure the vector again.
    condition.zero_second_derivative = condition.type == condition_type::second_derivative &&
                                       length(condition.current_vector()) <= length_tolerance();
    bind_host_variables(condition);
    const bool drives = condition.spline().is_interp_dependent();
    if (is_point_condition(condition.type)) {
        // A spline that does not follow its conditions, with a condition that need not always
        // hold, gets no point and no links.
        if (drives)
            drive_curve_by_point(condition);
        else if (condition.holds_always())
            constrain_curve_to_point(condition);
        return;
    }
    // A derivative condition can both drive the curve and constrain it, unlike a point condition,
    // which takes one way or the other.
    if (drives) drive_curve_by_derivative(condition);
    if (condition.holds_always())
        condition.links.constraint = &bind(condition, d_type_of(condition.type)).first_edge();
}

void spline_condition_enter_local_set(interpolation_condition& condition, g_node& set) {
    // A node that is already in this set stays put. One from another set leaves a proxy there,
    // tied to it as identical, and this has to happen before the move, while its parent is still
    // the old set.
    if (g_node* node = condition.geometry(); node && node->parent_set() != &set) {
        // A proxy takes the node's place in the set that had it.
        if (g_node* other_set = node->parent_set())
            add_internal_d_node(*node, d_type::identical, make_member_proxy(*node, *other_set->member_list()),
                                set.owner_partition()->internal_constraint_list);
        node->move_to(*set.member_list());
    }
    const vec2 values = variable_values(condition);
    pin_variable(condition.variable_a(), values.x);
    pin_variable(condition.variable_b(), values.y);
    // The dependences are detached but not deleted, and the links keep pointing at them:
    // spline_condition_move_point still reaches the point through one.
    for (half_edge* edge :
         {condition.links.geometry, condition.links.variable_a, condition.links.variable_b}) {
        if (!edge) continue;
        edge->constraint().set_status_and_detach(node_status::pruned);
        edge->constraint().retired = true;
    }
}

void spline_condition_place_help_geometry(interpolation_condition& condition) {
    if (is_point_condition(condition.type)) return;
    if (g_node* line = condition.geometry()) {
        const internal_line target(condition.spline().geometry().point_at(condition.parameter),
                                   unit(condition.current_vector()));
        // For a first derivative the line is also carried onto the curve's point at the parameter.
        // For the others only its direction matters, so its position is left alone.
        if (condition.type == condition_type::first_derivative)
            move_g_onto_g(line->geometry(), target, true);
        else
            match_direction(line->geometry(), target);
    }
    // A vector within the length tolerance was built as zero, so both variables get exactly zero
    // and not its small remainder.
    const vec2 values = condition.zero_second_derivative ? vec2{} : variable_values(condition);
    if (v_node* a = condition.variable_a()) a->set_value(values.x);
    if (v_node* b = condition.variable_b()) b->set_value(values.y);
}

void spline_condition_move_point(interpolation_condition& condition) {
    // For a position condition the build fills only one of these two links, depending on whether
    // the spline follows its conditions. Both half-edges are at the spline, so the far node is the
    // point, which may be the host's own.
    const half_edge* edge =
        condition.links.constraint ? condition.links.constraint : condition.links.geometry;
    if (condition.type == condition_type::position && edge)
        edge->far_node().geometry().set_point(condition.current_vector());
}

} // namespace rkn
