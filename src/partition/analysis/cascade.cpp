#include "partition/analysis/cascade.h"
#include "partition/analysis/class_sort.h"

#include "automation/drag/move_and_evaluate.h"
#include "cascade/construction/construction_steps.h"
#include "cascade/equality/rigid_links.h"
#include "cascade/equality/steps.h"
#include "cascade/implied/rules.h"
#include "cascade/match/mirror_queries.h"
#include "cascade/pattern/pattern_steps.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "graph/class_numbering.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/constraints/midpoint/midpoint.h"
#include "graph/constraints/normal/normal.h"
#include "graph/constraints/sides.h"
#include "graph/graph_revision.h"
#include "graph/incident_queries.h"
#include "graph/node_fetch.h"
#include "host/context.h"
#include "kinds/splines/conditions/related_splines.h"
#include "partition/analysis/dependent_edges.h"
#include "partition/analysis/fixed_constraints.h"
#include "partition/analysis/ordering.h"
#include "partition/node_passes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace rkn {
namespace {

// A step that may change the partition ends its round when it does, or when the host has aborted.
bool stops(bool changed) { return changed || abort_requested(); }

class cascade;

// A step of the first phase. One that `may_change` ends the round when it reports a change, or when the host
// has aborted; one that `prepares` reports nothing and is never followed by a poll of the host.
struct imply_step {
    bool (*may_change)(cascade&) = nullptr;
    void (*prepares)(cascade&) = nullptr;
    // Runs also where the partition holds no constraint, since it reads what holds between fixed geometry.
    bool without_constraints = false;
};

// A step of the second phase. An `abort_point` between them leaves the cascade when the host has aborted.
struct prune_step {
    void (*prunes)(cascade&) = nullptr;
    bool without_constraints = false; // as for `imply_step`
};
constexpr prune_step abort_point{};

// Whether a cascade over a partition that holds no constraint does anything at the step: an imply step that
// prepares or that reads fixed geometry, a prune step that reads fixed geometry, and every abort point.
constexpr bool acts_when_bare(const imply_step& s) { return s.prepares || s.without_constraints; }
constexpr bool acts_when_bare(const prune_step& s) { return !s.prunes || s.without_constraints; }

// For each step, the first step after it at which a cascade over a partition that holds no constraint does
// anything (or the count of steps), so that such a cascade goes from one to the next at once.
template <class step, std::size_t count>
constexpr std::array<std::uint8_t, count> next_acting_when_bare(const step (&steps)[count]) {
    static_assert(count < 256);
    std::array<std::uint8_t, count> next{};
    std::size_t after = count;
    for (std::size_t i = count; i-- > 0;) {
        next[i] = static_cast<std::uint8_t>(after);
        if (acts_when_bare(steps[i])) after = i;
    }
    return next;
}

class cascade {
public:
    cascade(partition& p, bool number_all_members, numbered_clusters* prepared, bool every_rule)
        : p_(p), bare_(!every_rule && cascade_meets_no_constraint(p)), nodes_(p.unknown_list),
          given_(p.constraint_list),
          implied_(p.internal_constraint_list), ordering_{.unconstrained_too = number_all_members,
                                                          .within_sets = true,
                                                          .identities_join_clusters = false},
          front_(p.unknown_fixed_front), merging_(p), prepared_(prepared) {}

    ~cascade() {
        incidences_.unlink_members();
        relations_.unlink_members();
    }

    bool run() {
        const bundle_walks_scope kept_walks;
        // Until the first round numbers them, the identity clusters are read by nothing but the merging of
        // the identities that the ordering finds, which `ordering_` leaves out: they may stay as prepared.
        if (!prepared_clusters_may_stand()) {
            prepared_ = nullptr;
            for (g_node& node : nodes_.deep()) node.set_cluster_id(0);
        }
        apply_listed_transforms(p_);
        order_identical_nodes(nodes_, relations_, ordering_, &front_);

        // Each round that changes anything merges two classes or adds a constraint between them.
        const int most_rounds = 100 + 4 * (nodes_.size() + given_.size());
        while (++round_ <= most_rounds && !abort_requested() && closed_round()) apply_listed_transforms(p_);
        apply_listed_transforms(p_);
        if (abort_requested()) return false;
        if (direction_and_location_classes_ == 0) return true;

        if (!prune()) return false;
        finish();
        return true;
    }

private:
    template <class step>
    bool runs(const step& s) const {
        return !bare_ || s.without_constraints;
    }

    // Whether no node of a partition that holds no constraint has yet been related to another: the orderings
    // have found nothing between its fixed geometry, and no step before has implied anything. Two constraints
    // that say the same then cannot meet at a node, for no node has one.
    bool relates_nothing() const {
        return bare_ && given_.empty() && implied_.empty() && relations_.empty() && incidences_.empty() &&
               p_.extension_constraint_list.empty() && p_.autodim_constraint_list.empty();
    }

    // True the first time that it is asked.
    static bool once(bool& done) { return !std::exchange(done, true); }

    void number_classes() {
        const class_totals totals = number_list_classes(nodes_, ordering_.unconstrained_too);
        direction_and_location_classes_ = totals.next_id - 1;
        p_.class_count = direction_and_location_classes_ + totals.perpendicular_classes;
        p_.radius_class_count = totals.next_radius_id - 1;
    }

    bool closed_round() {
        const bool again = imply_round();
        self_images_.reset();
        return again;
    }

    // One round of the first phase; true when it must be run again. The order decides which of two
    // constraints that say the same is found first, and so which one the second phase prunes.
    bool imply_round() {
        constexpr int midpoint_rounds = 10;
        static constexpr imply_step steps[] = {
            // Classes and orderings that the rules read.
            {.prepares =
                 [](cascade& c) {
                     if (!c.identities_stand_ && !c.take_prepared_clusters()) c.number_clusters();
                 }},
            {.prepares =
                 [](cascade& c) {
                     if (c.round_ > 1) return;
                     group_normals_step(c.p_);
                     normal_centre_step(c.p_);
                     normal_decomposition_step(c.p_);
                 }},
            {.prepares =
                 [](cascade& c) {
                     if (!c.identities_stand_) same_cluster_pass(c.given_, c.implied_);
                 }},
            {.prepares =
                 [](cascade& c) {
                     if (c.round_ == 1) order_incident_nodes(c.nodes_, c.incidences_, true, true, &c.front_);
                 }},
            // The last of the passes whose findings may stand from the round before, so their standing ends.
            {.prepares =
                 [](cascade& c) {
                     if (!std::exchange(c.identities_stand_, false) && !c.relates_nothing())
                         duplicate_constraint_pass(c.nodes_);
                 }},
            {.may_change = [](cascade& c) { return midpoint_reduction_step(c.p_); }},
            {.prepares =
                 [](cascade& c) {
                     if (!once(c.aligned_)) return;
                     const bool unchanged = c.graph_unchanged_since_clusters();
                     order_aligned_nodes(c.nodes_, c.relations_, c.ordering_, &c.front_);
                     order_equal_radius_nodes(c.nodes_, c.relations_, &c.front_);
                     // Their relations are retired at once, and none is a bundle, a contact or a mirror
                     // image: the passes that a round may take as they stand find nothing in them.
                     if (unchanged) c.clusters_numbered_at_ = graph_revision;
                 }},
            // Numbering the classes changes nothing, but is followed by a poll of the host.
            {.may_change =
                 [](cascade& c) {
                     c.number_classes();
                     return false;
                 },
             .without_constraints = true},
            // From here to the end of the round classes change only with the constraints that rules state.
            // The symmetry rules ask the question again and again; the others seldom ask it twice.
            {.prepares =
                 [](cascade& c) {
                     if (c.p_.counts.symmetries > 0) c.self_images_.emplace();
                 }},

            // Identities.
            {.may_change = [](cascade& c) { return identify_equidistant_lines(c.nodes_, c.implied_); }},
            {.prepares = [](cascade& c) { step_pattern_duplicates(c.p_); }},
            {.may_change =
                 [](cascade& c) { return once(c.implications_added_) && c.add_implied_parallels(); }},
            {.may_change = [](cascade& c) { return rule_zero_radius_circle(c.nodes_, c.implied_); }},
            {.may_change = [](cascade& c) { return rule_fixed_points_on_placed_line(c.nodes_, c.implied_); }},
            {.may_change = [](cascade& c) { return degenerate_symmetry_step(c.p_); }},
            {.may_change = [](cascade& c) { return circle_identity_rule(c.nodes_, c.implied_); }},
            {.may_change = [](cascade& c) { return ellipse_identity_rule(c.nodes_, c.implied_); }},
            {.may_change = [](cascade& c) { return step_pattern_fixed_members(c.p_); }},
            {.may_change = [](cascade& c) { return location_point_rule(c.nodes_, c.implied_); }},
            {.may_change = [](cascade& c) { return pattern_circle_concentric_rule(c.nodes_, &c.implied_); }},
            {.may_change = [](cascade& c) { return anchored_pairs_axis_step(c.p_); }},
            {.may_change =
                 [](cascade& c) { return once(c.cycles_updated_) && step_circular_cycle_update(c.p_); }},
            {.may_change = [](cascade& c) { return step_pattern_identities(c.p_); }},
            {.may_change = [](cascade& c) { return step_circular_half_turns(c.p_); }},
            {.may_change = [](cascade& c) { return midpoint_bisector_step(c.p_); }},
            {.may_change = [](cascade& c) { return rule_parametric_end_points(c.nodes_, c.implied_); }},
            {.may_change = [](cascade& c) { return rule_axis_aligned_lines(c.nodes_, c.implied_); }},

            // Lines.
            {.prepares = [](cascade& c) { c.take_sides_where_drawn(); }},
            {.may_change =
                 [](cascade& c) { return deduce_identical_lines(c.given_, c.implied_, c.incidences_); },
             .without_constraints = true},
            {.may_change =
                 [](cascade& c) { return rule_tangency_perpendiculars(c.nodes_, c.given_, c.implied_); }},
            {.may_change = [](cascade& c) { return rule_ellipse_quadrants(c.nodes_, &c.implied_); }},
            {.may_change =
                 [](cascade& c) { return equal_parameter_coincidence_rule(c.implied_, c.coincidences_); }},
            {.may_change =
                 [](cascade& c) { return c.round_ <= midpoint_rounds && midpoint_pair_step(c.p_); }},

            // Images under symmetries and patterns, and equalities.
            {.may_change = [](cascade& c) { return symmetry_sub_driver(c.p_); }},
            {.may_change = [](cascade& c) { return step_pattern_propagation(c.p_); }},
            {.may_change = [](cascade& c) { return rule_tangent_line_pairs(c.nodes_, c.implied_); }},
            {.may_change = [](cascade& c) { return zero_diamond_step(c.nodes_, c.implied_); }},
            {.may_change = [](cascade& c) { return symmetry_deduction_step(c.p_); }},
            {.may_change = [](cascade& c) { return step_pattern_neighbours(c.p_); }},
            {.may_change = [](cascade& c) { return step_merge_matching_patterns(c.p_); }},
            {.may_change = [](cascade& c) { return rule_tangency_centres(c.nodes_, &c.implied_); }},
            {.may_change = [](cascade& c) { return midpoint_conversion_step(c.p_); }},
            {.may_change = [](cascade& c) { return step_lines_through_pattern_centres(c.p_); }},
            {.may_change = [](cascade& c) { return step_merge_linked_patterns(c.p_); }},
            {.may_change = [](cascade& c) { return step_linear_pattern_rectangles(c.p_); }},
            {.may_change = [](cascade& c) { return imply_from_equal_distances(c.nodes_, c.implied_); }},
            {.may_change = [](cascade& c) { return imply_from_equal_radii(c.nodes_, c.implied_); }},

            // Curves.
            {.may_change =
                 [](cascade& c) { return rule_spline_knots(c.nodes_, c.implied_, rule_mode::add); }},
            {.may_change = [](cascade& c) { return rule_coincident_splines(c.given_, c.implied_); }},
            {.may_change = [](cascade& c) { return rule_tangent_circle_symmetry(c.nodes_, c.implied_); }},
            {.may_change =
                 [](cascade& c) { return rule_offset_family(c.nodes_, c.implied_, rule_mode::add); }},
            {.may_change =
                 [](cascade& c) { return rule_equal_direction_tangent(c.implied_, rule_mode::add); }},
            {.may_change = [](cascade& c) { return rule_tangent_chains(c.nodes_, &c.implied_); }},
            {.may_change = [](cascade& c) { return rule_spline_tangent_parameters(c.nodes_, &c.implied_); }},
            {.may_change = [](cascade& c) { return rule_common_tangents(c.nodes_, c.implied_); }},
            {.may_change =
                 [](cascade& c) {
                     return link_rigid_dimensions(c.nodes_, c.given_, c.implied_, c.rigid_links_);
                 }},
            {.may_change = [](cascade& c) { return rule_radial_tangency(c.nodes_, &c.implied_); }},
        };
        static constexpr auto next_when_bare = next_acting_when_bare(steps);
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            const imply_step& step = steps[i];
            if (step.prepares) {
                step.prepares(*this);
            } else if (runs(step)) {
                if (stops(step.may_change(*this))) return true;
            } else if (polls_passed_by(next_when_bare[i] - i)) {
                return true;
            } else {
                i = next_when_bare[i] - 1;
            }
        }
        return false;
    }

    // The polls of the host that follow `count` steps passed by in a row, one after each; true when one of
    // them finds an abort. Where the host is not asked, a poll reads the latch alone, which nothing sets
    // between them, and one poll answers for all.
    static bool polls_passed_by(std::size_t count) {
        if (abort_requested()) return true;
        if (!current_options().abort) return false;
        while (--count > 0)
            if (abort_requested()) return true;
        return false;
    }

    // The second phase, run once; false when the host aborts.
    bool prune() {
        static constexpr prune_step steps[] = {
            // By geometry.
            {[](cascade& c) { prune_rigid_dimensions(c.nodes_, c.given_); }},
            {[](cascade& c) { rule_radial_tangency(c.nodes_, nullptr); }},
            {[](cascade& c) { prune_equal_distance_chains(c.nodes_); }},
            {[](cascade& c) { rule_lines_circles(c.nodes_); }},
            {[](cascade& c) { rule_constraint_pass(c.implied_); }},
            {[](cascade& c) { rule_offset_prune(c.nodes_, c.given_, c.implied_); }},
            {[](cascade& c) { rule_fixed_contradictions(c.nodes_); }},
            {[](cascade& c) { mirrored_circles_pass(c.p_); }},
            {[](cascade& c) { rule_ellipse_quadrants(c.nodes_, nullptr); }},
            {[](cascade& c) { rule_equal_direction_tangent(c.implied_, rule_mode::prune); }},
            {[](cascade& c) { rule_scalable_spline_tangents(c.nodes_, c.implied_); }},
            {[](cascade& c) { circle_ellipse_configuration_pass(c.nodes_); }},
            abort_point,
            {[](cascade& c) { prune_by_equal_distances(c.nodes_, c.implied_); }},
            {[](cascade& c) { rule_tangent_chains(c.nodes_, nullptr); }},
            {[](cascade& c) { prune_by_equal_radii(c.nodes_); }},
            {[](cascade& c) { rule_common_contact_tangencies(c.nodes_); }},
            {[](cascade& c) { rule_shared_tangent_lines(c.nodes_); }},
            {[](cascade& c) { rule_redundant_incidences(c.nodes_); }},
            {[](cascade& c) { c.sort_into_classes_for_tangency_cycles(); }, true},
            abort_point,

            // By images under symmetries and patterns.
            {[](cascade& c) { symmetric_point_triangle_pass(c.p_); }},
            {[](cascade& c) { step_symmetric_circular_patterns(c.p_); }},
            {[](cascade& c) { pattern_symmetry_pass(c.p_); }},
            {[](cascade& c) { symmetry_finishing_pass(c.p_); }},
            {[](cascade& c) { step_pattern_orbit_consistency(c.p_, c.incidences_); }},
            {[](cascade& c) { mirrored_constraint_pass(c.p_, c.incidences_); }},
            abort_point,
            {[](cascade& c) { step_linear_pattern_symmetries(c.p_); }},
            {[](cascade& c) { symmetry_cycles_pass(c.p_); }},
            {[](cascade& c) { mirror_position_sequences_pass(c.p_); }},
            {[](cascade& c) { pattern_circle_concentric_rule(c.nodes_, nullptr); }},
            {[](cascade& c) { axis_edge_pass(c.p_); }},
            {[](cascade& c) { mirror_direction_sequences_pass(c.p_); }},
            {[](cascade& c) { step_pattern_structure_parts(c.p_); }},
            {[](cascade& c) { step_linear_in_circular_patterns(c.p_); }},
            abort_point,

            // In sets.
            {[](cascade& c) { rule_lines_through_fixed_points(c.nodes_); }},
            {[](cascade& c) { rigid_set_circle_pass(c.nodes_); }},
            {[](cascade& c) {
                if (rule_symmetric_set_splines(c.nodes_)) c.number_classes();
            }},
            {[](cascade& c) { rule_same_curve_splines(c.given_, c.nodes_, c.implied_); }},
            {[](cascade& c) { set_spline_rule(c.nodes_, c.implied_); }},
            {[](cascade& c) { construction_pass(c.p_); }},
            {[](cascade& c) { rigid_set_rule(c.nodes_, c.implied_); }},
            {[](cascade& c) { rigid_set_orientation_step(c.p_); }},
            {[](cascade& c) {
                if (c.p_.kind == evaluation_kind::move) refresh_listed_positions(c.p_);
            }},
            abort_point,

            // On curves.
            {[](cascade& c) { point_symmetry_pass(c.p_); }},
            {[](cascade& c) { rigid_dimension_pass(c.p_); }},
            {[](cascade& c) { rule_curve_attachments(c.nodes_, c.implied_); }},
            {[](cascade& c) { rule_spline_knots(c.nodes_, c.implied_, rule_mode::prune); }},
            {[](cascade& c) { check_dependent_edges(c.given_); }},
            {[](cascade& c) { check_dependent_edges(c.implied_); }},
            {[](cascade& c) { retire_dependent_tangents(c.nodes_); }},
            {[](cascade& c) { prune_sources_of_pruned(c.coincidences_); }},
            {[](cascade& c) { rule_offset_family(c.nodes_, c.implied_, rule_mode::prune); }},
            {[](cascade& c) { offset_coincidence_pass(c.nodes_, c.implied_); }},
            {[](cascade& c) { curve_parameter_pass(c.nodes_, c.implied_); }},
            {[](cascade& c) {
                if (rule_curve_tangency_points(c.nodes_))
                    c.p_.identity_cluster_count = number_list_clusters(c.nodes_);
            }},
            {[](cascade& c) { equal_derivative_step(c.p_); }},
            abort_point,

            // The rest.
            {[](cascade& c) { step_points_on_pattern_lines(c.p_); }},
            {[](cascade& c) { step_rotation_from_angle(c.p_); }},
            {[](cascade& c) { step_prune_patterned_circle_pairs(c.p_); }},
            {[](cascade& c) { step_prune_pattern_circle_centres(c.p_); }},
            {[](cascade& c) { step_pattern_equal_distances(c.p_); }},
            {[](cascade& c) { merge_duplicate_spans(c.nodes_); }},
            {[](cascade& c) { rule_angle_coincident(c.nodes_); }},
            {[](cascade& c) { prune_spline_tangent_constraints(c.p_); }},
            {[](cascade& c) { rule_spline_tangent_parameters(c.nodes_, nullptr); }},
            {[](cascade& c) { fixed_curve_pass(c.nodes_, c.implied_); }},
            {[](cascade& c) { midpoint_symmetry_step(c.p_); }},
            {[](cascade& c) { rule_pattern_symmetry(c.nodes_); }},
            abort_point,
        };
        static constexpr auto next_when_bare = next_acting_when_bare(steps);
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            const prune_step& step = steps[i];
            if (!step.prunes) {
                if (abort_requested()) return false;
            } else if (runs(step)) {
                step.prunes(*this);
            } else {
                i = next_when_bare[i] - 1;
            }
        }
        return true;
    }

    // Whether the clusters that the preparation numbered may stand for those of the first round. Between the
    // two numberings nothing may retire a bundle edge, which no revision counts: only the preparation of
    // splines could. Sets and patterns are left out, as for the identities that stand from one round to the
    // next, and so is a move, which places what is listed before the round.
    bool prepared_clusters_may_stand() const {
        const kind_counts& counts = current_counts();
        return prepared_ && p_.kind != evaluation_kind::move && counts.splines == 0 &&
               counts.rigid_sets + counts.scalable_sets == 0 && !patterns_live();
    }

    // Takes the clusters that the preparation numbered where the graph is still as it was, as a numbering now
    // would leave them: as they stand where the list's order is as it was too, and numbered again in the
    // list's order where the ordering of identities has moved its fixed geometry to the front.
    bool take_prepared_clusters() {
        numbered_clusters* prepared = std::exchange(prepared_, nullptr);
        if (!prepared) return false;
        if (!prepared->holds_for(nodes_) && !prepared->renumber_in_list_order(nodes_)) return false;
        p_.identity_cluster_count = prepared->next_id;
        clusters_numbered_at_ = graph_revision;
        numbered_order_ = std::move(prepared->order);
        return true;
    }

    void number_clusters() {
        // Only the round before the parallels are implied can be followed by one that keeps its clusters.
        const bool may_stand = !implications_added_ && p_.kind != evaluation_kind::move;
        p_.identity_cluster_count = number_list_clusters(nodes_, may_stand ? &numbered_order_ : nullptr);
        clusters_numbered_at_ = graph_revision;
    }

    bool graph_unchanged_since_clusters() const { return graph_revision == clusters_numbered_at_; }

    // Whether all that the clusters, self-joins and duplicates read besides the graph is as it was when the
    // clusters were numbered: the list is in the same order, and holds no sets, whose members the orderings
    // take out and put back; and no pattern lives, whose steps the self-joins read.
    bool rest_of_identities_unchanged() const {
        const kind_counts& counts = current_counts();
        if (numbered_order_.empty() || counts.rigid_sets + counts.scalable_sets > 0 || patterns_live())
            return false;
        std::size_t next = 0;
        for (const g_node& node : nodes_)
            if (next == numbered_order_.size() || numbered_order_[next++] != &node) return false;
        return next == numbered_order_.size();
    }

    // Lines at a distance are parallel, as are the members of a linear pattern. The clusters, self-joins and
    // duplicates that this round found stand in the next where the round has changed the graph only by adding
    // these parallels, which none of those passes reads, and has kept the list in its order; the geometry has
    // not moved.
    bool add_implied_parallels() {
        const bool unchanged = graph_unchanged_since_clusters();
        // The parallels join the front of the engine's own list: the walk of that list, if it has begun,
        // passes them by, and one that begins later meets them first, where they imply nothing. The walks
        // take the members from their records, which the new parallels leave as they were until the walk is
        // over. Only a distance between two lines, or an edge of a structure that decomposes a linear
        // pattern, implies anything. A coincidence of two lines makes them one, so one that is no bundle
        // joins no two lines; while no pattern lives, these are known by the line of the type and flags
        // alone, and their ends are not read.
        const bool structures_imply = patterns_live();
        bool added = false;
        const auto imply_parallels = [&](d_node& constraint) {
            const bool may_be_between_lines = constraint.measure_kind() == d_type::distance &&
                                              !(constraint.is(d_type::coincident) && !constraint.bundle);
            const bool may_imply =
                may_be_between_lines || (structures_imply && constraint.structure() != nullptr);
            if (may_imply && constraint.is_attached())
                added = constraint.add_implied_constraints(implied_, false) || added;
        };
        for_each_constraint_by_record<walk_reads::nothing_else>(p_, imply_parallels);
        identities_stand_ = added && unchanged && rest_of_identities_unchanged();
        numbered_order_ = {};
        return added;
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

    // Sorts the list into its classes. Where no tangency lives, the cycle pass reads nothing of the buckets.
    void sort_into_classes_for_tangency_cycles() {
        class_merge_scope::settle();
        const bool cycles_possible = current_counts().tangents != 0;
        const class_buckets buckets =
            sort_into_classes(nodes_, direction_and_location_classes_, cycles_possible);
        if (cycles_possible) tangency_cycle_pass(buckets);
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
    const bool bare_; // the partition holds no constraint
    node_list& nodes_;
    constraint_ring& given_;
    constraint_ring& implied_;
    ordering_options ordering_;
    fixed_front front_; // where the reset, and then each ordering, left the fixed geometry of the list
    class_merge_scope merging_;

    // What is seen to hold between fixed geometry.
    constraint_ring relations_{&p_};
    constraint_ring incidences_{&p_};
    parameter_coincidences coincidences_;
    rigid_links rigid_links_;
    numbered_clusters* prepared_; // until the first round numbers the clusters

    // The graph's revision once the clusters were last numbered, and the list's order then, kept from the
    // first round until the parallels are implied. While `identities_stand_`, the next round takes the
    // clusters, self-joins and duplicates of the last as they are (see `add_implied_parallels`);
    // its duplicates step clears it.
    std::uint64_t clusters_numbered_at_ = 0;
    std::vector<g_node*> numbered_order_;
    bool identities_stand_ = false;
    int round_ = 0;
    int direction_and_location_classes_ = 0;
    bool aligned_ = false;
    // The answers to whether a geometry is its own mirror image, kept within a round while nothing changes.
    std::optional<self_image_memo> self_images_;
    bool implications_added_ = false;
    bool cycles_updated_ = false;
};

} // namespace

// Where the partition holds no constraint, the rules meet nothing but the relations that the orderings find
// between fixed geometry, which hold and are retired at once: no rule finds anything in them. Only the
// numbering of classes, the sorting into them and the steps that poll the host for each relation run; every
// other step is passed by, with the poll that follows it.
bool cascade_meets_no_constraint(const partition& p) {
    constexpr kind_mask plain_kinds =
        mask_of(geometry_kind::point, geometry_kind::line, geometry_kind::circle);
    const bool no_constraint = p.constraint_list.empty() && p.internal_constraint_list.empty() &&
                               p.extension_constraint_list.empty() && p.autodim_constraint_list.empty() &&
                               p.radius_list.empty() && p.internal_radius_list.empty() &&
                               p.autodim_radius_list.empty() && p.equation_list.empty() &&
                               p.internal_equation_list.empty();
    if (!no_constraint || p.kind == evaluation_kind::move || patterns_live()) return false;
    for (const g_node& node : p.unknown_list)
        if (!has_kind(plain_kinds, node.kind()) || node.member_list()) return false;
    return true;
}

bool solve_cascade(partition& p, bool number_all_members, numbered_clusters* prepared) {
    return cascade(p, number_all_members, prepared, false).run();
}

bool solve_cascade_with_every_rule(partition& p, bool number_all_members, numbered_clusters* prepared) {
    return cascade(p, number_all_members, prepared, true).run();
}

} // namespace rkn
