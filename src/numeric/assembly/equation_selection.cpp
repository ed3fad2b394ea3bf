#include "numeric/assembly/equation_selection.h"

#include "geometry/relations/identity_tests.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/radius_carrier.h"
#include "graph/unknowns/v_node.h"
#include "host/context.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/entries.h"
#include "numeric/equations/equation_makers.h"

namespace rkn {
namespace {

// It is free to take any value until an inequality stops it.
bool serves_only_an_inequality(d_node_base& node) {
    if (const v_node* variable = node.variable()) return variable->has_inequality_and_one_relation();
    const e_node* equation = node.as_e_node();
    return equation && any_of(equation->terms, [](const equation_term* term) {
               const v_node* variable = node_cast<v_node>(term->node());
               return variable && variable->has_inequality_and_one_relation();
           });
}

equation_list* equation_list_for(subproblem& sub, d_node_base& node) {
    if (serves_only_an_inequality(node)) return sub.partition_mode ? nullptr : &sub.pending_equations;
    const d_node* constraint = node.as_d_node();
    const bool objective = constraint && constraint->constrained_solve_flag() && !sub.partition_mode;
    return objective ? &sub.objective_terms : &sub.equations;
}

// A circle's link to its radius carrier compares the circle's radius with the giver's. Where the two stand
// for one record of the sub-problem, a circle and its own copy, they have one radius unknown: the link holds
// already, and a row for it would only pin that radius where it is.
bool links_within_one_record(const r_node& radius) {
    const radius_carrier_node* carrier = radius.carrier();
    if (!carrier || radius.node().parent_set()) return false;
    const member_record* own = member_record_of(radius.node());
    return own && own->is_moving() && own == member_record_of(carrier->giver());
}

// The sharing of unknowns gives two equal circles one radius unknown, but a moving circle whose radius is no
// freedom has none to give or take: a circle equal to it keeps a radius of its own, which only a row holds.
// Where both are such circles, whether one moves or not, neither has a radius freedom that the solve could
// let go: each keeps the radius that its set gives it, and the two take no row, as other equal circles do.
bool radius_can_be_shared(const g_node& first, const g_node& second) {
    const auto fixed_radius_moving = [](const g_node& circle) {
        return circle.is(geometry_kind::circle_variant) && circle.member && circle.member->is_moving();
    };
    return fixed_radius_moving(first) == fixed_radius_moving(second) ||
           (first.is(geometry_kind::circle_variant) && second.is(geometry_kind::circle_variant));
}

class equation_selector {
public:
    equation_selector(subproblem& sub, assembly_purpose purpose, traversal_mark& refreshed_curves)
        : sub_(sub), purpose_(purpose), refreshed_curves_(refreshed_curves) {}

    void make_for(const constraint_entry& entry) {
        d_node_base& node = *entry.node;
        if (marks_.absorbed.is_set(node)) return;
        if (is_inequality_entry(entry)) {
            if (solving()) add_host_equation(site_in(sub_.inequality_watches), *node.as_e_node());
            return;
        }
        equation_list* list = equation_list_for(sub_, node);
        if (!list) return;
        const equation_site site = site_in(*list);
        if (e_node* equation = node.as_e_node()) {
            add_host_equation(site, *equation);
        } else if (entry.state != entry_state::to_solve || entry.without_equation) {
            return;
        } else if (r_node* radius = node.as_r_node()) {
            if (!radius->profile_geometry() && !links_within_one_record(*radius))
                add_radius_equation(site, *radius);
        } else if (d_node& constraint = *node.as_d_node(); !needs_no_equation(constraint)) {
            if (!special_equation(site, constraint)) ordinary_equation(site, constraint);
        }
    }

    equation_site site_in(equation_list& list) const { return {sub_, list, refreshed_curves_}; }

private:
    bool solving() const { return purpose_ == assembly_purpose::solve; }
    bool sharing() const { return purpose_ != assembly_purpose::over_definition_analysis; }

    const member_record* rotation_owner(const g_node& node) const {
        const int rotation = rotation_freedom_index(sub_, node);
        return rotation == no_freedom || !node.member ? nullptr : node.member->freedoms[rotation].owner;
    }

    static bool directions_agree(const d_node& constraint) {
        const internal_geometry &a = constraint.first().geometry(), &b = constraint.second().geometry();
        return constraint.is(d_type::parallel) ? directions_parallel(a, b) : directions_perpendicular(a, b);
    }

    // The sharing turns each member onto its class, so only a set can be left turning apart from what it
    // should be parallel or perpendicular to. Nor can one rotation that it shares with fixed lines turn it
    // onto all of them: where two of its lines are held by fixed lines, turning it onto one may turn it away
    // from the other. A shared rotation keeps two directions only as they stand. Fixed lines of one class
    // that the host holds apart keep rotations of their own, and a member turned onto one of them then
    // stands apart from the other, which no rotation of the solve turns: there the relation keeps its row.
    bool direction_is_shared(const d_node& constraint, const g_node& first, const g_node& second) const {
        if (!solving()) return directions_agree(constraint);
        const member_record *a = rotation_owner(first), *b = rotation_owner(second);
        if (!a || !b || !current_options().solve_all_over_rigid) return true;
        if (first.is_set() || second.is_set()) return a == b && directions_agree(constraint);
        const bool moves = is_moving_member(first) || is_moving_member(second);
        if (!moves || directions_agree(constraint)) return true;
        return a != b && (a->is_moving() || b->is_moving());
    }

    bool needs_no_equation(d_node& constraint) const {
        const g_node& first = subproblem_standin_node(constraint.first());
        const g_node& second = subproblem_standin_node(constraint.second());
        if ((&first == &second && constraint.walk_through()) || constraint.is(d_type::profile_tie))
            return true;
        if (coincides_by_construction(constraint)) return true;
        if (!sharing()) return false;
        switch (constraint.type()) {
        case d_type::parallel:
        case d_type::perpendicular: return direction_is_shared(constraint, first, second);
        case d_type::equal_radius:
            return solving() ? first.is_circle() && second.is_circle() && radius_can_be_shared(first, second)
                             : constraint.first().is(geometry_kind::circle) &&
                                   constraint.second().is(geometry_kind::circle);
        case d_type::equal_major_radius:
        case d_type::equal_minor_radius: return !solving() || (first.is_ellipse() && second.is_ellipse());
        default:
            return solving() && constraint.condition_object() &&
                   is_interpolation_driven(constraint.first()) && !constraint.variable();
        }
    }

    // A concentricity or identity has a row for each freedom that its ends do not share.
    void unshared_freedoms_equation(const equation_site& site, d_node& constraint) const {
        const g_node& first = subproblem_standin_node(constraint.first());
        const g_node& second = subproblem_standin_node(constraint.second());
        const bool one_family = &first != &second && &first.offset_root_node() == &second.offset_root_node();
        int rows = constraint.configuration();
        if (!first.is_set() && !second.is_set() && !one_family) {
            for (int i = 0; i < std::min(rows, first.member->freedom_count); ++i)
                if (first.member->freedoms[i].owner == second.member->freedoms[i].owner) rows = i;
        }
        if (rows > 0) add_dimension_equation(site, constraint, rows);
    }

    // True when the constraint has been dealt with.
    bool special_equation(const equation_site& site, d_node& constraint) {
        g_node &first = constraint.first(), &second = constraint.second();
        if (sharing() && (constraint.is(d_type::concentric) || constraint.bundle))
            return unshared_freedoms_equation(site, constraint), true;
        if (constraint.bundle) return equation_by_type(site, constraint), true;
        switch (constraint.type()) {
        case d_type::distance:
            return constraint.related_ends ? add_offset_distance_equation(site, constraint)
                                           : zero_distance_equation_for(site, constraint);
        case d_type::coincident:
            return (first.is_point() || second.is_point()) &&
                   combined_equation_scan(
                       site, first.is_point() ? constraint.first_edge() : constraint.second_edge(), marks_);
        case d_type::tangent:
            return is_curve_node(first) && is_curve_node(second) && carried_by_set(first) &&
                   carried_by_set(second) &&
                   (curve_constraint_special_equation(site, constraint) ||
                    add_set_tangency(site, constraint));
        default: return false;
        }
    }

    void ordinary_equation(const equation_site& site, d_node& constraint) {
        const bool on_curve = is_curve_node(constraint.first()) || is_curve_node(constraint.second());
        if (!on_curve || constraint.measure_kind() != d_type::distance)
            equation_by_type(site, constraint);
        else if (!curve_constraint_special_equation(site, constraint))
            add_curve_contact(site, constraint);
    }

    void equation_by_type(const equation_site& site, d_node& constraint) {
        if (constraint.related_ends)
            add_offset_distance_equation(site, constraint);
        else if (constraint.is(d_type::dependence))
            dependence_equation_for(site_in(sub_.gradient_terms), constraint);
        else if (!equation_of_own_kind(site, constraint))
            add_dimension_equation(site, constraint, constraint.configuration());
    }

    constraint_equation* equation_of_own_kind(const equation_site& site, d_node& constraint) {
        switch (constraint.type()) {
        case d_type::distance:
            if (constraint_equation* along = point_distance_equation_for(site, constraint)) return along;
            // The analyses of rank count a distance as the one freedom that it removes, and so does the
            // solve of a whole partition, which excludes rows by that count.
            return solving() && !sub_.partition_mode ? meeting_points_equation_for(site, constraint)
                                                     : nullptr;
        case d_type::angle: return pattern_angle_equation_for(site, constraint);
        case d_type::coincident: return tangent_line_point_equation_for(site, constraint);
        case d_type::curve_length: return add_curve_length_equation(site, constraint);
        case d_type::symmetry_member:
        case d_type::symmetry_axis: return add_symmetry_equation(site, constraint, marks_.absorbed);
        case d_type::pattern_member: return add_pattern_equation(site, constraint, marks_.absorbed);
        case d_type::midpoint_end:
        case d_type::midpoint_centre: return add_midpoint_equation(site, constraint, marks_.absorbed);
        case d_type::curve_parameter: return add_parameter_equation(site, constraint);
        case d_type::control_point: return add_control_point_equation(site, constraint);
        default:
            if (!is_spline_condition_d_type(constraint.type())) return nullptr;
            return constraint.value_link() ? add_derivative_link_equation(site, constraint)
                                           : add_spline_condition_equation(site, constraint);
        }
    }

    subproblem& sub_;
    assembly_purpose purpose_;
    traversal_mark& refreshed_curves_;
    grouping_marks marks_;
};

} // namespace

void make_equations(subproblem& sub, assembly_purpose purpose, traversal_mark& refreshed_curves) {
    equation_selector selector(sub, purpose, refreshed_curves);
    for (const constraint_entry& entry : sub.entries) selector.make_for(entry);
    for (const member_record& member : sub.members)
        if (member.node->is(geometry_kind::profile))
            add_profile_equation(selector.site_in(sub.equations), *member.node);
}

} // namespace rkn
