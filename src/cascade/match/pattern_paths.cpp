/*
 * Follows pattern member edges through the graph and adds up the steps between members. Each
 * search supplies a function that lists the next stops from a node, and a depth-first walk carries
 * the running step count along. `reach` gathers everything such a walk enters, while
 * `find_link_through` stops at a target and reads the way back. In circular patterns, counts are
 * compared after reduction to one turn; the counts returned are left unreduced.
 */
#include "cascade/match/pattern_paths.h"

#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "curves/placement/pattern_step_search.h"
#include "geometry/internal_geometry.h"
#include "resolution/internal/structure_node.h"

#include <algorithm>
#include <map>

namespace rkn {
namespace {

// One place in a search, with the steps added up since the start. `by` stays null for the start
// and for moves along bundle or parallel edges, which add no steps in `find_link_through`.
struct stop {
    g_node* node;
    int step = 0;
    d_node* by = nullptr; // the member edge or patterned constraint that led here
};

bool is_circular(const g_node* pattern) { return pattern && pattern->is(geometry_kind::circular_pattern); }

int within_turn(g_node& pattern, int step) {
    const int turn = steps_per_turn(pattern);
    // The second remainder is there for negative steps, as `%` keeps their sign: with 8 steps per
    // turn, -3 becomes (-3 + 8) % 8 = 5, and 11 becomes 3. A turn of zero returns the step as it
    // is and avoids dividing by zero.
    return turn == 0 ? step : (step % turn + turn) % turn;
}

// Every node that `steps` leads to, in the order reached.
template <class Steps>
std::vector<orbit_member> reach(g_node& start, int first_step, Steps&& steps) {
    std::vector<orbit_member> reached{{&start, first_step}};
    visited_nodes seen;
    seen.add(start);
    depth_first(stop{&start, first_step}, steps, [&](const stop& at) {
        // A node keeps the step count of its first arrival; later ways to it are dropped even if
        // their count differs.
        if (!seen.add(at.node)) return walk::skip;
        reached.push_back({at.node, at.step});
        return walk::descend;
    });
    return reached;
}

// The other members of a node's orbit. A line that half a turn takes to itself meets its twin half a turn on.
std::vector<orbit_member> images_of(g_node& node, g_node& pattern) {
    // Eight steps per turn give a half of 4. An odd count has no whole half turn and a linear
    // pattern has no turn, so both give 0, which switches the twin rule off.
    const int turn = steps_per_turn(pattern), half = turn % 2 == 0 ? turn / 2 : 0;
    std::vector<orbit_member> images = reach(node, 0, [&](const stop& at) {
        std::vector<stop> next;
        for (link step : own_links(at.node)) {
            if (step.constraint->bundle && !invariant_under_pattern(at.node, pattern)) {
                // With 6 steps per turn, a line at step 1 that half a turn maps onto its own
                // identity cluster puts its bundled twin at step 1 + 3 = 4.
                const bool turned = half != 0 && identical(pattern_image(*at.node, pattern, half), at.node);
                next.push_back({step.to, at.step + (turned ? half : 0)});
            } else if (pattern_of(step) == &pattern && image_across(step)) {
                next.push_back({image_across(step), at.step + steps_across(step)});
            }
        }
        return next;
    });
    // Drops the start and every node a whole number of turns away from it: with 6 steps per turn,
    // steps 0, 6 and -6 all go.
    std::erase_if(images,
                  [&](const orbit_member& image) { return same_pattern_step(pattern, image.step, 0); });
    return images;
}

} // namespace

g_node* pattern_of(constraint_ref member_edge) {
    // Patterned constraints give null here too, which is why `find_link_through` asks them for
    // their pattern node directly.
    return member_edge && member_edge->is(d_type::pattern_member) ? member_edge->pattern_node() : nullptr;
}

int steps_across(const link& member) {
    const g_node* other = member.is(d_type::patterned) ? member.to : image_across(member);
    return other ? member.constraint->pattern_multiplier(*member.from, *other) : 0;
}

// With 8 steps per turn, 7 and -1 differ by 8, which reduces to 0, so they match. In a linear
// pattern only equal counts do.
bool same_pattern_step(g_node& pattern, int a, int b) { return within_turn(pattern, a - b) == 0; }

int steps_per_turn(g_node& pattern) { return is_circular(&pattern) ? pattern.geometry().pattern_count() : 0; }

std::optional<pattern_path> find_link_through(g_node& a, g_node& b, g_node& pattern, pattern_edges followed) {
    if (identical(a, b)) return pattern_path{};
    const bool all = followed == pattern_edges::all;
    const auto steps = [&](const stop& at) {
        std::vector<stop> next;
        for (link step : all ? own_links_with_detached(at.node) : own_links(at.node)) {
            if (step.constraint->bundle || (at.node->is_parallel_proxy() && step.is(d_type::parallel)))
                next.push_back({step.to, at.step});
            else if (pattern_of(step) == &pattern)
                next.push_back({image_across(step), at.step + steps_across(step), step.constraint});
            else if (all && step.is(d_type::patterned) && step.constraint->pattern_node() == &pattern)
                next.push_back({step.to, at.step + steps_across(step), step.constraint});
        }
        return next;
    };
    visited_nodes seen;
    seen.add(a);
    // The target is matched by identity, so the way may end at any node of b's cluster. It is the
    // first way found, not necessarily the shortest.
    const auto way = depth_first(stop{&a}, steps, [&](const stop& at) {
        return !seen.add(at.node) ? walk::skip : identical(at.node, b) ? walk::stop : walk::descend;
    });
    if (!way) return std::nullopt;
    pattern_path path;
    path.steps = way->back().step;
    // Going from a over a member edge to m and over a bundle edge to b gives the nodes {b, m} but
    // a single structure, since the bundle move has no `by`. The two lists therefore need not line
    // up.
    for (auto at = way->rbegin(); at != way->rend(); ++at) {
        path.nodes.push_back(at->node);
        if (at->by) path.structures.push_back(at->by->decomposition());
    }
    return path;
}

std::optional<circular_step> circular_pattern_step_between(g_node& a, g_node& b) {
    for (link member : links(a, d_type::pattern_member)) {
        g_node& pattern = *pattern_of(member);
        // Leaves out linear patterns and circular ones whose count is still unknown, for which a
        // step within a turn has no meaning.
        if (steps_per_turn(pattern) == 0) continue;
        if (const auto path = find_link_through(a, b, pattern))
            return circular_step{path->steps, steps_per_turn(pattern)};
    }
    return std::nullopt;
}

// Unlike `images_of`, this keeps the start in the result and counts every bundle edge as no step
// at all.
std::vector<orbit_member> pattern_orbit(g_node& node, g_node& pattern, int first_step) {
    return reach(node, first_step, [&](const stop& at) {
        std::vector<stop> next;
        for (link step : own_links(at.node)) {
            if (step.constraint->bundle)
                next.push_back({step.to, at.step});
            else if (pattern_of(step) == &pattern)
                next.push_back({image_across(step), at.step + steps_across(step)});
        }
        return next;
    });
}

std::vector<g_node*> pattern_component(g_node& node, pattern_sorts sorts) {
    const auto steps = [&](const stop& at) {
        std::vector<stop> next;
        for (link step : own_links(at.node)) {
            // An edge of no pattern is also labelled linear here; the branch below tests
            // `pattern_of` first, so the label does no harm. Steps are not added up, as the walk
            // may mix patterns.
            const pattern_sorts sort =
                is_circular(pattern_of(step)) ? pattern_sorts::circular : pattern_sorts::linear;
            if (step.constraint->bundle)
                next.push_back({step.to});
            else if (pattern_of(step) && (sorts == pattern_sorts::both || sorts == sort))
                next.push_back({image_across(step)});
        }
        return next;
    };
    std::vector<g_node*> nodes;
    for (const orbit_member& member : reach(node, 0, steps)) nodes.push_back(member.node);
    return nodes;
}

std::vector<std::pair<g_node*, g_node*>> pattern_image_pairs(g_node& a, g_node& b, g_node& pattern) {
    std::vector<std::pair<g_node*, g_node*>> pairs;
    // A node the pattern leaves in place stands for all its own images, so it is paired with each
    // image of the other.
    if (invariant_under_pattern(a, pattern)) {
        for (const orbit_member& image : images_of(b, pattern)) pairs.emplace_back(&a, image.node);
    } else if (invariant_under_pattern(b, pattern)) {
        for (const orbit_member& image : images_of(a, pattern)) pairs.emplace_back(image.node, &b);
    } else {
        // Images are paired when their reduced steps agree: with 8 steps per turn, an image of a
        // at -1 and one of b at 7 both have key 7. Several nodes may share a step, hence the
        // multimap, and every combination of them is paired.
        std::multimap<int, g_node*> of_a;
        for (const orbit_member& image : images_of(a, pattern))
            of_a.emplace(within_turn(pattern, image.step), image.node);
        for (const orbit_member& image : images_of(b, pattern))
            for (auto [match, last] = of_a.equal_range(within_turn(pattern, image.step)); match != last;
                 ++match)
                pairs.emplace_back(match->second, image.node);
    }
    return pairs;
}

g_node* pattern_image(g_node& node, g_node& pattern, int steps) {
    return pattern_image_of(pattern, node, steps, {.follow_detached = true});
}

bool invariant_under_pattern(node_ref node, g_node& pattern) {
    if (is_circular(&pattern)) return is_a(node, kinds::point | kinds::circle) && concentric(node, pattern);
    return pattern.is(geometry_kind::linear_pattern) && is_a(node, kinds::line) && parallel(node, pattern);
}

// Compares pattern nodes by address, so two different patterns do not count as shared even if they
// are alike.
bool share_pattern(g_node& a, g_node& b) {
    const link_list of_b = links(b, d_type::pattern_member);
    for (link member : links(a, d_type::pattern_member))
        if (of_b.first_where([&](link other) { return pattern_of(other) == pattern_of(member); }))
            return true;
    return false;
}

} // namespace rkn
