/*
 * Adds constraints and equations between the nodes and variables of two conditions whose splines
 * are related, and removes tangencies that such conditions make redundant. The relating operations
 * first ask whether the two conditions correspond, then skip whatever already holds or may not be
 * joined. Constraints go into the internal list of the first condition's partition through a rule
 * context, which also remembers whether something was added. Pruning works the other way: it walks
 * from a spline through its points to other splines and compares the tangents that lasting
 * conditions impose there.
 */
#include "kinds/splines/conditions/related_splines.h"

#include <algorithm>
#include <cmath>

#include "cascade/match/image_pruning.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "cascade/match/pattern_paths.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/equation_term.h"
#include "graph/unknowns/v_node.h"
#include "kinds/patterns/pattern_node.h"
#include "kinds/splines/spline_node.h"
#include "partition/partition.h"
#include "resolution/internal/structure_node.h"

namespace rkn {
namespace {

// Two that each hold the curve straight for good have nothing to tell each other.
bool correspond(const interpolation_condition& a, const interpolation_condition& b) {
    const auto always_straight = [](const interpolation_condition& c) {
        return c.zero_second_derivative && c.holds_always();
    };
    return a.type == b.type && !(always_straight(a) && always_straight(b));
}

// The model point comes before the linked geometry here, the opposite of interp_geometry(). The
// result may be null, which callers must test.
g_node* node_of(const interpolation_condition& condition) {
    return condition.point ? condition.point : condition.geometry();
}

rule_context rule_for(const interpolation_condition& condition) {
    return rule_context(condition.spline().owner_partition()->internal_constraint_list);
}

// Gathers the equations in which v has a term, then looks for one of them among the terms of w.
bool share_equation(const v_node& v, const v_node& w) {
    node_set equations;
    for (half_edge& term : v.terms.all()) equations.set(term.holder());
    const edge_range terms = w.terms.all();
    return std::any_of(terms.begin(), terms.end(),
                       [&](const half_edge& term) { return equations.is_set(term.holder()); });
}

// States v = factor * w.
bool relate(v_node* v, v_node* w, double factor) {
    // A shared equation counts as already related. This keeps repeated calls from stacking up
    // copies of the same equation.
    if (!v || !w || share_equation(*v, *w)) return false;
    e_node& equation = *new e_node(v->owner_partition()->internal_equation_list, {.constant = 0.0});
    equation.reset();
    equation.add_term(*v, 1.0);
    // The equation is v - factor * w = 0. With a factor of -1 and w at 0.5, v must be -0.5.
    equation.add_term(*w, -factor);
    return true;
}

bool relate_variables(const interpolation_condition& a, const interpolation_condition& b,
                      double factor = 1.0) {
    // Both pairs must be tried. The second call stands to the left of || so that success with the
    // first pair cannot short-circuit it.
    const bool first = relate(a.variable_a(), b.variable_a(), factor);
    return relate(a.variable_b(), b.variable_b(), factor) || first;
}

void make_parallel(g_node& a, g_node& b, rule_context& rule) {
    if (!parallel(a, b) && may_be_joined(a, b)) rule.imply(d_type::parallel, a, b);
}

// Where a constraint meets a spline at a fixed parameter.
std::optional<double> fixed_parameter(const g_node& spline, link constraint) {
    // Empty when the constraint has no parameter node at this spline, or when that parameter is
    // free to move.
    const p_node* place =
        constraint.constraint->has_p_node ? p_node_at_end(spline, *constraint.constraint) : nullptr;
    return place && place->is_fixed() ? std::optional(place->parameter()) : std::nullopt;
}

struct directed_place {
    double parameter;
    vec2 tangent;
};

// The place at which one of the spline's own points lies on it, when a condition gives the tangent there.
std::optional<directed_place> directed_place_of(const spline_g_node& spline, const g_node& point,
                                                link coincidence) {
    const std::optional<double> t = fixed_parameter(spline, coincidence);
    const std::optional<vec2> tangent = t ? spline_tangent_condition_at(spline, *t) : std::nullopt;
    if (!tangent) return std::nullopt;
    // What counts as the spline's own point depends on what defines it: its conditions if it is
    // interpolated, its control points otherwise.
    const bool own =
        (spline.is_interp_dependent() ? spline.condition_index(point) : spline.control_point_index(point))
            .has_value();
    // A foreign point is refused only while its coincidence is fully attached.
    if (coincidence.constraint->is_fully_attached() && !own) return std::nullopt;
    return directed_place{*t, *tangent};
}

// A tangency whose contact parameter is not fixed never qualifies, since it could slide away from
// the common point.
bool touches_at(const g_node& spline, link tangency, double parameter) {
    const std::optional<double> t = fixed_parameter(spline, tangency);
    return t && spline.geometry().same_parameter_point(*t, parameter);
}

bool prune_tangencies_of(spline_g_node& spline) {
    bool pruned = false;
    for (link point : active_links(spline, d_type::coincident, kinds::point)) {
        const std::optional<directed_place> here = directed_place_of(spline, point, point);
        if (!here) continue;
        for (link other : active_links(point, d_type::coincident, kinds::spline).outside(spline)) {
            const std::optional<directed_place> there =
                directed_place_of(*node_cast<spline_g_node>(other.to), point, other);
            // Both tangents are unit vectors, so the cross product is the sine of the angle
            // between them. Opposite directions pass too: (1, 0) and (-1, 0) give 0.
            if (!there || std::abs(cross(here->tangent, there->tangent)) > res_angular()) continue;
            const link tangency = touches(spline, other);
            // The tangency must touch both splines at the very parameters of the common point. One
            // that acts elsewhere on either curve says something the conditions do not, and stays.
            if (!tangency || !touches_at(spline, tangency, here->parameter) ||
                !touches_at(other, tangency, there->parameter))
                continue;
            pruned |= prune(tangency);
            prune_images(*tangency.constraint);
        }
    }
    return pruned;
}

} // namespace

bool spline_conditions_make_identical(interpolation_condition& a, interpolation_condition& b) {
    if (!correspond(a, b)) return false;
    rule_context rule = rule_for(a);
    if (g_node* first = node_of(a), *second = node_of(b); first && second) {
        // Lines are only made parallel, because they stand for a direction and their positions
        // need not agree. Points are made identical unless they are already.
        if (first->is_line())
            make_parallel(*first, *second, rule);
        else if (first != second && !identical(first, second) && may_be_joined(first, second))
            rule.imply(d_type::identical, first, second);
    }
    // The equations are added by the left operand, so it must be evaluated even if the rule has
    // already changed something. Swapping the operands would lose them.
    return relate_variables(a, b) || rule.changed();
}

// Needs a node on both sides and leaves the variables alone; spline_conditions_relate_if_matching
// relates those, with the sign that mirroring requires.
bool spline_conditions_make_symmetric(interpolation_condition& a, interpolation_condition& b, g_node& axis) {
    g_node *first = node_of(a), *second = node_of(b);
    if (!correspond(a, b) || !first || !second) return false;
    rule_context rule = rule_for(a);
    // A point that is its own mirror image can only lie on the axis, so a coincidence replaces the
    // symmetry.
    if (first->is_point() && identical(first, second)) {
        if (!lies_on(first, axis) && may_be_joined(first, axis)) rule.imply(d_type::coincident, first, axis);
    } else if (!has_symmetry_link(first, second, axis) && may_be_joined(first, second, axis)) {
        d_node* symmetry = rule.state(d_type::symmetric, first, second, axis);
        // A help line stands for a direction only.
        if (first->is_line()) symmetry->decomposition()->release_position();
    }
    return rule.changed();
}

bool spline_conditions_make_patterned(interpolation_condition& a, interpolation_condition& b, g_node& pattern,
                                      int steps) {
    if (!correspond(a, b)) return false;
    rule_context rule = rule_for(a);
    if (g_node* first = node_of(a), *second = node_of(b); first && second) {
        // A linear pattern translates without turning, so directions stay parallel whatever the
        // number of steps. Other cases need a constraint through the pattern that carries the step
        // count.
        if (first->is_line() && pattern.is(geometry_kind::linear_pattern)) {
            make_parallel(*first, *second, rule);
        } else if (!find_link_through(*first, *second, pattern) && may_be_joined(first, second, pattern)) {
            add_internal_d_with_value(*first, *second, pattern, steps, rule.implied());
            // The constraint above was not made by a method of the rule, so it is noted by hand
            // before changed() is asked.
            rule.note();
        }
    }
    return relate_variables(a, b) || rule.changed();
}

bool spline_conditions_relate_if_matching(interpolation_condition& a, interpolation_condition& b) {
    // Mirroring reverses the sense of turning: a curvature of 0.5 on one side goes with -0.5 on
    // the other. Lengths keep their sign.
    return correspond(a, b) && relate_variables(a, b, a.type == condition_type::curvature ? -1.0 : 1.0);
}

// The first match in the spline's list wins. Conditions that do not hold always are passed over,
// as their tangent may change later. A first derivative of (3, 4) yields (0.6, 0.8).
std::optional<vec2> spline_tangent_condition_at(const spline_g_node& spline, double parameter) {
    for (const interpolation_condition* condition : spline.conditions()) {
        const bool directs = condition->type == condition_type::first_derivative ||
                             condition->type == condition_type::tangent_direction;
        if (directs && condition->holds_always() &&
            spline.geometry().same_parameter_point(condition->parameter, parameter))
            return unit(condition->current_vector());
    }
    return std::nullopt;
}

bool prune_spline_tangent_constraints(partition& part) {
    // A tangency between splines needs two of them, so the walk is skipped below that.
    if (part.counts.splines < 2) return false;
    bool pruned = false;
    for_each_bundle(part.unknown_list, kinds::spline, [&](g_node& node) {
        spline_g_node& spline = *node_cast<spline_g_node>(node);
        if (spline.condition_count() > 0) pruned |= prune_tangencies_of(spline);
    });
    return pruned;
}

} // namespace rkn
