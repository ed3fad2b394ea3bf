// The single rules about equal distances, for the steps that run them.
#pragma once

#include "cascade/match/match.h"
#include "foundation/traversal_mark.h"

#include <unordered_set>
#include <vector>

namespace rkn {

// The length classes of a partition, for a walk in which rules merge them.
class length_class_walk {
public:
    explicit length_class_walk(node_list& nodes) : classes_(length_classes(nodes)) {}

    template <class Rule>
    void for_each(Rule&& rule) {
        for (g_node* length : classes_)
            if (!absorbed_.contains(length)) rule(*length);
    }

    void merge(g_node& kept, g_node& absorbed) {
        absorbed_.insert(&absorbed);
        merge_length_classes(kept, absorbed);
    }

private:
    std::vector<g_node*> classes_;
    std::unordered_set<const g_node*> absorbed_;
};

// From one length class.
void zero_distance_rule(g_node& length, rule_context& rule);
void merge_equal_classes_rule(g_node& length, length_class_walk& classes, rule_context& rule);
void rhombus_rule(g_node& length, length_class_walk& classes, rule_context& rule);
void tangent_centre_rule(g_node& length, rule_context& rule);
void parallelogram_rule(g_node& length, rule_context& rule);

// From one geometry.
void foot_of_point_rule(g_node& point, rule_context& rule);
void foot_between_parallels_rule(g_node& line, rule_context& rule);
void concentric_tangent_rule(g_node& circle, length_class_walk& classes, rule_context& rule);
void collinear_equal_length_rule(g_node& point, rule_context& rule);
void merge_spans_to_one_cluster(g_node& node);
void equal_chord_rule(g_node& curve, rule_context& rule);
// The four rules about the spans around a circle, in their order.
void circle_span_rules(g_node& circle, rule_context& rule);
void right_angle_rule_for_two_classes(g_node& point, rule_context& rule);
void right_angle_rule_for_one_class(g_node& point, rule_context& rule);

// From one end of a span.
void perpendicular_pair_rule(const link& side, rule_context& rule);
void equal_offset_parallel_rule(const link& offset, rule_context& rule);
void fixed_line_offset_rule(const link& offset, rule_context& rule);
// Two spans of one length, each continued along its line by spans of another: what remains is pruned.
int prune_aligned_equal_distances(const link& side, rule_context& rule);
// Spans of one length on parallel lines that close a ladder of parallelograms with other equal spans. Marks
// in `examined` the spans of the length that it looked at.
int prune_parallel_distance_chain(const link& side, node_set& examined, rule_context& rule);

// Pruning, over all classes. `dropped` gathers what they prune.
void prune_family_ladder_constraints(const std::vector<g_node*>& classes, node_set& dropped,
                                     rule_context& rule);
void prune_radius_group_tangencies(const std::vector<g_node*>& classes, node_set& dropped,
                                   rule_context& rule);
void prune_duplicate_radius_distances(g_node& length, const node_set& dropped, rule_context& rule);
// Equal radii of concentric circles held at given gaps from those of a better supported group.
int prune_offset_family_equal_radii(const std::vector<g_node*>& classes, node_set& dropped,
                                    rule_context& rule);

// Pruning around one geometry, given its incidences.
void prune_foot_point_distance(g_node& point, const link_list& on_point, rule_context& rule);
void prune_distance_to_point_on_parallel(g_node& line, const link_list& on_line, rule_context& rule);
void prune_perpendicular_gap_distance(g_node& line, const link_list& on_line, rule_context& rule);
void prune_parallel_point_distance(g_node& line, const link_list& on_line, rule_context& rule);
void prune_mirrored_value_distances(g_node& line, const link_list& on_line, rule_context& rule);
void prune_parallelogram_sides(g_node& line, const link_list& on_line, rule_context& rule);
void prune_split_segment_copy(g_node& line, const link_list& on_line, rule_context& rule);
void prune_congruent_right_triangles(g_node& line, const link_list& on_line, rule_context& rule);
void prune_equal_radius_distances(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_parallel_tangent_segments(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_equal_tangent_lengths(g_node& circle, const link_list& on_circle, rule_context& rule);
void prune_tangent_square_sides(g_node& circle, const link_list& on_circle, rule_context& rule);

} // namespace rkn
