/*
 * Runs the figure rules for equal distances as one pass and reports whether it changed anything.
 * Rules over the length classes go first, then the table of rules for the nodes the bundle walk
 * visits, then the rules that start from attached spans of the implied ring. One context object
 * travels through all of them and carries the state that several rules share.
 */
#include "cascade/equality/distance/figure_rules.h"
#include "cascade/equality/distance/span_rules.h"
#include "cascade/equality/steps.h"

#include <algorithm>
#include <unordered_map>

namespace rkn {
namespace {

// Rules take the plain rule_context; the wrappers below that need the shared state reach it
// through pass_of.
class distance_pruning : public rule_context {
public:
    // Circles are grouped once, before any rule runs, and not regrouped during the pass. Those
    // with location id 0 are left out, so they never count as concentric with one another.
    explicit distance_pruning(node_list& nodes) {
        for (g_node* circle : nodes_of(nodes, kinds::circle))
            if (circle->location_id() != 0) circles_at_[circle->location_id()].push_back(circle);
    }

    // The family includes the circle itself if it was in the node list. An id with no group, 0
    // among them, gets an empty list, which the lookup inserts; hence the method is not const.
    const std::vector<g_node*>& concentric_circles(const g_node& circle) {
        return circles_at_[circle.location_id()];
    }

    node_set dropped;
    // Filled during the node walk and settled once after it, from the last record back. Of three
    // records with one length key and radius class, the third is put up for pruning against the
    // second, then the second against the first, and the first stays.
    centred_chord_records chords;

private:
    std::unordered_map<int, std::vector<g_node*>> circles_at_;
};

using figure_rule = void (*)(g_node&, const link_list&, rule_context&);

// The table is only ever run with a `distance_pruning`.
distance_pruning& pass_of(rule_context& rule) { return static_cast<distance_pruning&>(rule); }

// Only collects: two matching chords can lie on different lines, so nothing can be decided until
// the walk has visited them all.
void record_chords(g_node& line, const link_list& on_line, rule_context& rule) {
    record_centred_chord_circles(line, on_line, pass_of(rule).chords);
}

// A circle with an empty family still gets the last rule, which does not use the family.
void prune_among_concentric_circles(g_node& circle, const link_list&, rule_context& rule) {
    const std::vector<g_node*>& family = pass_of(rule).concentric_circles(circle);
    prune_concentric_tangent_pair(circle, family, rule);
    prune_concentric_coincident_pair(circle, family, rule);
    parallel_circles_radius_rule(circle, rule);
}

struct figure_step {
    kinds around;
    // Compared with the incidence count taken before the node's first step: a line with 3 runs
    // prune_split_segment_copy but skips prune_equal_chord_circle_coincidence, which needs four
    // different points.
    std::size_t least_incidences;
    figure_rule run;
};

// Rows that match a node run from top to bottom, so a rule meets what the rows above it have
// already pruned.
constexpr figure_step figure_steps[] = {
    {kinds::point, 0, prune_foot_point_distance},
    {kinds::point, 0, prune_rotated_mirror_distance},
    {kinds::point, 0, prune_mirrored_axis_distance},
    {kinds::point, 0, prune_rectangle_pair_distance},
    {kinds::point, 0, prune_equal_tangent_length},
    {kinds::point, 0, prune_fifth_equal_distance},
    {kinds::point, 0, prune_chord_crossing_coincidence},
    {kinds::point, 0, prune_symmetric_chord_distance},
    {kinds::point, 0, prune_square_duplicate_values},
    {kinds::point, 0, prune_inscribed_chord_distance},

    {kinds::line, 2, prune_parallelogram_sides},
    {kinds::line, 2, prune_parallel_tangent_circle_rectangle},
    {kinds::line, 2, record_chords},
    {kinds::line, 0, prune_mirrored_value_distances},
    {kinds::line, 4, prune_equal_chord_circle_coincidence},
    {kinds::line, 3, prune_split_segment_copy},
    {kinds::line, 1, prune_perpendicular_gap_distance},
    {kinds::line, 0, prune_parallel_point_distance},
    {kinds::line, 0, prune_distance_to_point_on_parallel},
    {kinds::line, 1, prune_equal_distances_from_line},
    {kinds::line, 0, prune_equal_tangent_point_heights},
    {kinds::line, 2, prune_congruent_right_triangles},
    {kinds::line, 2, prune_bisector_point_distances},
    {kinds::line, 4, prune_second_tangent_segment_pair},

    {kinds::circle, 1, prune_among_concentric_circles},
    {kinds::circle, 1, prune_parallel_tangent_segment},
    {kinds::circle, 1, prune_concentric_foot_incidence},
    {kinds::circle, 2, prune_equal_radius_distances},
    {kinds::circle, 2, prune_parallel_tangent_segments},
    {kinds::circle, 2, prune_equal_tangent_lengths},
    {kinds::circle, 2, prune_tangent_square_sides},
    {kinds::circle, 2, prune_perpendicular_tangent_feet},
    {kinds::circle, 2, prune_radial_line_centre_incidence},
    {kinds::circle, 2, prune_crossing_strip_widths},
    {kinds::circle, 2, prune_diameter_radius_distance},
    {kinds::circle, 4, prune_rectangle_corner_coincidence},
    {kinds::circle | kinds::ellipse, 4, prune_diameter_pair_chords},
    {kinds::circle, 4, prune_parallel_chord_rectangle},
    {kinds::circle, 4, prune_chord_bisector_distances},
    {kinds::circle, 4, prune_tangent_perpendicular_chords},
    {kinds::circle, 5, prune_pentagram_distances},
    {kinds::circle, 0, prune_equal_radius_concentric_pair},
    {kinds::circle, 0, prune_radius_by_tangent_distance},
    {kinds::circle, 0, prune_equal_tangent_lengths_to_fixed_points},
    {kinds::circle, 0, prune_radius_by_tangent_circle},
    {kinds::circle, 0, prune_equilateral_side_incidences},
    {kinds::circle, 4, prune_inscribed_rectangle_coincidence},
};

// A length unknown gets its one rule and never reaches the table.
void prune_around(g_node& node, distance_pruning& pass) {
    if (node.is_a(node_class::length_unknown))
        return prune_duplicate_radius_distances(node, pass.dropped, pass);
    // Read once for all steps, so it can hold links that an earlier step has detached; rules such
    // as prune_split_segment_copy therefore test attached() themselves.
    const link_list incident = incidences(node);
    for (const figure_step& step : figure_steps)
        if (is_a(node, step.around) && incident.size() >= step.least_incidences)
            step.run(node, incident, pass);
}

template <class Rule>
void for_each_attached_span(constraint_ring& implied, Rule&& rule) {
    // Attachment is tested as each constraint is reached, so a span pruned by an earlier call is
    // skipped. Each span is passed in one direction only.
    for (d_node* constraint : constraints_of(implied, d_type::distance))
        if (is_span(constraint) && constraint->is_attached()) rule(first_link(*constraint));
}

void prune_along_spans(constraint_ring& implied, rule_context& rule) {
    // Shared by all sides of this walk: a span already marked as part of a chain does not start
    // the chain rule again.
    node_set in_chain;
    for_each_attached_span(implied, [&](link side) {
        prune_aligned_equal_distances(side, rule);
        if (!in_chain.is_set(*side.constraint)) prune_parallel_distance_chain(side, in_chain, rule);
        prune_hexagon_chain_distance(side, rule);
        prune_equal_annulus_distances(side, rule);
        // The rules above may have pruned this very span, and the offset rule must not start from
        // a detached one.
        if (!side.attached()) return;
        prune_offset_tangent_distance(side, rule);
        // The rule is also run from the other end, as the walk supplies just one direction.
        prune_offset_tangent_distance(side.reversed(), rule);
    });
}

} // namespace

// Returns false at once when no equal distances are counted or there are no nodes, before any
// grouping is done.
bool prune_by_equal_distances(node_list& nodes, constraint_ring& implied) {
    if (current_counts().equal_distances == 0 || nodes.empty()) return false;
    distance_pruning pass(nodes);
    std::vector<g_node*> classes = length_classes(nodes);
    std::reverse(classes.begin(), classes.end());

    prune_family_ladder_constraints(classes, pass.dropped, pass);
    prune_radius_group_tangencies(classes, pass.dropped, pass);
    prune_offset_family_equal_radii(classes, pass.dropped, pass);
    equal_circles_common_tangent_rule(nodes, pass);
    for_each_bundle(nodes, kinds::any, [&](g_node& node) { prune_around(node, pass); });
    // Has to follow the whole node walk, which gathers the records, and comes before the span
    // rules, which then see its prunings.
    settle_centred_chord_circles(pass.chords, pass);
    prune_along_spans(implied, pass);
    // A separate walk, so spans that the previous one pruned anywhere in the ring are already
    // detached and passed over.
    for_each_attached_span(implied, [&](link side) { prune_parallelogram_distance(side, pass); });
    return pass.changed();
}

} // namespace rkn
