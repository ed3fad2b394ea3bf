// Spans at one point or line that measure the same thing twice.
#include "cascade/equality/distance/figure_rules.h"
#include "cascade/equality/distance/span_queries.h"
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

// A point mirrored onto q about one axis and onto r about another: where both axes and the line through the
// point and r meet in one point, r is as far from its mirror image about the first axis as the point from q.
void prune_rotated_mirror_distance(g_node& point, const link_list&, rule_context& rule) {
    if (!scan_spans(point).any()) return;
    const link_list mirrors = mirror_links(point);
    if (mirrors.size() < 2) return;
    for (link first : mirrors) {
        g_node* q = image_across(first);
        const link model = span(point, q);
        if (!model) continue;
        g_node* axis = axis_of(first);
        for (link second : mirrors.except(first)) {
            if (!second.attached()) continue;
            g_node* r = image_across(second);
            g_node* line = line_through(point, r);
            const mirror_image image =
                line ? mirror_image_about(r, axis, detached_edges::ignored) : mirror_image{};
            const link repeat = image ? matching_span(point, q, r, image.node) : link();
            if (!repeat || !share_coincident_point(axis, line, axis_of(second))) continue;
            rule.prune_with_images(repeat);
            if (!scan_spans(point).any()) return;
            if (!model.attached()) break;
        }
    }
}

// A point of a line at a span from an axis parallel to it, when the line's mirror image holds a point of the
// same class just as far from the axis: the point's span is implied.
void prune_mirrored_axis_distance(g_node& point, const link_list&, rule_context& rule) {
    if (!scan_spans(point).any()) return;
    for (link line : lines_through(point))
        for (link mirror : mirror_links(line)) {
            g_node* image = image_across(mirror);
            g_node* axis = axis_of(mirror);
            if (!is_a(image, kinds::line) || identical(image, line) || !is_a(axis, kinds::line) ||
                !parallel(axis, line))
                continue;
            const link height = span(point, axis);
            if (!height) continue;
            const auto mirrored_height = [&](link other) {
                g_node* end = identical(other, axis)        ? other.from
                              : identical(other.from, axis) ? other.to
                                                            : nullptr;
                return end && end->is_point() && !identical(end, point) && lies_on(end, image);
            };
            if (!members(length_class(height)).first_where(mirrored_height)) continue;
            rule.prune_with_images(height);
            if (!scan_spans(point).any()) return;
        }
}

} // namespace rkn
