// Spans of one class measured from a line or from its points, whose far ends are parallels of the line or
// points on lines that are mirror images in it. A point of the line that centres a circle measures from the
// circle's contacts with its tangents as well, and a far point where a circle touches a line stands for that
// circle's centre.
#include "cascade/equality/distance/figure_rules.h"
#include "cascade/match/mirror_queries.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/symmetry_tests.h"
#include "graph/class_ids.h"

#include <unordered_map>

namespace rkn {
namespace {

// Where a span is measured from or to. A plain step has its node only; a step through a circle has the
// point where the circle touches `tangent`, and stands for the circle's centre, its node.
struct path_step {
    g_node* node = nullptr;
    g_node* contact = nullptr;
    g_node* circle = nullptr;
    g_node* tangent = nullptr;
};

struct distance_path {
    d_node* constraint;
    path_step origin;
    std::vector<path_step> steps; // the last is the newest
    const path_step& step(std::size_t newest_first) const { return steps[steps.size() - 1 - newest_first]; }
};

struct path_pair {
    g_node* first_origin;
    g_node* second_origin;
    g_node* first_end;
    g_node* second_end;
    d_node* first;
    d_node* second;
};

bool attached(const d_node* constraint) { return constraint->is_attached(); }

// The points where the circles centred at `centre` touch their tangents, each with the tangent.
std::vector<path_step> tangent_point_origins(g_node& centre) {
    std::vector<path_step> origins;
    for (link circle : links(centre, d_type::concentric, kinds::circle)) {
        const link_list tangents = tangents_of(circle, kinds::line);
        if (tangents.empty()) continue;
        for (link contact : points_on(circle)) {
            const link tangent =
                scan_incidences(contact).first_where([&](link line) { return tangents.first_to(line); });
            if (tangent) origins.push_back({&centre, contact.to, circle.to, tangent.to});
        }
    }
    return origins;
}

// The centres that a point stands for where circles through it touch lines through it.
void add_centre_substitutes(distance_path& path) {
    const path_step top = path.steps.back();
    if (top.contact || !top.node->is_point()) return;
    const link_list lines = incidences(top.node, kinds::line);
    for (link circle : incidences(top.node, kinds::circle)) {
        const link centre = link_query(circle, d_type::concentric, kinds::point).first();
        const link tangent =
            centre ? scan_tangents_of(circle).first_where([&](link line) { return lines.first_to(line); })
                   : link();
        if (tangent) path.steps.push_back({centre.to, top.node, circle.to, tangent.to});
    }
}

bool admissible(const distance_path& path, const path_step& step, const visited_nodes& origins) {
    if (origins.contains(step.node)) return false;
    if (!path.origin.contact || !step.contact) return true;
    return path.origin.tangent->cluster_id() > 0 &&
           path.origin.tangent->cluster_id() == step.tangent->cluster_id();
}

bool compatible(const path_step& e, const path_step& f) {
    const int through_circles = (e.contact != nullptr) + (f.contact != nullptr);
    if (through_circles == 1) return false;
    if (through_circles == 2) return !identical(e.circle, f.circle) && same_radius(e.circle, f.circle);
    return e.node->cluster_id() < 1 || e.node->cluster_id() != f.node->cluster_id();
}

// Each path with those after it in the list of its class, the last first; only paths of one class pair up.
std::vector<path_pair> pair_paths(std::vector<distance_path>& paths, const visited_nodes& origins) {
    std::unordered_map<int, std::vector<std::size_t>> of_class;
    for (std::size_t i = 0; i < paths.size(); ++i)
        of_class[paths[i].constraint->shared_value_key()].push_back(i);
    std::vector<path_pair> pairs;
    for (std::size_t i = paths.size(); i-- > 0;) {
        distance_path& path = paths[i];
        const int key = path.constraint->shared_value_key();
        if (!attached(path.constraint) || key == 0) continue;
        add_centre_substitutes(path);
        const std::vector<std::size_t>& same_class = of_class[key];
        for (std::size_t step = 0; step < path.steps.size(); ++step) {
            const path_step& e = path.step(step);
            if (!admissible(path, e, origins)) continue;
            for (auto j = same_class.rbegin(); j != same_class.rend(); ++j) {
                if (*j >= i) continue;
                distance_path& other = paths[*j];
                if (!attached(other.constraint) || other.constraint == path.constraint ||
                    other.steps.back().node->kind() != path.steps.back().node->kind())
                    continue;
                add_centre_substitutes(other);
                for (std::size_t other_step = 0; other_step < other.steps.size(); ++other_step) {
                    const path_step& f = other.step(other_step);
                    if (admissible(other, f, origins) && compatible(e, f))
                        pairs.push_back({path.origin.node, other.origin.node, e.node, f.node, path.constraint,
                                         other.constraint});
                }
            }
        }
    }
    return pairs;
}

std::vector<path_pair> line_distance_pairs(g_node& line, const link_list& on_line) {
    std::vector<distance_path> paths;
    for (link far : links(line, d_type::distance))
        if (far.constraint->shared_value_key() != 0) paths.push_back({far.constraint, {&line}, {{far.to}}});
    visited_nodes origins;
    for (link point : on_line.of_kind(kinds::point)) {
        std::vector<path_step> from = {{point.to}};
        for (const path_step& origin : tangent_point_origins(point)) from.push_back(origin);
        for (auto origin = from.rbegin(); origin != from.rend(); ++origin) {
            g_node* start = origin->contact ? origin->contact : origin->node;
            origins.add_bundle(start);
            for (link far : links(start, d_type::distance))
                if (far.constraint->shared_value_key() != 0)
                    paths.push_back({far.constraint, *origin, {{far.to}}});
        }
    }
    return pair_paths(paths, origins);
}

// `flag` asks for parallel images, else for others.
bool mirrored_about_line(g_node& first, g_node& second, g_node& line, bool parallel_images) {
    for (link a : incidences(first, kinds::line))
        for (link b : incidences(second, kinds::line)) {
            if (a->is_fixed_geometry() && line.is_fixed_geometry() && b->is_fixed_geometry() &&
                directions_parallel(a->geometry(), line.geometry()) &&
                is_mirror_image(a->geometry(), b->geometry(), line.geometry()))
                return true;
            if (parallel(a, b) == parallel_images && has_symmetry_link(a, b, line)) return true;
        }
    return false;
}

bool both_attached(const path_pair& pair) { return attached(pair.first) && attached(pair.second); }

// Takes the pairs of p's class out of the list and prunes the first span of each that shares no span with p.
int prune_class_duplicates(const path_pair& p, std::vector<path_pair>& kept) {
    const int key = p.first->shared_value_key();
    std::vector<path_pair> others;
    int pruned = 0;
    for (const path_pair& q : kept) {
        if (q.first->shared_value_key() != key) {
            others.push_back(q);
            continue;
        }
        if (both_attached(q) && q.first != p.first && q.first != p.second && q.second != p.first &&
            q.second != p.second)
            pruned += prune(q.first);
    }
    kept = std::move(others);
    return pruned;
}

bool share_cluster(const g_node* a, const g_node* b) {
    return a->cluster_id() > 0 && a->cluster_id() == b->cluster_id();
}

} // namespace

// Two spans of one class from the line, or from its points, to mirror images in the line: one implies the
// other.
void prune_equal_distances_from_line(g_node& line, const link_list& on_line, rule_context& rule) {
    const std::vector<path_pair> pairs = line_distance_pairs(line, on_line);
    std::vector<path_pair> kept;
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        g_node &first = *pair->first_end, &second = *pair->second_end;
        if (first.is_line() ? !pair->first_origin->is_line() && same_position_by_ids(first, line)
                            : first.is_point() && (mirrored_about_line(first, second, line, false) ||
                                                   mirrored_about_line(first, second, line, true)))
            kept.push_back(*pair);
    }
    while (!kept.empty()) {
        const path_pair p = kept.back();
        kept.pop_back();
        if (!both_attached(p)) continue;
        rule.note(prune_class_duplicates(p, kept) > 0);
        for (auto q = kept.rbegin(); q != kept.rend(); ++q)
            if (both_attached(*q) &&
                ((share_cluster(p.first_end, q->first_end) && share_cluster(p.second_end, q->second_end)) ||
                 (share_cluster(p.first_end, q->second_end) && share_cluster(p.second_end, q->first_end))))
                rule.prune(q->first);
        g_node &first = *p.first_end, &second = *p.second_end;
        if ((first.is_point() && mirrored_about_line(first, second, line, true)) ||
            (first.is_line() && has_symmetry_link(first, second, line)))
            rule.prune(p.first);
    }
}

} // namespace rkn
