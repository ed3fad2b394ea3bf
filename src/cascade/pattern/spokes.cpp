// Lines through the centre of a circular pattern.
#include "cascade/pattern/pattern_view.h"

#include <unordered_set>

namespace rkn {

namespace {

// A way from one line through a point to another, by steps of a pattern and by coincidences of lines.
struct line_path {
    std::vector<link> steps;
    link_list incidences; // of the distinct lines on the way with the point, last line first
};

g_node* line_across(const link& step) {
    return step.is(d_type::pattern_member) ? image_across(step) : step.to;
}

// The first path with at least `wanted` lines through the point.
std::optional<line_path> find_line_path(g_node& point, g_node& start, g_node& target, g_node& pattern,
                                        std::size_t wanted) {
    std::unordered_map<int, link> incidence_by_cluster;
    for (link line : lines_through(point)) incidence_by_cluster.try_emplace(line->cluster_id(), line);
    const auto incidence_of = [&](const g_node& line) {
        const auto found = incidence_by_cluster.find(line.cluster_id());
        return found == incidence_by_cluster.end() ? link() : found->second;
    };

    struct place {
        link by;
        g_node* line;
        std::size_t count;
    };
    const auto onward = [&](const place& at) {
        std::vector<place> next;
        for (link step : own_links(at.line)) {
            if (!step.is(d_type::coincident) && pattern_of(step) != &pattern) continue;
            g_node* line = line_across(step);
            if (is_a(line, kinds::line))
                next.push_back({step, line, at.count + (!identical(line, at.line) && incidence_of(*line))});
        }
        return next;
    };
    visited_nodes entered;
    entered.add(start);
    const auto way = depth_first(place{{}, &start, 1}, onward, [&](const place& at) {
        if (identical(at.line, target)) return at.count >= wanted ? walk::stop : walk::skip;
        return entered.add(at.line) ? walk::descend : walk::skip;
    });
    if (!way) return std::nullopt;

    line_path path;
    std::unordered_set<int> counted;
    const auto count = [&](const g_node& line) {
        if (incidence_of(line) && counted.insert(line.cluster_id()).second)
            path.incidences.push_back(incidence_of(line));
    };
    count(start);
    for (const place& at : *way) path.steps.push_back(at.by), count(*at.line);
    path.incidences.reverse();
    if (path.incidences.size() < wanted) return std::nullopt;
    return path;
}

// Tries `act(first, second, pattern)` on two lines through the point and a circular pattern of the first.
template <class Act>
bool any_patterned_lines(g_node& point, Act act) {
    const link_list lines = lines_through(point);
    for (link first : lines)
        for (link member : member_links(first))
            if (is_circular(*pattern_of(member)))
                for (link second : lines.after(first).outside(first))
                    if (act(first, second, member)) return true;
    return false;
}

// Only the centre lies on three rotated copies of a line; one incidence is left to place them.
bool settle_point_on_three_lines(g_node& point, rule_context& rule) {
    if (!scan_lines_through(point).at_least(3)) return false;
    return any_patterned_lines(point, [&](link first, link second, link member) {
        g_node& pattern = *pattern_of(member);
        if (image_across(member) == second.to) return false;
        const std::optional<line_path> path = find_line_path(point, first, second, pattern, 3);
        if (!path) return false;
        std::size_t pruned = 0;
        for (link incidence : path->incidences)
            if (pruned + 1 < path->incidences.size()) pruned += prune(incidence);
        if (!concentric(pattern, point)) rule.imply(d_type::concentric, pattern, point);
        return pruned > 0;
    });
}

// Fixed lines through a fixed centre keep their incidences, which ask nothing of the solve. A copy of one
// onto the other then passes through the centre by itself, so where the copy goes is no longer asked: only
// how it is turned.
bool release_positions_between_fixed_lines(const line_path& path) {
    bool released = false;
    for (link step : path.steps)
        if (step.is(d_type::pattern_member) && is_anchor(step.from) && is_anchor(image_across(step)) &&
            step.constraint->structure()->relates_positions())
            released |= step.constraint->structure()->release_position();
    return released;
}

// Of two copies through the centre, the second need not be told to pass through it.
bool settle_centre_on_two_lines(g_node& point) {
    return any_patterned_lines(point, [&](link first, link second, link member) {
        g_node& pattern = *pattern_of(member);
        if (!concentric(pattern, point)) return false;
        const std::optional<line_path> path = find_line_path(point, first, second, pattern, 2);
        if (!path) return false;
        if (is_anchor(point) && is_anchor(first) && is_anchor(second))
            return release_positions_between_fixed_lines(*path);
        if (!first.constraint->retired || !second.constraint->retired) return prune(first) || prune(second);
        for (link step : path->steps)
            if (step.is(d_type::coincident) && prune(step)) return true;
        for (link step : path->steps)
            if (step.is(d_type::pattern_member) && !is_anchor(step.from) && !is_anchor(image_across(step)) &&
                prune(step))
                return true;
        return false;
    });
}

} // namespace

bool step_lines_through_pattern_centres(partition& part) {
    rule_context rule(part.internal_constraint_list);
    for (circular_pattern_node* pattern : patterns_of<circular_pattern_node>(part)) {
        g_node* centre = centre_of(pattern->reference());
        visited_nodes spokes, done;
        for (link line : active_links(centre, d_type::coincident, kinds::line)) spokes.add_bundle(line);
        for (link line : lines_through(centre)) {
            if (done.contains(line)) continue;
            for (const orbit_member& image : pattern_orbit(line, *pattern)) {
                done.add(image.node);
                if (spokes.contains(image.node) || !image.node->is_line()) continue;
                rule.imply(d_type::coincident, image.node, centre);
                spokes.add_bundle(image.node);
            }
        }
    }
    return rule.changed();
}

bool step_points_on_pattern_lines(partition& part) {
    if (part.counts.patterned == 0) return false;
    rule_context rule(part.internal_constraint_list);
    bool changed = false;
    for_each_bundle(part.unknown_list, kinds::point, [&](g_node& point) {
        while (settle_point_on_three_lines(point, rule) || settle_centre_on_two_lines(point)) changed = true;
    });
    return changed;
}

} // namespace rkn
