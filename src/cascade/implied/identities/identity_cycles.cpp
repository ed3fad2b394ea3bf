// Mirrorings and translations that lead from a point back to itself, and amount to no motion at all, say one
// thing too many.
#include "cascade/implied/rules.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "cascade/match/pattern_paths.h"

#include <array>
#include <unordered_map>

namespace rkn {
namespace {

// The search tries every simple path, of which a mesh has too many. It gives up after this many steps.
constexpr int step_budget = 20000;

// Up to two perpendicular axes and two perpendicular linear patterns, with how far each has been used.
struct motion {
    std::array<g_node*, 2> axes{};
    std::array<g_node*, 2> patterns{};
    std::array<bool, 2> flipped{};
    std::array<int, 2> steps{};

    bool reflect(g_node* axis) {
        const auto slot = find_slot(axes, axis, patterns[0]);
        if (slot) flipped[*slot] = !flipped[*slot];
        return slot.has_value();
    }

    bool translate(g_node* pattern, int count) {
        const auto slot =
            pattern->is(geometry_kind::linear_pattern) ? find_slot(patterns, pattern, axes[0]) : std::nullopt;
        if (slot) steps[*slot] += count;
        return slot.has_value();
    }

    bool same_as(const motion& other) const { return flipped == other.flipped && steps == other.steps; }

private:
    static std::optional<std::size_t> find_slot(std::array<g_node*, 2>& slots, g_node* wanted,
                                                g_node* frame) {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i] && (i == 0 ? !frame || aligned(wanted, frame) : perpendicular(wanted, slots[0])))
                slots[i] = wanted;
            if (slots[i] == wanted || identical(slots[i], wanted)) return i;
        }
        return std::nullopt;
    }
};

struct stop {
    g_node* node;
    link by;
    motion so_far;
    std::size_t depth;
};

bool is_member_edge(const link& edge) {
    return edge.is(d_type::symmetry_member) || edge.is(d_type::pattern_member);
}

g_node* beyond(const link& edge) {
    return edge.constraint->bundle ? edge.to : is_member_edge(edge) ? image_across(edge) : nullptr;
}

std::vector<stop> steps_from(const stop& at) {
    std::vector<stop> next;
    for (link edge : own_links(at.node)) {
        const bool way_back =
            edge.constraint == at.by.constraint || (is_member_edge(at.by) && edge.to == at.by.to);
        stop onward{way_back ? nullptr : beyond(edge), edge, at.so_far, at.depth + 1};
        if (!onward.node) continue;
        if (edge.is(d_type::symmetry_member) && !onward.so_far.reflect(axis_of(edge))) continue;
        if (edge.is(d_type::pattern_member) && !onward.so_far.translate(pattern_of(edge), steps_across(edge)))
            continue;
        next.push_back(onward);
    }
    return next;
}

// The last member edge of the first such cycle that can be reached from the node.
link find_identity_cycle(g_node& start, int& budget) {
    std::vector<stop> path{{&start, {}, {}, 0}};
    std::unordered_map<const g_node*, std::size_t> depths{{&start, 0}};
    link last_member;
    depth_first(path.front(), steps_from, [&](const stop& at) {
        if (--budget < 0) return walk::stop;
        for (; path.size() > at.depth; path.pop_back()) depths.erase(path.back().node);
        const auto [entry, is_new] = depths.try_emplace(at.node, at.depth);
        if (is_new) return path.push_back(at), walk::descend;
        if (!at.so_far.same_as(path[entry->second].so_far)) return walk::skip;
        if (is_member_edge(at.by)) last_member = at.by;
        for (std::size_t i = path.size() - 1; i > entry->second && !last_member; --i)
            if (is_member_edge(path[i].by)) last_member = path[i].by;
        return walk::stop;
    });
    return last_member;
}

// Marks all that member and bundle edges lead to, and answers how many more edges it has than a tree.
int count_loops(g_node& start, visited_nodes& component) {
    int nodes = 1, edge_ends = 0;
    component.add(start);
    std::vector<g_node*> waiting{&start};
    while (!waiting.empty()) {
        g_node* node = waiting.back();
        waiting.pop_back();
        for (link edge : own_links(node).where(beyond)) {
            ++edge_ends;
            if (component.add(beyond(edge))) waiting.push_back(beyond(edge)), ++nodes;
        }
    }
    return edge_ends / 2 - (nodes - 1);
}

} // namespace

bool rule_pattern_symmetry(node_list& nodes) {
    if (current_counts().patterned == 0 || current_counts().symmetries == 0) return false;
    rule_context rule;
    visited_nodes settled;
    for_each_bundle(nodes, kinds::point | kinds::circle, [&](g_node& start) {
        if (settled.contains(start)) return;
        visited_nodes component;
        int loops = count_loops(start, component), budget = step_budget;
        while (loops > 0 && rule.prune(find_identity_cycle(start, budget))) --loops;
        if (loops <= 0 || budget < 0) count_loops(start, settled);
    });
    return rule.changed();
}

} // namespace rkn
