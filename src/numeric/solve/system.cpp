#include "numeric/solve/system.h"

#include "curves/measure/dependence.h"
#include "foundation/deep_call.h"
#include "foundation/scoped_value.h"
#include "geometry/position_mode.h"
#include "geometry/relations/distances.h"
#include "graph/constraints/d_predicates.h"
#include "graph/queries/collections.h"
#include "graph/unknowns/r_node.h"
#include "kinds/sets/set_node.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/entries.h"
#include "numeric/sizing.h"
#include "numeric/solve/radius_guard.h"
#include "partition/counts.h"
#include "resolution/apply_solution.h"
#include "resolution/proxy/internal_unknown.h"

#include <algorithm>

namespace rkn {
namespace {

tolerances resolution_tolerances() { return {res_linear(), res_angular() * angle_scale()}; }

void step_member(const subproblem& sub, const member_record& member, std::span<const double> step) {
    freedom_values own{};
    for (int i = 0; i < member.freedom_count; ++i)
        if (member.has_unknown(i)) own[i] = step[member.column(i)];
    if (member.derivatives.translation_reversed) own[0] = -own[0];
    if (member.rotation_reversed) own[rotation_freedom_index(sub, *member.node)] *= -1;
    member.node->add_step(std::span(own).first(member.freedom_count));
}

deep_call update_curve(g_node& curve, bool deep, traversal_mark& done, bool& succeeded,
                       const subproblem* solved) {
    if (!done.set(curve)) co_return;
    node_stack copies;
    collect_sub_node_tree(curve.original_node(), copies);
    for (g_node* copy : copies) {
        for (half_edge& edge : copy->attached_edges()) {
            const d_node& dependence = edge.constraint();
            if (!dependence.is_dependence() || &dependence.first() != copy) continue;
            g_node& driver = dependence.second().offset_root_node();
            if (is_dependence_first_end(driver)) co_await update_curve(driver, deep, done, succeeded, solved);
        }
    }
    succeeded &= node_reevaluate(curve, deep, false, solved);
}

// A point that every length of a scalable set can be measured from: its first centre, else where its first
// two lines that cross meet, else a point of its first line.
std::optional<vec2> set_reference_point(const scalable_set_g_node& set) {
    if (const std::optional<vec2> centre = first_centre(set)) return centre;
    const internal_geometry* first_line = nullptr;
    std::optional<vec2> crossing;
    for (const g_node& member : set.members) {
        const internal_geometry& shape = member.geometry();
        if (!shape.is_line() || crossing) continue;
        if (!first_line)
            first_line = &shape;
        else
            crossing = line_line_intersection(*first_line, shape);
    }
    if (crossing) return crossing;
    if (first_line) return first_line->line_point();
    return std::nullopt;
}

// The widest length of a scalable set where it lies now: how far its members reach from a point of it
// (centres, and lines by their distance), and the radii of those that scale with it.
double width_of(const scalable_set_g_node& set) {
    const std::optional<vec2> reference = set_reference_point(set);
    if (!reference) return 0;
    double width = 0;
    for (const g_node& member : set.members) {
        const internal_geometry& shape = member.geometry();
        if (shape.is_line()) width = std::max(width, point_distance_to_g(*reference, shape));
        if (!has_centre(member)) continue;
        width = std::max(width, distance(shape.generic_point(), *reference));
        if (member.is_fixed_geometry()) continue;
        if (shape.is_circle()) width = std::max(width, std::abs(shape.circle_radius()));
        if (shape.is_ellipse()) width = std::max(width, std::abs(shape.ellipse_major_radius()));
    }
    return width;
}

// Where a length of the set that a dimension holds lies now: a member's radius, or a distance between two
// members. Such a length, asked to be nothing, can be met only by a set of no size.
std::optional<double> length_held_within(d_node_base& dimension, const scalable_set_g_node& set) {
    if (r_node* radius = dimension.as_r_node())
        return radius->geometry && radius->geometry->parent_set() == &set ? radius->measure() : std::nullopt;
    d_node* length = dimension.as_d_node();
    if (!length || !group_internal_distance(*length) || length->first().parent_set() != &set)
        return std::nullopt;
    return length->measured_value();
}

// A length that the dimension holds in the set, which could be told from nothing where the host has the set,
// and now cannot. The dimension holds it apart from the set's scale, so it is measured there again.
bool shrunk_to_nothing(d_node_base& dimension, const scalable_set_g_node& set) {
    const std::optional<double> now = length_held_within(dimension, set);
    if (!now || std::abs(*now) >= res_linear()) return false;
    const position_mode_scope as_held(position_mode::original);
    const std::optional<double> held = length_held_within(dimension, set);
    return held && std::abs(*held) >= res_linear();
}

} // namespace

void set_fine_tolerances(subproblem& sub) {
    const double rounding = res_epsilon * std::max(sub.step_bound, curve_parameter_bound(sub));
    const tolerances coarse = resolution_tolerances();
    const bool too_coarse = rounding > coarse.linear || rounding > coarse.angular;
    // The angular resolution is scaled by the size of the geometry, which may be far smaller than its reach
    // from the origin. Where only that cap is below the rounding, it is the angles' alone: the lengths keep
    // the rounding of their numbers, since the resolution may be a good part of so small a geometry.
    sub.length_tolerance = std::min(rounding, coarse.linear);
    sub.angle_tolerance = too_coarse ? coarse.angular : rounding;
}

tolerances fine_tolerances(const subproblem& sub) { return {sub.length_tolerance, sub.angle_tolerance}; }

double residual_norm2(subproblem& sub, std::vector<double>& residual) {
    residual.assign(static_cast<std::size_t>(sub.row_count), 0.0);
    for (const equation_list* list : {&sub.equations, &sub.inequality_watches})
        for (const auto& equation : *list)
            if (equation->has_rows()) equation->residual(residual);
    return norm_squared(residual);
}

linearisation subproblem_fill_jacobian(subproblem& sub) {
    linearisation jacobian(sub.row_count, sub.unknown_count, default_step_limit(sub));
    for (const equation_list* list : {&sub.equations, &sub.inequality_watches})
        for (const auto& equation : *list)
            if (equation->has_rows()) equation->first_derivatives(jacobian);
    for_each_equation(sub.gradient_terms, &constraint_equation::first_derivatives, jacobian);
    return jacobian;
}

rank_result rank_of_rows(subproblem& sub, rank_options options) {
    return subproblem_fill_jacobian(sub).rank(options, sub.last_rank);
}

bool subdiagram_converged(subproblem& sub, std::span<const double> residual, accuracy wanted) {
    // Derivatives by differences are too rough for a minimisation to reach the fine tolerances.
    const bool coarse = wanted == accuracy::resolution || (sub.constrained && !sub.gradient_terms.empty());
    const tolerances within = coarse ? resolution_tolerances() : fine_tolerances(sub);
    return all_of(sub.equations,
                  [&](const auto& e) { return !e->has_rows() || e->converged(residual, within); }) &&
           all_of(sub.inequality_watches,
                  [&](const auto& e) { return e->converged(residual, fine_tolerances(sub)); }) &&
           all_of(sub.equations, [](const auto& e) { return e->parameters_hold(); });
}

void scale_step(std::span<double> step, double factor) {
    for (double& component : step) component *= factor;
}

void apply_step_to_members(subproblem& sub, std::span<const double> step) {
    sub.moved = true;
    for (const member_record& member : sub.members)
        if (member.freedom_count > 0) step_member(sub, member, step);
    {
        double& tolerance = current_settings().length_tolerance;
        const scoped_value finer(tolerance, std::min(tolerance, res_epsilon * sub.step_bound));
        update_dependent_members(sub, false);
    }
    for (const auto& equation : sub.equations) {
        equation->refresh_parameter();
        equation->apply_step(step);
        equation->update_chirality();
    }
}

void jig_unknowns(subproblem& sub, double factor) {
    std::vector<double> step(static_cast<std::size_t>(sub.unknown_count));
    double phase = 0.2;
    for (double& component : step) {
        component = phase * factor * 0.01 * sub.model_size;
        phase += 0.179238475;
        if (phase > 0.5) phase -= 1;
    }
    for_each_equation(sub.equations, &constraint_equation::limit_step, std::span(step));
    for (const member_record& member : sub.members)
        for (int i = 0; i < member.freedom_count; ++i)
            if (is_radius_unknown(member, i)) step[member.column(i)] = std::abs(step[member.column(i)]);
    apply_step_to_members(sub, step);
    for_each_equation(sub.equations, &constraint_equation::rescale);
}

void forget_least_scale_holds(subproblem& sub) {
    for (member_record& member : sub.members) member.held_at_least_scale = false;
    for (member_record& member : sub.carried_members) member.held_at_least_scale = false;
}

bool some_set_held_at_least_scale(const subproblem& sub) {
    const auto held = [](const member_record& member) { return member.held_at_least_scale; };
    return std::ranges::any_of(sub.members, held) || std::ranges::any_of(sub.carried_members, held);
}

const scalable_set_g_node* set_scaled_by(const member_record& member) {
    const auto* set = node_cast<scalable_set_g_node>(*member.node);
    return set && member.has_unknown(scale_freedom) ? set : nullptr;
}

double scale_of(const scalable_set_g_node& set) { return std::abs(set.geometry().mode_transform().scale); }

bool has_centre(const g_node& member) {
    const internal_geometry& shape = member.geometry();
    return is_point_or_circle(shape.kind()) || shape.is_ellipse();
}

std::optional<vec2> first_centre(const scalable_set_g_node& set) {
    for (const g_node& member : set.members)
        if (has_centre(member)) return member.geometry().generic_point();
    return std::nullopt;
}

bool some_set_shrunk_to_a_point(const subproblem& sub) {
    return std::ranges::any_of(sub.members, [&](const member_record& member) {
        const scalable_set_g_node* set = set_scaled_by(member);
        if (!set) return false;
        const double scale = scale_of(*set);
        if (scale >= 1) return false;
        // The set's width scales with it, so where it stood at its full size it was as much wider.
        const double width = width_of(*set);
        if (width < res_linear() && width >= scale * res_linear()) return true;
        return std::ranges::any_of(
            sub.entries, [&](const constraint_entry& entry) { return shrunk_to_nothing(*entry.node, *set); });
    });
}

void subdiagram_finish(subproblem& sub, bool loosely) {
    for (const equation_list* list : {&sub.equations, &sub.pending_equations, &sub.inequality_watches})
        for_each_equation(*list, &constraint_equation::store_parameters);
    for (const member_record& member : sub.members) {
        g_node& node = *member.node;
        if (loosely || sub.inexact_data) node.set_mode_value(mode_result::partial);
        if (node.is_a(node_class::parameter_unknown))
            write_chain_parameter(*node_cast<internal_unknown_chain>(node), true);
        else if (node.is(geometry_kind::scalable_set))
            node.flag_mode_value(node.current_mode_word());
    }
}

void abandon_positions(subproblem& sub) {
    for (const member_record& member : sub.members) member.node->refresh_mode_transform(true);
}

bool update_dependent_members(subproblem& sub, bool deep, const subproblem* solved) {
    node_set done;
    bool succeeded = true;
    for (const member_record& member : sub.members)
        if (is_dependence_first_end(*member.node))
            succeeded &= subproblem_member_update(*member.node, deep, done, solved);
    return succeeded;
}

bool subproblem_member_update(g_node& curve, bool deep, traversal_mark& done, const subproblem* solved) {
    bool succeeded = true;
    update_curve(curve, deep, done, succeeded, solved).run();
    return succeeded;
}

} // namespace rkn
