#include "numeric/assembly/member_setup.h"

#include "geometry/basic_geometry.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/implied_constraints.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"
#include "kinds/sets/set_node.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/entries.h"
#include "numeric/equations/equation.h"
#include "partition/partition.h"
#include "resolution/proxy/internal_unknown.h"

#include <algorithm>

namespace rkn {
namespace {

// ---- Scales

// The range in use is mapped onto the model's size; when the constraints are spread along the curve, that
// is no more than three times the stretch that they cover.
double parameter_scale_of(const subproblem& sub, g_node& node) {
    const internal_geometry& curve = node.geometry();
    curve_range range = curve.parameter_limits();
    if (!range.bounded) {
        range.upper = range.lower + curve.parametric_period();
    } else {
        curve_range used{range.upper, range.lower};
        box places;
        for (half_edge& edge : node.attached_edges()) {
            const std::optional<double> help = help_parameter_for_end(edge);
            if (!help || !subproblem_has_entry(sub, edge.constraint())) continue;
            const double t = range.clamp(curve.normalise_parameter(*help));
            used = {std::min(used.lower, t), std::max(used.upper, t)};
            places.add(curve.point_at(t));
        }
        if (places.size() > 0.05 * sub.model_size)
            range = {std::max(range.lower, used.lower - used.width()),
                     std::min(range.upper, used.upper + used.width())};
    }
    return range.width() <= res_epsilon ? 10 * sub.model_size : sub.model_size / range.width();
}

const p_node* variable_p_node(const subproblem& sub, const g_node& variable) {
    if (current_counts().ellipses + current_counts().parametric_curves + current_counts().splines == 0)
        return nullptr;
    for (d_node* constraint : constraints_of(sub))
        if (const p_node* parameter = constraint->edge_p_node();
            parameter && parameter->variable == &variable)
            return parameter;
    return nullptr;
}

void scale_scalar_unknown(const subproblem& sub, g_node& node, derivative_record& record) {
    if (node.is_variable()) {
        if (const p_node* parameter = variable_p_node(sub, node))
            record.parameter_scale = parameter_scale_of(sub, parameter->curve());
        if (node.has_orientation()) record.rotation_scale = angle_scale();
    } else if (node.is_a(node_class::parameter_unknown)) {
        if (g_node* curve = first_owner_other_end(*node_cast<internal_unknown>(node));
            curve && is_curve_node(*curve))
            record.parameter_scale = parameter_scale_of(sub, *curve);
    } else if (node.is_a(node_class::angle_unknown)) {
        record.rotation_scale = angle_scale();
    } else if (node.is_a(node_class::magnitude_unknown)) {
        record.derivative_vector_scale = curvature_scale();
    }
}

void set_scales(const subproblem& sub, g_node& node, derivative_record& record) {
    if (node.is(geometry_kind::scalar_unknown)) return scale_scalar_unknown(sub, node, record);
    if (node.is_parameter_like() || is_point_or_circle(node.kind())) return;

    record.rotation_scale = angle_scale();
    if (node.is_line() || node.is(geometry_kind::linear_pattern)) record.origin = sub.centre;
    if (is_curve_node(node)) record.parameter_scale = parameter_scale_of(sub, node);
    if (is_ellipse_or_its_offset(node.kind())) {
        const internal_geometry& ellipse = node.geometry().underlying_geometry();
        record.rotation_scale =
            std::max({ellipse.ellipse_major_radius(), ellipse.ellipse_minor_radius(), length_tolerance()}) /
            pi;
    }
}

// A set that its fixed members hold moves only as they let it: a scalable set that they keep in place by the
// scale or the turn about their point that they leave it; a slide along the line that holds a set is stepped
// along the axis nearer to that line. A rigid set's stand-ins for fixed geometry that no tie of the solve
// holds hold it as its fixed members do, in every step: given as unknowns, the turn that they keep would
// go to whatever shares it, which would turn alone. The search for what conflicts holds nothing of the sort:
// out of its count, those freedoms would take with them the rows that only the set could meet.
void hold_what_fixed_members_take(const subproblem& sub, member_record& record) {
    const auto* set = node_cast<set_g_node>(*record.node);
    if (!set) return;
    const auto hold = [&](int freedom) { record.freedoms[freedom].state = freedom_state::held; };
    // A set that no constraint of the sub-problem reaches holds only itself, by its fixed members.
    const bool stand_ins_hold = sub.shares_unknowns && an_entry_reaches(sub, *set);
    const std::optional<motion_left> left = stand_ins_hold ? set->held_in_the_solve() : set->held_motion();
    // A turn that the steps of a scalable set keep, held by its stand-ins, is no unknown either: handed to
    // whatever shares it, it would turn that alone while the set stayed.
    const bool scalable = node_cast<scalable_set_g_node>(*set) != nullptr;
    if (stand_ins_hold && scalable) {
        const std::optional<motion_left> stepped = set->held_in_the_steps();
        if (stepped && !stepped->turns) hold(rotation_freedom_index(sub, *set));
    }
    if (!left) return;
    if (!left->turns) hold(rotation_freedom_index(sub, *set));
    if (scalable && !left->scales) hold(scale_freedom);
    if (!left->slide_line) return hold(x_shift_freedom), hold(y_shift_freedom);
    const vec2 along = left->slide_line->line_direction();
    record.derivatives.slide = along;
    hold(std::abs(along.x) < std::abs(along.y) ? x_shift_freedom : y_shift_freedom);
}

// A copy of the node stands in a set, which has let the node out for the solve.
bool let_out_of_a_set(const g_node& node) {
    if (node.parent_set()) return false;
    const node_side_list& copies = node.sub_nodes();
    return std::any_of(copies.begin(), copies.end(), [&](const g_node* copy) {
        return copy->proxied_node() == &node && copy->parent_set();
    });
}

// An ellipse let out of its set keeps the radii of its copy, which moves with the set as one body; a circle
// keeps its radius the same way. So does a copy of such an ellipse, as a piece solved apart makes one: the
// radii that it gave the copy would come back to the ellipse, and leave the copy in the set out of shape.
void hold_radii_of_ellipse_let_out(member_record& record) {
    if (!record.node->is_ellipse()) return;
    const g_node* source = record.node;
    while (source && !let_out_of_a_set(*source)) source = source->proxied_node();
    if (!source) return;
    record.freedoms[major_radius_freedom].state = freedom_state::held;
    record.freedoms[minor_radius_freedom].state = freedom_state::held;
}

void member_record_setup(const subproblem& sub, member_record& record, member_role role, int index) {
    g_node& node = *record.node;
    const bool fixed = role == member_role::fixed;
    record = member_record(node);
    record.role = role;
    record.index = index;
    record.freedom_count = fixed ? node_freedom_count(node) : node_unknown_count(sub, node);
    record.freedoms.fill(
        {&record, -1, role == member_role::moving ? freedom_state::free : freedom_state::of_fixed});
    record.derivatives = derivative_record(node.is_parameter_like() ? nullptr : &node.geometry());
    set_scales(sub, node, record.derivatives);
    if (role != member_role::moving) return;
    hold_radii_of_ellipse_let_out(record);
    hold_what_fixed_members_take(sub, record);
    // A translation keeps the size of a scalable set, and so does a circle or ellipse that has left it with
    // its radii.
    const auto* scalable = node_cast<scalable_set_g_node>(node);
    if (scalable && (node.is_translated() || scalable->size_held_by_member_left_out()))
        record.freedoms[scale_freedom].state = freedom_state::held;
}

// An end that lies in a set, or is otherwise no member, still needs somewhere to put its derivatives.
void give_carried_record(subproblem& sub, g_node& node) {
    if (node.member || node.is_parameter_like()) return;
    node.member = &sub.carried_members.emplace_back(node);
    member_record_setup(sub, *node.member, member_role::carried, 0);
}

// ---- Anchors

g_node* only_fixed_member(const g_node& set) {
    g_node* found = nullptr;
    for (g_node& member : *set.member_list()) {
        if (!member.is_fixed_geometry()) continue;
        if (found) return nullptr;
        found = &member;
    }
    return found;
}

set_anchor make_set_anchor(g_node& fixed) {
    partition& part = *fixed.owner_partition();
    const internal_geometry& shape = fixed.geometry();
    std::unique_ptr<internal_geometry> place;
    if (fixed.is_point())
        place = std::make_unique<internal_point>(shape.point_point());
    else
        place = std::make_unique<internal_line>(shape.line_point(), shape.line_direction());

    set_anchor anchor;
    anchor.fixed_node = &fixed;
    anchor.copy = new g_node(part.unknown_list, std::move(place));
    anchor.fixed_place = shape.mode_transform();
    g_node& copy = *anchor.copy;
    copy.reset_solving_state();
    copy.clear_class_ids();
    copy.set_fixity(fixed_state::fixed);
    fixed.set_fixity(fixed_state::free);
    anchor.identity = &add_identical(copy, fixed, part.internal_constraint_list);
    copy.copy_class_ids(fixed);
    for (half_edge& edge : copy.attached_edges())
        if (edge.constraint().is(d_type::parallel) && same_cluster(edge.far_node(), fixed))
            anchor.parallel = &edge.constraint();
    return anchor;
}

void replace_fixed_member(subproblem& sub, const g_node& old_node, g_node& new_node) {
    for (member_record& fixed : sub.fixed_members)
        if (fixed.node == &old_node) fixed.node = &new_node;
    sub.forget_lookup();
}

void build_set_anchors(subproblem& sub) {
    node_stack anchored;
    for (const member_record& member : sub.members) {
        g_node* fixed = member.node->is(geometry_kind::set) ? only_fixed_member(*member.node) : nullptr;
        if (fixed && (fixed->is_point() || fixed->is_line()) && subproblem_has_fixed_member(sub, *fixed))
            anchored.push(fixed);
    }
    for (g_node* fixed : anchored) {
        const set_anchor& anchor = sub.anchors.emplace_back(make_set_anchor(*fixed));
        sub.add_entry(*anchor.identity);
        if (anchor.parallel) sub.add_entry(*anchor.parallel);
        replace_fixed_member(sub, *fixed, *anchor.copy);
    }
}

// ---- Extra entries

void hold_parameter(const extra_entry& extra) {
    extra.parameter->constraint().has_p_node_edge = true;
    extra.parameter->own_edge = extra.edge;
    extra.parameter->fixed = fixed_state::fixed;
}

void free_parameter(const extra_entry& extra) {
    p_node& parameter = *extra.parameter;
    parameter.fixed = fixed_state::free;
    parameter.own_edge = nullptr;
    const p_node* opposite = p_node_at(parameter.referenced->partner());
    parameter.constraint().has_p_node_edge = opposite && opposite->is_fixed();
}

extra_entry make_extra_entry(half_edge& end) {
    const bool had_parameter = p_node_at(end) != nullptr;
    p_node& parameter = get_or_make_p_node_at(end);
    if (parameter.is_fixed() && parameter.own_edge)
        return {parameter.own_constraint(), parameter.own_edge, &parameter, true, false};

    d_node& constraint = end.constraint();
    d_node* edge = new d_node(d_type::curve_parameter, end.node(), end.far_node(),
                              constraint.owner_partition()->internal_constraint_list);
    edge->reset();
    const extra_entry extra{edge, &edge->first_edge(), &parameter, false, !had_parameter};
    hold_parameter(extra);
    return extra;
}

void merge_extra_entries(subproblem& sub) {
    for (const extra_entry& extra : sub.extra_entries) {
        hold_parameter(extra);
        if (extra.uses_existing && subproblem_has_entry(sub, *extra.constraint)) continue;
        sub.add_entry(*extra.constraint);
        ++sub.merged_extra_count;
    }
}

// The help parameters of constraints between the geometries that an equation names are its unknowns too.
void link_equation_to_curves(const subproblem& sub, e_node& equation) {
    node_set named, linked;
    for (const equation_term* term : equation.terms)
        if (!term->node().is_variable()) named.set(term->node());
    for (const equation_term* term : equation.terms) {
        g_node& curve = term->node();
        if (!is_curve_node(curve) || !linked.set(curve)) continue;
        for (half_edge& edge : curve.attached_edges())
            if (named.is_set(edge.far_node()) && subproblem_has_entry(sub, edge.constraint()) &&
                help_position_for_end(edge))
                equation.dimension_unknowns.push_back(&edge);
    }
}

} // namespace

void subproblem::setup_members() {
    delete_equations(*this);
    distance_lines.clear();
    forget_lookup();
    build_set_anchors(*this);
    if (use_extra_entries) merge_extra_entries(*this);

    has_geometry = has_merged_members = false;
    for (member_record& record : members) record.node->member = &record;
    for (member_record& record : fixed_members) record.node->member = &record;
    for (constraint_entry& entry : entries) {
        entry = {*entry.node, entry.state};
        entry.node->entry = &entry;
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        member_record_setup(*this, members[i], member_role::moving, static_cast<int>(i));
        has_geometry |= !members[i].node->is_parameter_like();
    }
    for (std::size_t i = 0; i < fixed_members.size(); ++i)
        member_record_setup(*this, fixed_members[i], member_role::fixed, static_cast<int>(i));
    for (const constraint_entry& entry : entries) {
        if (const r_node* radius = entry.node->as_r_node()) give_carried_record(*this, radius->node());
        if (const d_node* constraint = entry.node->as_d_node())
            for (const half_edge* end : ends_of(*constraint)) give_carried_record(*this, end->node());
    }
    subproblem_detect_constrained(*this);
}

void subproblem_reset_members(subproblem& sub) {
    for (const member_record& record : sub.members) record.node->member = nullptr;
    for (const member_record& record : sub.fixed_members) record.node->member = nullptr;
    for (const member_record& record : sub.carried_members) record.node->member = nullptr;
    sub.carried_members.clear();
    for (const constraint_entry& entry : sub.entries) entry.node->entry = nullptr;
    for (; sub.merged_extra_count > 0; --sub.merged_extra_count) sub.entries.pop_back();
    subproblem_release_anchors(sub);
}

void subproblem_release_anchors(subproblem& sub) {
    for (; !sub.anchors.empty(); sub.anchors.pop_back()) {
        const set_anchor& anchor = sub.anchors.back();
        for (d_node* constraint : {anchor.parallel, anchor.identity}) {
            if (!constraint) continue;
            sub.equations.remove_if(
                [&](const auto& equation) { return equation->constraint() == constraint; });
            sub.entries.pop_back();
            constraint->unlink();
        }
        replace_fixed_member(sub, *anchor.copy, *anchor.fixed_node);
        // The tie held it to its copy only as closely as the solve comes; fixed, it goes back to its place.
        anchor.fixed_node->geometry().set_mode_transform(anchor.fixed_place);
        anchor.fixed_node->set_fixity(fixed_state::fixed);
        if (!sub.released_anchor_copies)
            sub.released_anchor_copies = std::make_unique<node_list>(anchor.copy->owner_partition());
        anchor.copy->move_to(*sub.released_anchor_copies);
    }
}

void delete_equations(subproblem& sub) {
    for (equation_list* list : {&sub.equations, &sub.pending_equations, &sub.inequality_watches,
                                &sub.objective_terms, &sub.gradient_terms})
        list->clear();
    for (constraint_entry& entry : sub.entries) entry.equation = nullptr;
    if (!sub.released_anchor_copies) return;
    for (const g_node& copy : *sub.released_anchor_copies)
        std::erase_if(sub.distance_lines, [&](const auto& measured) { return measured.second == &copy; });
    sub.released_anchor_copies->unlink_members();
}

bool subproblem_build_extra_entries(subproblem& sub) {
    edge_stack ends;
    for (const constraint_entry& entry : sub.entries) {
        const d_node* constraint = entry.node->as_d_node();
        if (!constraint || entry.state != entry_state::to_solve) continue;
        for (half_edge* end : ends_of(*constraint)) {
            const position_record* help =
                end->node().is_parameter_like() ? nullptr : help_position_for_end(*end);
            if (help && help->limit() != limit_reached::none && &end->node().original_node() == &end->node())
                ends.push(end);
        }
    }
    for (half_edge* end : ends) sub.extra_entries.push_back(make_extra_entry(*end));
    return !ends.empty();
}

void release_extra_entries(subproblem& sub) {
    for (const extra_entry& extra : sub.extra_entries) {
        if (extra.uses_existing) continue;
        free_parameter(extra);
        if (extra.created_parameter) extra.parameter->unlink();
        extra.constraint->unlink();
    }
    sub.extra_entries.clear();
    sub.use_extra_entries = false;
}

solve_links::solve_links(subproblem& sub) : sub_(sub) {
    for (const member_record& member : sub.members) {
        g_node& node = *member.node;
        if (!node.is_variable() && !node.terms.empty() && &node.original_node() != &node)
            node.owner_partition()->node_stack.push(&node);
        if (auto* set = node_cast<scalable_set_g_node>(node)) set->reevaluate_dependent_members();
    }
    for (const constraint_entry& entry : sub.entries)
        if (e_node* equation = entry.node->as_e_node(); equation && !equation->is_inequality())
            link_equation_to_curves(sub, *equation);
}

solve_links::~solve_links() {
    const auto first = std::find_if(sub_.members.begin(), sub_.members.end(),
                                    [](const member_record& member) { return !member.node->is_variable(); });
    if (partition* part = first == sub_.members.end() ? nullptr : first->node->owner_partition())
        part->node_stack.clear();
    for (const constraint_entry& entry : sub_.entries)
        if (e_node* equation = entry.node->as_e_node()) equation->dimension_unknowns.clear();
}

} // namespace rkn
