// Spans at one point or line that measure the same thing twice.
#include "cascade/equality/distance/span_rules.h"
#include "cascade/match/mirror_queries.h"

#include <unordered_map>

namespace rkn {
namespace {

struct mirrored_pair {
    g_node* a;
    g_node* b;
};

std::vector<mirrored_pair> mirror_images(const mirrored_pair& pair) {
    std::vector<mirrored_pair> images;
    for (link mirror : mirror_links(pair.a)) {
        g_node* a = image_across(mirror);
        const mirror_image b = mirror_image_about(pair.b, axis_of(mirror), detached_edges::included);
        if (a && b && !identical(a, pair.b)) images.push_back({a, b.node});
    }
    return images;
}

void prune_mirror_image_distances(g_node& a, g_node& b, const link& kept, rule_context& rule) {
    depth_first(mirrored_pair{&a, &b}, mirror_images, [&](const mirrored_pair& image) {
        return rule.note(prune_if_same_class(kept, span(image.a, image.b))) ? walk::descend : walk::skip;
    });
}

} // namespace

// The distance to a line is the distance to the foot of the perpendicular.
void prune_foot_point_distance(g_node& point, const link_list&, rule_context& rule) {
    const link_list heights = spans(point, kinds::line);
    if (heights.empty()) return;
    for (link foot : spans(point, kinds::point))
        for (link base : heights.perpendicular_to(line_through(point, foot)))
            if (lies_on(foot, base)) rule.note(prune_if_same_class(foot, base));
}

// The distance to a parallel is the distance to each of its points.
void prune_distance_to_point_on_parallel(g_node& line, const link_list&, rule_context& rule) {
    const link_list points = spans(line, kinds::point);
    if (points.empty()) return;
    for (link other : spans(line, kinds::line))
        for (link point : points)
            if (point.attached() && lies_on(point, other)) rule.prune(point);
}

// The distance between two parallels is the length of a perpendicular segment between them.
void prune_perpendicular_gap_distance(g_node& line, const link_list& on_line, rule_context& rule) {
    for (link other : spans(line, kinds::line))
        for (link foot : on_line) {
            const link top = span_like(foot, span(line, other));
            if (is_a(top, kinds::point) && lies_on(top, other) &&
                perpendicular(line_through(foot, top), line))
                rule.prune(span(foot, top));
        }
}

// Two points of a parallel are equally far from the line.
void prune_parallel_point_distance(g_node& line, const link_list&, rule_context& rule) {
    const link_list points = spans(line, kinds::point);
    if (points.size() < 2) return;
    const link_index index(points);
    for (link first : points)
        for (link through : lines_through(first).parallel_to(line))
            for (link second : index.among_after(first, points_on(through)))
                rule.note(prune_if_same_class(first, second));
}

void prune_mirrored_value_distances(g_node& line, const link_list&, rule_context& rule) {
    if (current_counts().symmetries == 0) return;
    for (link other : spans(line)) {
        if (!other.attached()) continue;
        prune_mirror_image_distances(line, other, other, rule);
        prune_mirror_image_distances(other, line, other, rule);
    }
}

void merge_spans_to_one_cluster(g_node& node) {
    const link_list all = spans(node);
    if (all.size() < 2) return;
    std::unordered_map<int, link> first_to;
    for (link repeat : all) {
        if (!repeat.attached() || repeat->cluster_id() < 1) continue;
        const auto [entry, is_first] = first_to.try_emplace(repeat->cluster_id(), repeat);
        const link first = entry->second;
        if (is_first) continue;
        if (!same_length(first, repeat)) merge_length_classes(*length_class(repeat), *length_class(first));
        prune(repeat);
    }
}

} // namespace rkn
