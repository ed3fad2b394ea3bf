/*
 * Runs the rules about equal radii over the circles of the node list: one step adds what the chain
 * rule implies, the other prunes what the whole set of rules shows to follow. Each step keeps one
 * rule_context for its walk, whose changed() is the answer. While pruning, figures of two
 * concentric pairs between parallels are gathered circle by circle and compared with each other
 * only after the walk.
 */
#include "cascade/equality/steps.h"

#include "cascade/equality/radius/rings_and_chains.h"
#include "cascade/equality/radius/tangencies.h"
#include "cascade/match/image_pruning.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

namespace rkn {
namespace {

// Two pairs of concentric circles, each pair touching the same two parallels. Both pairs have the same
// difference of radii, so a second such figure with the same four radii says that once too often.
class parallel_pairs {
public:
    // Records only, so the tangencies around the circle are the same for each line.
    void record_around(circle_surroundings& around_circle) {
        g_node& circle = around_circle.circle();
        const link_list lines = around_circle.tangencies().of_kind(kinds::line);
        if (lines.empty()) return;
        const link_list around = around_circle.concentric_tangencies();
        for (link first : lines)
            for (link second : around.parallel_to(first))
                if (second.from->is_circle() && !identical(second.from, circle))
                    record_partners(first, second);
    }

    void prune_duplicates(rule_context& rule) {
        std::map<std::array<radius_pair, 2>, std::vector<figure>> kept;
        // The walk starts at the figure recorded last, so of two that repeat each other the later
        // one is kept and the earlier one gives up a tangency.
        for (auto later = figures_.rbegin(); later != figures_.rend(); ++later) {
            // Sorting makes the key independent of which pair was recorded first: radius ids
            // (2,5),(1,4) and (1,4),(2,5) both give (1,4),(2,5).
            auto pattern = std::array{radii(*later, 0), radii(*later, 2)};
            std::sort(pattern.begin(), pattern.end());
            std::vector<figure>& alike = kept[pattern];
            if (std::any_of(alike.begin(), alike.end(), [&](const figure& f) { return repeats(f, *later); }))
                prune_one_tangency(*later, rule);
            else
                alike.push_back(*later);
        }
    }

private:
    // The tangencies, seen from their circles: first pair to both lines, then second pair to both.
    using figure = std::array<link, 4>;
    using radius_pair = std::pair<int, int>;

    void record_partners(const link& c, const link& d) {
        for (link e : tangents_of(c, kinds::circle))
            for (link f : concentric_tangents(e)) {
                if (!identical(f, d) || !f.from->is_circle() || identical(f.from, e)) continue;
                // Pairs with the same two radii are left out, whether equal circles touch the same
                // line (2 and 5 beside 2 and 5) or opposite ones (2 and 5 beside 5 and 2):
                // equal_tangent_witness_rule and concentric_companions_rule read those.
                if (same_radius(c.from, e) && same_radius(d.from, f.from)) continue;
                if (same_radius(c.from, f.from) && same_radius(d.from, e)) continue;
                bool any_new = false;
                // `|=` does not stop early, so all four circles are entered even when the first is
                // new. A figure made only of circles already entered is dropped, as when the same
                // one is met again from another of its circles.
                for (g_node* circle : {e.to, f.from, c.from, d.from}) any_new |= recorded_.add(circle);
                if (any_new) figures_.push_back({c, d, e.reversed(), f});
            }
    }

    static radius_pair radii(const figure& f, std::size_t first) {
        return std::minmax({f[first].from->radius_id(), f[first + 1].from->radius_id()});
    }

    // Mirror images count as one circle.
    int family_of(g_node& circle) {
        if (!families_.contains(&circle)) {
            ++family_count_;
            for (g_node* member : mirror_family(circle)) families_[member] = family_count_;
        }
        return families_[&circle];
    }

    std::pair<int, int> circles(const figure& f, std::size_t first) {
        return std::minmax({family_of(*f[first].from), family_of(*f[first + 1].from)});
    }

    bool repeats(const figure& a, const figure& b) {
        // Figures compared here share a pattern, so pairs that do not agree in order agree
        // crosswise: with a as (1,4),(2,5) and b as (2,5),(1,4), match is 2 and a's first pair is
        // held against b's second. Figures whose pairs both consist of the same circles, or mirror
        // images of them, do not count as repeats.
        const std::size_t match = radii(a, 0) == radii(b, 0) && radii(a, 2) == radii(b, 2) ? 0 : 2;
        return circles(a, 0) != circles(b, match) || circles(a, 2) != circles(b, 2 - match);
    }

    static void prune_one_tangency(const figure& f, rule_context& rule) {
        // Other rules may have detached some of these tangencies since the figure was recorded, so
        // the first one still attached is taken.
        const auto first =
            std::find_if(f.begin(), f.end(), [](link tangency) { return tangency.attached(); });
        if (first == f.end() || !rule.prune(*first)) return;
        prune_images(*first->constraint);
        prune_offset_copies(*first->constraint, {f.begin(), f.end()});
    }

    std::vector<figure> figures_;
    visited_nodes recorded_;
    std::unordered_map<const g_node*, int> families_;
    int family_count_ = 0;
};

} // namespace

bool imply_from_equal_radii(node_list& nodes, constraint_ring& implied) {
    if (current_counts().equal_radii == 0) return false;
    // Built with the ring, the context lets the chain rule add; the pruning step builds it without
    // one.
    rule_context rule(implied);
    for_each_bundle(nodes, kinds::circle,
                    [&](g_node& circle) { equal_radius_chain_rule(circle, nodes, rule); });
    return rule.changed();
}

bool prune_by_equal_radii(node_list& nodes) {
    if (current_counts().equal_radii == 0) return false;
    rule_context rule;
    parallel_pairs pairs;
    for_each_bundle(nodes, kinds::circle, [&](g_node& circle) {
        circle_surroundings around(circle);
        equal_tangent_witness_rule(around, rule);
        tangent_circle_and_line_rule(around, rule);
        right_angle_corner_rule(around, rule);
        centre_on_circle_rule(circle, rule);
        concentric_companions_rule(around, rule);
        pairs.record_around(around);
        mirrored_centre_rule(circle, rule);
        circle_ring_rule(circle, rule);
        equal_radius_chain_rule(circle, nodes, rule);
    });
    pairs.prune_duplicates(rule);
    return rule.changed();
}

} // namespace rkn
