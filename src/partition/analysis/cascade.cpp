#include "partition/analysis/cascade.h"

#include "automation/drag/move_and_evaluate.h"
#include "cascade/construction/construction_steps.h"
#include "cascade/equality/steps.h"
#include "cascade/implied/rules.h"
#include "cascade/pattern/pattern_steps.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "graph/class_numbering.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/constraints/midpoint/midpoint.h"
#include "graph/constraints/normal/normal.h"
#include "graph/constraints/sides.h"
#include "host/context.h"
#include "kinds/splines/conditions/related_splines.h"
#include "partition/analysis/dependent_edges.h"
#include "partition/analysis/fixed_constraints.h"
#include "partition/analysis/ordering.h"
#include "partition/node_passes.h"
#include "pending/cascade_equality.h"
#include "pending/cascade_implied.h"

#include <algorithm>
#include <utility>

namespace rkn {
namespace {

// Ends a sequence of steps joined by `||`: it reports a change, or the host has aborted.
bool stops(bool changed) { return changed || abort_requested(); }

class cascade {
public:
    cascade(partition& p, bool number_all_members)
        : p_(p), nodes_(p.unknown_list), given_(p.constraint_list),
          implied_(p.internal_constraint_list), ordering_{.unconstrained_too = number_all_members,
                                                          .within_sets = true},
          merging_(p) {}

    ~cascade() {
        incidences_.unlink_members();
        relations_.unlink_members();
    }

    bool run() {
        for (g_node& node : nodes_.deep()) node.set_cluster_id(0);
        apply_listed_transforms(p_);
        order_identical_nodes(nodes_, relations_, ordering_);

        // Each round that changes anything merges two classes or adds a constraint between them.
        const int most_rounds = 100 + 4 * (nodes_.size() + given_.size());
        while (++round_ <= most_rounds && !abort_requested() && imply()) apply_listed_transforms(p_);
        apply_listed_transforms(p_);
        if (abort_requested()) return false;
        if (direction_and_location_classes_ == 0) return true;

        for (const auto pass :
             {&cascade::prune_by_geometry, &cascade::prune_by_images, &cascade::prune_in_sets,
              &cascade::prune_on_curves, &cascade::prune_the_rest}) {
            (this->*pass)();
            if (abort_requested()) return false;
        }
        finish();
        return true;
    }

private:
    // True the first time that it is asked.
    static bool once(bool& done) { return !std::exchange(done, true); }

    void number_classes() {
        const class_totals totals = number_list_classes(nodes_, ordering_.unconstrained_too);
        direction_and_location_classes_ = totals.next_id - 1;
        p_.class_count = direction_and_location_classes_ + totals.perpendicular_classes;
        p_.radius_class_count = totals.next_radius_id - 1;
    }

    // One round of the first phase; true when it must be run again.
    bool imply() {
        p_.identity_cluster_count = number_list_clusters(nodes_);
        if (round_ == 1) {
            group_normals_step(p_);
            normal_centre_step(p_);
            normal_decomposition_step(p_);
        }
        same_cluster_pass(given_, implied_);
        if (round_ == 1) order_incident_nodes(nodes_, incidences_, true, true);
        duplicate_constraint_pass(nodes_);
        if (stops(midpoint_reduction_step(p_))) return true;

        if (once(aligned_)) {
            order_aligned_nodes(nodes_, relations_, ordering_);
            order_equal_radius_nodes(nodes_, relations_);
        }
        number_classes();
        return stops(false) || imply_identities() || imply_from_lines() || imply_from_images() ||
               imply_on_curves();
    }

    bool add_implied_constraints() {
        std::vector<d_node*> constraints;
        for_each_constraint(p_, [&](d_node& constraint) { constraints.push_back(&constraint); });
        bool added = false;
        for (d_node* constraint : constraints)
            if (constraint->is_attached())
                added = constraint->add_implied_constraints(implied_, false) || added;
        return added;
    }

    bool imply_identities() {
        if (stops(identify_equidistant_lines(nodes_, implied_))) return true;
        step_pattern_duplicates(p_);
        return stops(once(implications_added_) && add_implied_constraints()) ||
               stops(rule_zero_radius_circle(nodes_, implied_)) ||
               stops(rule_fixed_points_on_placed_line(nodes_, implied_)) ||
               stops(degenerate_symmetry_step(p_)) || stops(circle_identity_rule(nodes_, implied_)) ||
               stops(ellipse_identity_rule(nodes_, implied_)) || stops(step_pattern_fixed_members(p_)) ||
               stops(location_point_rule(nodes_, implied_)) ||
               stops(pattern_circle_concentric_rule(nodes_, &implied_)) ||
               stops(anchored_pairs_axis_step(p_)) ||
               stops(once(cycles_updated_) && step_circular_cycle_update(p_)) ||
               stops(step_pattern_identities(p_)) || stops(step_circular_half_turns(p_)) ||
               stops(midpoint_bisector_step(p_)) || stops(rule_parametric_end_points(nodes_, implied_)) ||
               stops(rule_axis_aligned_lines(nodes_, implied_));
    }

    // In a move, the sides of what has been implied are those from before it.
    void take_sides_where_drawn() {
        if (p_.kind != evaluation_kind::move) return;
        refresh_listed_positions(p_);
        for (d_node& constraint : implied_) {
            refresh_sign_code(constraint);
            d_node_setup_flags(constraint);
        }
    }

    bool imply_from_lines() {
        constexpr int midpoint_rounds = 10;
        take_sides_where_drawn();
        return stops(deduce_identical_lines(given_, implied_, incidences_)) ||
               stops(rule_tangency_perpendiculars(nodes_, given_, implied_)) ||
               stops(rule_ellipse_quadrants(nodes_, &implied_)) ||
               stops(equal_parameter_coincidence_rule(implied_, coincidences_)) ||
               stops(round_ <= midpoint_rounds && midpoint_pair_step(p_));
    }

    bool imply_from_images() {
        return stops(symmetry_sub_driver(p_)) || stops(step_pattern_propagation(p_)) ||
               stops(rule_tangent_line_pairs(nodes_, implied_)) ||
               stops(zero_diamond_step(nodes_, implied_)) || stops(symmetry_deduction_step(p_)) ||
               stops(step_pattern_neighbours(p_)) || stops(step_merge_matching_patterns(p_)) ||
               stops(rule_tangency_centres(nodes_, &implied_)) || stops(midpoint_conversion_step(p_)) ||
               stops(step_lines_through_pattern_centres(p_)) || stops(step_merge_linked_patterns(p_)) ||
               stops(step_linear_pattern_rectangles(p_)) ||
               stops(imply_from_equal_distances(nodes_, implied_)) ||
               stops(imply_from_equal_radii(nodes_, implied_));
    }

    bool imply_on_curves() {
        return stops(rule_spline_knots(nodes_, implied_, rule_mode::add)) ||
               stops(rule_coincident_splines(given_, implied_)) ||
               stops(rule_tangent_circle_symmetry(nodes_, implied_)) ||
               stops(rule_offset_family(nodes_, implied_, rule_mode::add)) ||
               stops(rule_equal_direction_tangent(implied_, rule_mode::add)) ||
               stops(rule_tangent_chains(nodes_, &implied_)) ||
               stops(rule_spline_tangent_parameters(nodes_, &implied_)) ||
               stops(rule_common_tangents(nodes_, implied_)) ||
               stops(link_rigid_dimensions(nodes_, given_, implied_, rigid_links_)) ||
               stops(rule_radial_tangency(nodes_, &implied_));
    }

    // By direction, or else by location. This is also the order in which the list is left.
    std::vector<std::vector<g_node*>> sort_into_classes() {
        class_merge_scope::settle();
        const int count = 2 * direction_and_location_classes_ + 1;
        std::vector<std::vector<g_node*>> buckets(static_cast<std::size_t>(count));
        for (g_node& node : nodes_) {
            const int id = (node.direction_id() != 0 ? node.direction_id() : node.location_id()) % count;
            buckets[static_cast<std::size_t>(id < 0 ? id + count : id)].push_back(&node);
        }
        for (std::vector<g_node*>& bucket : buckets) {
            std::reverse(bucket.begin(), bucket.end());
            for (g_node* node : bucket) nodes_.push_front(*node);
        }
        return buckets;
    }

    void prune_by_geometry() {
        prune_zero_rigid_dimensions(nodes_, given_);
        rule_radial_tangency(nodes_, nullptr);
        prune_equal_distance_chains(nodes_);
        rule_lines_circles(nodes_);
        rule_constraint_pass(implied_);
        rule_offset_prune(nodes_, given_, implied_);
        rule_fixed_contradictions(nodes_);
        mirrored_circles_pass(p_);
        rule_ellipse_quadrants(nodes_, nullptr);
        rule_equal_direction_tangent(implied_, rule_mode::prune);
        rule_scalable_spline_tangents(nodes_, implied_);
        circle_ellipse_configuration_pass(nodes_);
        if (abort_requested()) return;
        prune_by_equal_distances(nodes_, implied_);
        rule_tangent_chains(nodes_, nullptr);
        prune_by_equal_radii(nodes_);
        rule_common_contact_tangencies(nodes_);
        rule_shared_tangent_lines(nodes_);
        rule_redundant_incidences(nodes_);
        tangency_cycle_pass(sort_into_classes());
    }

    void prune_by_images() {
        symmetric_point_triangle_pass(p_);
        step_symmetric_circular_patterns(p_);
        pattern_symmetry_pass(p_);
        symmetry_finishing_pass(p_);
        step_pattern_orbit_consistency(p_, incidences_);
        mirrored_constraint_pass(p_, incidences_);
        if (abort_requested()) return;
        step_linear_pattern_symmetries(p_);
        symmetry_cycles_pass(p_);
        mirror_position_sequences_pass(p_);
        pattern_circle_concentric_rule(nodes_, nullptr);
        axis_edge_pass(p_);
        mirror_direction_sequences_pass(p_);
        step_pattern_structure_parts(p_);
        step_linear_in_circular_patterns(p_);
    }

    void prune_in_sets() {
        rule_lines_through_fixed_points(nodes_);
        rigid_set_circle_pass(nodes_);
        if (rule_symmetric_set_splines(nodes_)) number_classes();
        rule_same_curve_splines(given_, nodes_, implied_);
        set_spline_rule(nodes_, implied_);
        construction_pass(p_);
        rigid_set_rule(nodes_, implied_);
        rigid_set_orientation_step(p_);
        if (p_.kind == evaluation_kind::move) refresh_listed_positions(p_);
    }

    void prune_on_curves() {
        point_symmetry_pass(p_);
        rigid_dimension_pass(p_);
        rule_curve_attachments(nodes_, implied_);
        rule_spline_knots(nodes_, implied_, rule_mode::prune);
        check_dependent_edges(given_);
        check_dependent_edges(implied_);
        retire_dependent_tangents(nodes_);
        prune_sources_of_pruned(coincidences_);
        rule_offset_family(nodes_, implied_, rule_mode::prune);
        offset_coincidence_pass(nodes_, implied_);
        curve_parameter_pass(nodes_, implied_);
        if (rule_curve_tangency_points(nodes_)) p_.identity_cluster_count = number_list_clusters(nodes_);
        equal_derivative_step(p_);
    }

    void prune_the_rest() {
        step_points_on_pattern_lines(p_);
        step_rotation_from_angle(p_);
        step_prune_patterned_circle_pairs(p_);
        step_prune_pattern_circle_centres(p_);
        step_pattern_equal_distances(p_);
        merge_duplicate_spans(nodes_);
        rule_angle_coincident(nodes_);
        prune_spline_tangent_constraints(p_);
        rule_spline_tangent_parameters(nodes_, nullptr);
        fixed_curve_pass(nodes_, implied_);
        midpoint_symmetry_step(p_);
        rule_pattern_symmetry(nodes_);
    }

    // Retired contacts have served the rules; only relations that make classes stay in the graph.
    void finish() {
        for_each_in(
            [](d_node& constraint) {
                const bool contact = constraint.is(d_type::tangent) ||
                                     (constraint.is(d_type::coincident) && !constraint.bundle);
                if (contact && constraint.retired) constraint.detach_halves();
            },
            given_, implied_);
        classify_fixed_constraints(implied_, nullptr);
        retire_set_member_constraints(nodes_);

        relations_.move_all(&implied_);
        for (d_node& constraint : incidences_) constraint.detach_halves();
        incidences_.move_all(&implied_);
        undo_rigid_links(rigid_links_);
    }

    partition& p_;
    node_list& nodes_;
    constraint_ring& given_;
    constraint_ring& implied_;
    ordering_options ordering_;
    class_merge_scope merging_;

    // What is seen to hold between fixed geometry.
    constraint_ring relations_{&p_};
    constraint_ring incidences_{&p_};
    parameter_coincidences coincidences_;
    rigid_links rigid_links_;

    int round_ = 0;
    int direction_and_location_classes_ = 0;
    bool aligned_ = false;
    bool implications_added_ = false;
    bool cycles_updated_ = false;
};

} // namespace

bool solve_cascade(partition& p, bool number_all_members) { return cascade(p, number_all_members).run(); }

} // namespace rkn
